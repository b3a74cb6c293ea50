#pragma once
// PlayUI: the card table screen. It shows what the server decides: the seats around the local
// player, the deal, the local hand (LocalHand, which it owns), the closed deck and the open pile,
// the spreads, the pot and the labels, and sends the local player's requests. Its operations are
// split by topic over play_ui.cpp (opening, seating, leaving, count-down, reset, options),
// play_ui_layout.cpp (the screen's template), play_deal.cpp (boots, dealing, card lookup),
// play_turn.cpp (turns, draws, discards), play_spread.cpp (spread mode, hits, layoffs) and
// play_reported.cpp (the spreads, hits and releases the server reports, the end of a round).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/card.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "rules/robot_move.h"
#include "screens/main_screen.h"
#include "state/gs.h"
#include "table/card_cell.h"
#include "table/hud_player.h"
#include "table/local_hand.h"
#include "table/pair_rend.h"
#include "table/rect_transform.h"
#include "table/turn_label.h"

class PlayUI : public screens::MainScreen {
public:
    static inline PlayUI* Inst = nullptr;

    // A panel made under `parent` and handed a payload (InitUI / Init of the panel).
    using PanelTemplate =
        std::function<std::shared_ptr<engine::Node>(engine::Node& parent, const nlohmann::json& data)>;

    // ---- scene references (the template made in play_ui_layout.cpp)
    std::vector<engine::Ref<engine::Node>> _userRef;   // seat anchors by position index
    std::array<HUDPlayer::Template, 2> _playerPrefeb;  // [0] the local seat, [1] the others
    engine::Ref<engine::Node> _playerParent;
    CardCell::Template cardPrefeb;
    engine::Ref<engine::Text> waitingLbl;
    engine::Ref<engine::Text> totaldeckTxt;
    std::array<engine::Ref<engine::Node>, 2> deckCardRef;  // [0] closed deck, [1] open pile
    std::shared_ptr<LocalHand> hand;                       // also the container of the local seat's cards
    engine::Ref<engine::Node> TempCardParent, TempCoinParent;
    engine::Ref<engine::Button> deckInitCard;
    engine::Ref<engine::Node> EventSystemObj;  // while inactive no touch reaches the screen
    std::array<engine::Ref<engine::Node>, 2> handIndicator;
    TurnLabel::Template turnPrefeb;
    engine::Ref<engine::Node> potAmount;
    engine::Ref<engine::Text> potAmountTxt;
    engine::Ref<engine::Button> _tableSpreadBtn, _sortBtn, btnFinish, btnCancel;
    engine::Ref<engine::Button> backBtn;
    engine::Ref<engine::Text> _tableMsg;
    engine::Ref<engine::Text> maintanaceTxt;
    engine::Ref<engine::Text> privateTableText;
    engine::Ref<engine::Text> privateLbl, modeText, ModeLbl;
    engine::Ref<engine::Node> normalRef;
    engine::Ref<engine::Node> _gameOption;
    PairRend::Template pairRend;
    std::vector<engine::Ref<engine::Node>> spreadRef;
    std::vector<engine::Ref<RECTTransform>> _grpRef;  // entry 1 holds every spread view
    PanelTemplate invitePrefab;
    engine::Ref<engine::Node> inviteBtnObj;
    engine::Ref<engine::Node> privateInfoObj;
    engine::Ref<engine::Text> privateInfoText;
    engine::Ref<engine::Node> layoffPopup;
    engine::Ref<engine::Text> layoffText;
    engine::Ref<engine::Node> PlayerSelectionsPopup;
    std::array<PanelTemplate, 2> buddyPrefab;  // [0] a buddy request, [1] a private-table invitation
    std::array<engine::Ref<engine::Node>, 2> buddyReqRef;

    // ---- run-time state
    std::vector<engine::Ref<HUDPlayer>> Players_;
    std::vector<engine::Ref<CardCell>> openDeckCard;
    std::vector<engine::Ref<PairRend>> _spreadLists;
    std::vector<engine::Ref<PairRend>> _tmpHitList;
    bool isCheckPopup = false;
    bool isPrivate = false;
    RobotMove _roboMove;
    int manna_points = 0;
    engine::RoutineHandle _roundTimerRoutine, DistributeCardCorotine;

