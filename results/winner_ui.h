#pragma once
// WinnerUI: the score sheet of the game: one column per player, one row per hand and a total,
// under a title naming the round's or the game's winner. After a round the countdown to the next
// one shows under it; at the end of the game it offers to play again or to leave the table.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "results/result_table.h"
#include "results/win_player_rend.h"
#include "results/winner.h"

class WinnerUI : public engine::Node {
public:
    static inline WinnerUI* Inst = nullptr;

    std::function<std::shared_ptr<WinPlayerRend>(engine::Node& parent)> render;
    engine::Ref<WinPlayerRend> header;
    engine::Ref<engine::Node> container;
    engine::Ref<engine::Button> btnNext, btnExit;
    engine::Ref<engine::Text> waitingLbl, nextGameLbl;
    engine::Ref<engine::Text> title;
    bool _isWinDecaler = false;
    std::shared_ptr<results::ResultTable> table;

    void OpenScreen();
    void closeScreen();
    bool isShown() const { return localScale().x != 0; }
    void showButtons(bool v);
    // The next game's countdown began: a round's sheet closes now; the game's final sheet shows
    // the seconds left and closes when they run out, unless the player chose first.
    void countDownToNextGame(int seconds);
    static std::string nextGameLine(int seconds);
    void SetDetail(const nlohmann::json& _data);
    void OnPlayingOptionClick(const std::string& str);
    // The rows below the header, hands first and the total last.
    std::vector<std::shared_ptr<WinPlayerRend>> rows() const;

    void onAwake() override;
    void onDestroy() override;

private:
    bool isLocal(const Winner& w) const;  // the player of this client
    std::string shownName(const Winner& w) const;
    engine::Routine nextGameCountdown(int seconds);
    std::vector<engine::Ref<WinPlayerRend>> rows_;
    engine::RoutineHandle nextGame_;
};
