#pragma once
// BotPlayer: plays the local seat by itself through the table screen, with the commands a tap or
// a drop gives (play or check, the gift, the deck or the open pile, spread mode and its picks,
// the offered spread of a hit, the drop on the open pile, the winner sheet's buttons); it never
// sends a request of its own. Its choices are the rules' bot strategy (rules/bot_strategy.h), the
// one tonk-server's bots play; what stays here is its pace and its waits for the table. It prints
// a line for every round and every game it sees end and leaves the table once it has played the
// games it was asked for.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "table/card_cell.h"
#include "table/pair_rend.h"

class PlayUI;
struct Reply;

class BotPlayer : public engine::Node {
public:
    struct Options {
        int games = 0;                                  // finished games before it leaves; 0 plays on
        float thinkSeconds = 0.5f;                      // between two moves, so a person can follow
        std::function<void(const std::string&)> print;  // the round and game lines
    };

    explicit BotPlayer(Options options) : options_(std::move(options)) {}

    // It left the table after its last game and is back in the lobby.
    bool finished() const { return finished_; }
    int gamesPlayed() const { return games_; }

    // The lines it prints, from "roundResult" and "WD" and the local player's id and balance; a
    // game's line ends with the pot its winner took (0 at free tables).
    static std::string roundLine(int round, const nlohmann::json& result, const std::string& myId, long long chips);
    static std::string gameLine(int game, const nlohmann::json& winner, long long chips);

    void onStart() override;

private:
    enum class Action { None, Lay, Hit };

    engine::Routine run();
    void step();
    void observe(const Reply& reply);
    bool chooseGift();
    bool answerWinnerSheet();
    void playTurn(PlayUI& play);
    void continueSpreadMode(PlayUI& play);
    void print(const std::string& line) const;

    Options options_;
    bool finished_ = false;
    bool leaving_ = false;
    int rounds_ = 0;
    int games_ = 0;
    bool gameLinePending_ = false;
    nlohmann::json lastWinner_;
    engine::Ref<engine::Node> giftStoreAsked_;
    static constexpr double kSheetSeconds = 3;
    std::optional<double> sheetSince_;  // game time the winner sheet's buttons came up
    // The move under way in spread mode: the cards still to pick and the spread to hit.
    Action action_ = Action::None;
    std::vector<engine::Ref<CardCell>> toPick_;
    engine::Ref<PairRend> hitTarget_;
    // A hit the server took joins its spread a moment after the reply: the next plan waits for
    // the spread to show it (a bounded number of steps), or it would plan on the spread as it was.
    CardRef hitCard_;
    static constexpr int kHitWaits = 10;
    int waitedForHit_ = 0;
    bool refusedThisTurn_ = false;
    static constexpr int kGroupWaits = 4;
    int waitedForGroup_ = 0;
    bool turnSeen_ = false;
    CardRef takenCard_;  // taken from the open pile this turn: not the card to throw back
};