    // ---- hookups of screens that live elsewhere (empty: the option only sends its request)
    // The table chat: opens it and returns true when it already holds messages.
    std::function<bool()> openChatIfLoaded;
    // The game options of spread mode: "spread", "layoff", "finish", "cancel", "cancellayoff".
    std::function<void(const std::string&)> gameOptions;
    // Closes the gift store when it is open (GiftStore::OpenScreen(false)).
    std::function<void()> closeGiftStore;
    // The round result and the winner screens, when they exist. A new round or table ends the
    // round result at once (RoundScreen::endNow: a count still running hands over now, not over
    // the new round); leaving the table stops it (RoundScreen::stop); the winner sheet closes
    // (WinnerUI::closeScreen).
    std::function<void()> endRoundScreen;
    std::function<void()> hideRoundScreen;
    std::function<void()> closeWinnerScreen;
    // The next game's countdown began: a round's sheet closes, the game's final one counts down.
    std::function<void(int seconds)> nextGameOnWinnerScreen;
    // The gift store for the local seat during the gift choice, with its seconds left.
    std::function<void(float seconds)> openGiftStore;

    // ---- opening, seating, leaving, labels, reset, options
    void OpenUI(const std::string& str) override;
    void ReInitPlayer();
    void SetCountDownWaitLbl(const std::string& str, bool isActive);
    int getPlayerPosIndex(int _playerPosIndex) const;
    void AddTablePlayerDetail(const nlohmann::json& obj, bool _isActive);
    void LeaveUser(const std::string& _id);
    // The table is not full: the label says who is missing for the next game.
    void showMissingPlayers();
    // The game is over (or cannot go on with one player) and the table is not full: once the
    // result is off the screen the label is to say who is missing.
    bool nextGameMissesPlayers() const;
    void StartRoundTIMER(int time);
    void ClearResetTable(bool isPlayerClear);
    void RemoveTableList() { _spreadLists.clear(); }
    void OnPlayingOptionClick(const std::string& str);
    void OnGamesOptions(const std::string& str);
    void PlaySelections(bool isDisplay);
    void OnPlaySelection(const std::string& str);
    void OpenInviteFriends(const nlohmann::json& data);
    void AddBuddyRequestArrive(const nlohmann::json& data, int _prefabIndex);
    // The local seat and the seat of a seat number or a player id (null when none).
    std::shared_ptr<HUDPlayer> localSeat() const;
    std::shared_ptr<HUDPlayer> seatWithIndex(int si) const;
    std::shared_ptr<HUDPlayer> seatWithId(const std::string& id) const;
    int seatCount() const;
    void showPot(int64_t amount);

    // ---- boots, dealing, card lookup (play_deal.cpp)
    void CollectBootAmount(const nlohmann::json& obj);
    void CollectChip(HUDPlayer& _tmp);
    void DealingCard(const nlohmann::json& obj);
    // Other seats' cards may travel as this placeholder: a card dealt or drawn face down whose
    // name the server keeps to itself.
    static constexpr const char* kHiddenCard = "hidden";
    CardRef getCardFromDeck(const std::string& cardName);
    // The record of a card another seat shows now (a discard, a spread): taken out of the deck
    // when it is still there (it left the deck face down), else the permanent record.
    CardRef revealCard(const std::string& cardName);
    // The seat's view of that card: the one showing it, else one of its face-down placeholders,
    // which is given the card's record; null when the seat has neither.
    std::shared_ptr<CardCell> ClaimSeatCard(HUDPlayer& seat, const std::string& cardName);
    CardRef getCard(const std::string& cardName) const;
    void ShowDeckCount();
    // The closed deck's size as the server reports it ("deckCount" of "GT", "SDC", "PPC", "PTC"):
    // from then on the counter shows it. A value that is not a count is ignored.
    void setDeckCount(const nlohmann::json& data);
    // A card view from the template, showing `card`, under `parent`, its touches given to the hand.
    std::shared_ptr<CardCell> makeCard(engine::Node& parent, CardRef card);

    // ---- turns, draws and discards (play_turn.cpp)
    void UserTurnEnable(HUDPlayer& _player, bool isFirstTurn);
    void DisableTurnEnable();
    void UserShowOptions();
    void TableSpread(bool isEnable);
    void TakeCardFromDeck(int index);
    void CardTakenFromDeck();
    void UserTakeCard(bool isDeck, const std::string& _cardName, HUDPlayer& _player);
    void OpponentTakeCard(bool isDeck, const std::string& _cardName, HUDPlayer& _player);
    void UserThrowCard(HUDPlayer& _player, const std::string& throwCard);
    void RobotThrowCard(HUDPlayer& _player, const std::string& throwCard);
    void ReInitopenCard(const nlohmann::json& _openCardArray);
    void TouchDeckDisable(float time);
    void LabelAnimate(int lblIndex, HUDPlayer& _player, bool isCenter);
    void ClearhitIndicator();
    void showLayoffPopup();
    // The error reply to the local discard request (LocalHand::DiscardRefused).
    void DiscardRefused();

    // ---- spreads, hits and layoffs (play_spread.cpp)
    // The game options of spread mode: "spread", "layoff", "finish", "cancel", "cancellayoff".
    void SpreadOptions(const std::string& str);
    void ShowPossibleHitOptions(bool isAllClear);
    void UserHitCard(PairRend& _indicate);
    // Called whenever spread mode, the group or the spreads change (the spread assistant).
    std::function<void()> onSpreadModeChanged;

    // ---- reported spreads, hits and released layoffs, end of round (play_reported.cpp)
    // `number` is the new spread's number as the server gives it (-1: the next free one).
    void SPREAD_CARD(HUDPlayer& _player, const nlohmann::json& _SpreadArr, int number = -1);
    void SpreadONTable(HUDPlayer& _player, const std::vector<std::string>& _Meldlist, int number);
    engine::Routine SpreadCardTable(engine::Ref<HUDPlayer> seat, std::vector<std::shared_ptr<CardCell>> _list,
                                    bool isAnimate, int number);
    // The spreads of a rejoin: entry k of "hitCards" is spread number k ([] for none).
    void REINIT_SPREAD_CARD(const nlohmann::json& _SpreadArr);
    // A seat's own spreads of a rejoin ("hit"), used when the snapshot has no "hitCards".
    void TableCard(HUDPlayer& _player, const nlohmann::json& hit);
    // Started on GS; `hitcards` is the spread's list after the hit as the server reports it.
    engine::Routine HitONTable(engine::Ref<HUDPlayer> seat, int _GrpPlayerIndex, std::string HitCardName,
                               std::vector<std::string> hitcards);
    engine::Routine HitCardTable(engine::Ref<HUDPlayer> seat, int _GrpPlayerIndex, std::shared_ptr<CardCell> HitCard,
                                 std::vector<std::string> hitcards);
    void ResetGroup();
    void RestrictCardCell(CardCell& _cell);
    // Started on GS.
    engine::Routine CancelMoreLayoff(engine::Ref<HUDPlayer> seat, nlohmann::json _SpreadArr);
    void RoundResult(const nlohmann::json& _data);
    void WinDeclare();
    // The table was cleared since the last round's result came (its end declared, or a new
    // round's deal or snapshot on it): what is left of that round's showing has nothing to act on.
    bool clearedSinceResult() const { return clears_ != clearsAtResult_; }
    std::shared_ptr<PairRend> spreadWithNumber(int number) const;
    // A new spread takes the highest number on the table plus one (0 on an empty table).
    int nextSpreadNumber() const;

    void onAwake() override;
    void onDestroy() override;

private:
    void buildLayout(engine::Node& ui);  // play_ui_layout.cpp
    engine::Routine roundTimer(int time);
    engine::Routine DistributeCard(nlohmann::json obj);
    engine::Routine OpenUserCard();
    engine::Routine touchDeckDisable(float time);
    void waitingEnding();
    void setEventSystemActive(bool on);
    void addToPile(const std::shared_ptr<CardCell>& cell);

    // The answers to the seats' and the hand's questions (play_ui.cpp).
    void wireSeat(HUDPlayer& seat);
    void wireHand(LocalHand& h);
    void restoreLocalHand(HUDPlayer& seat, const nlohmann::json& playerData);
    // play_spread.cpp
    void refreshFinish();
    void leaveSpreadMode();
    // play_reported.cpp
    std::shared_ptr<PairRend> makeSpread(int number);
    engine::Vec3 freeSpreadPlace();
    CardRef recordFor(const std::string& name);
    std::shared_ptr<CardCell> takeReportedCard(HUDPlayer& seat, const std::string& name);
    // play_turn.cpp: the local player's card the server discarded, wherever the table has it.
    std::shared_ptr<CardCell> takeDiscardedCard(const std::string& name);

    engine::RoutineHandle touchBlock_;
    int hiddenCards_ = 0;                // placeholders dealt or drawn, counted out of the closed deck
    int serverDeckCount_ = -1;           // the server's last "deckCount" this round (-1: none yet)
    std::vector<std::string> dealOwed_;  // the local hand's cards the running deal has yet to bring
    int clears_ = 0;                     // ClearResetTable calls so far: a round's routines end at the next
    int clearsAtResult_ = -1;            // clears_ when the last round result came
};
