/*
 * Turns server events into calls on the table screen: a snapshot rebuilds the whole table, and
 * smaller events then move it along through joins, countdowns, turns, draws, discards, chips and
 * leaving. The turn lives in the seats' isTurn flags, so the handlers that pass it on first lower
 * the flag on the seats and then raise it on one. Screens over the table are reached through hooks
 * on PlayUI that may be unset, which is why each is tested before its call.
 */
#include "table/table_cases.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "state/gs.h"
#include "table/play_ui.h"

namespace table {

namespace {

using json = nlohmann::json;

// A value that is not an object counts as having no keys, so callers can test nested fields
// without checking the type first.
bool has(const json& obj, const char* key) { return obj.is_object() && obj.contains(key); }

std::string upper(std::string s) {
    // toupper needs a value that fits an unsigned char, so a negative char from a multi-byte
    // letter has to be converted first.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

void clearLastRoundScreens(PlayUI& play) {
    // The sheet that is up closes first: a count still running then opens the one it owes.
    if (play.closeWinnerScreen) play.closeWinnerScreen();
    if (play.endRoundScreen) play.endRoundScreen();
}

void allTurnsOff(PlayUI& play) {
    for (auto& r : play.Players_)
        if (auto s = r.lock()) s->isTurn = false;
}

// A required field is missing: the event is dropped with a line in the log.
bool require(const Reply& r, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!has(r.data, key)) {
            engine::Log::warning("table: \"", r.en, "\" without \"", key, "\" is dropped");
            return false;
        }
    return true;
}

// The seat with the index of `key`, or null with a line in the log when no seat has it.
std::shared_ptr<HUDPlayer> seatOf(PlayUI& play, const Reply& r, const char* key) {
    const int si = INT_ParseAndGetValue(r.data, key, -1);
    auto seat = play.seatWithIndex(si);
    if (!seat) engine::Log::info("table: \"", r.en, "\" names seat ", si, ", which is not at the table");
    return seat;
}

// Shared by onDiscard and onTimeOut, so both kinds of throw go the same way, with the deadwood
// refreshed after the card is thrown.
void discard(PlayUI& play, HUDPlayer& seat, const std::string& card) {
    if (seat.isLocalUser()) play.UserThrowCard(seat, card);
    else play.RobotThrowCard(seat, card);
    seat.updatePlayerDeadwood(true);
}

// Second half of a snapshot for a round in progress. It relies on onTableSnapshot having checked
// that "pi" is an array and having seated the players, because it finds seats by player id and
// skips entries it cannot match.
void rebuildRound(GS& gs, PlayUI& play, const json& data, const std::string& state) {
    play.SetCountDownWaitLbl("Waiting for the next round...", false);
    play.ReInitopenCard(data.value("thc", json::array()));
    // The spreads travel in "hitCards"; a snapshot without it names them per seat in "hit".
    const bool tableSpreads = has(data, "hitCards");
    if (tableSpreads) play.REINIT_SPREAD_CARD(data["hitCards"]);
    const int tos = INT_ParseAndGetValue(data, "tos", 0);
    const float timer = static_cast<float>(INT_ParseAndGetValue(data, "Timer", 0));
    for (const auto& element : data["pi"]) {
        if (!has(element, "si") || !has(element, "ui")) continue;
        auto seat = play.seatWithId(STRING_ParseAndGetValue(element["ui"], "_id", ""));
        if (!seat) continue;
        seat->ReInstantiateCard(element);
        if (!tableSpreads && has(element, "hit")) play.TableCard(*seat, element["hit"]);
        // From here on the loop body concerns only the seat whose turn it is; cards and spreads
        // are laid above this line for the others too.
        if (seat->_player.si != tos) continue;
        seat->isTurn = true;
        seat->updatePlayerDeadwood(true);
        play.isCheckPopup = state == "CheckPlay";
        if (seat->isLocalUser()) {
            if (STRING_ParseAndGetValue(element, "s", "p") == "ppc") play.CardTakenFromDeck();
            if (state == "CheckPlay") {
                play.PlaySelections(true);
            } else {
                const auto cards = element.find("cards");
                // The flag is the one onTurnStart passes for a first turn. Here it comes from the
                // size of the hand: 15 cards give true, while 14 cards or a missing list give
                // false.
                play.UserTurnEnable(*seat, cards != element.end() && cards->is_array() && cards->size() == 15);
            }
            if (play.manna_points > 0 && play.manna_points < gs.table.layoffValue) play.showLayoffPopup();
        }
        seat->StartTurnTimer(timer, false);
    }
}

void onTableSnapshot(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play || !require(r, {"pi"}) || !r.data["pi"].is_array()) return;
    // Checked for the whole list before anything is cleared, so a bad snapshot leaves the table as
    // it was. The read of element["s"] further down depends on it too: on a const json object,
    // operator[] with a missing key is undefined behaviour.
    for (const auto& element : r.data["pi"])
        if (has(element, "ui") && !has(element, "s")) {
            engine::Log::warning("table: \"GT\" with a player without \"s\" is dropped");
            return;
        }
    const json& d = r.data;
    clearLastRoundScreens(*play);
    play->ClearResetTable(true);
    gs.table._gameMode =
        STRING_ParseAndGetValue(d, "gameType", "freePlay") == "freePlay" ? GameMODE::Free : GameMODE::Premium;
    gs.table._tbid = STRING_ParseAndGetValue(d, "_id", "");
    // rebuildRound compares manna_points with this, so it must be set before the round is rebuilt.
    // A missing "manaa" gives 0, and then the layoff popup cannot show, since no number is both
    // above 0 and below 0.
    gs.table.layoffValue = INT_ParseAndGetValue(d, "manaa", 0);
    play->isPrivate = INT_ParseAndGetValue(d, "_ip", 0) == 1;
    gs.table.maxPlayer = INT_ParseAndGetValue(d, "ms", 2);
    gs.table.boot_amount = LONG_ParseAndGetValue(d, "bv", 0);
    gs.OpenScreenUI("Play");
    play->showPot(LONG_ParseAndGetValue(d, "pv", 0));
    if (auto t = play->privateTableText.lock())
        t->setText(play->isPrivate ? STRING_ParseAndGetValue(d, "joinCode", "") : "");
    if (auto t = play->modeText.lock()) t->setText(upper(STRING_ParseAndGetValue(d, "mode", "")));
    if (auto l = play->privateLbl.lock()) l->setActive(play->isPrivate);
    if (auto t = play->privateTableText.lock()) t->setActive(play->isPrivate);

    // A pass of its own, ahead of the seating: the local player's si is set before the first
    // AddTablePlayerDetail, wherever that player stands in the list.
    for (const auto& element : d["pi"])
        if (has(element, "ui") && STRING_ParseAndGetValue(element["ui"], "_id", "") == gs.player.myProfile._id)
            gs.player.myProfile.si = INT_ParseAndGetValue(element["ui"], "si", 0);
    for (const auto& element : d["pi"]) {
        if (!has(element, "ui") || !element["ui"].is_object()) continue;
        // The snapshot nests the player under "ui" with "s" beside it, while a join event has its
        // fields at the top level. Adding "s" and "drink" to a copy of "ui" gives
        // AddTablePlayerDetail the flat shape that onJoin passes.
        json ui = element["ui"];
        ui["s"] = element["s"];
        if (has(element, "drink")) ui["drink"] = element["drink"];
        play->AddTablePlayerDetail(ui, !STRING_ParseAndGetValue(element, "s", "").empty());
    }

    const std::string state = STRING_ParseAndGetValue(d, "tst", "");
    if (state.empty()) return;
    if (state == "winnerDeclare") {
        if (INT_ParseAndGetValue(d, "ap", 0) > 1) play->SetCountDownWaitLbl("Waiting for the next round...", true);
    } else if (state == "selectingDrink") {
        const float timer = static_cast<float>(INT_ParseAndGetValue(d, "Timer", 0));
        for (const auto& element : d["pi"]) {
            if (!has(element, "si") || !has(element, "ui")) continue;
            auto seat = play->seatWithId(STRING_ParseAndGetValue(element["ui"], "_id", ""));
            if (!seat || INT_ParseAndGetValue(element, "isdrink", 0) != 0) continue;
            seat->isTurn = true;
            seat->isGiftSelecting = true;
            seat->StartTurnTimer(timer, true);
            if (seat->isLocalUser()) {
                gs.table.GiftList = d.value("giftList", json());
                if (play->openGiftStore) play->openGiftStore(timer);
            }
        }
    } else if (state == "RoundStarted" || state == "StartDealingCard" || state == "CheckPlay") {
        rebuildRound(gs, *play, d, state);
        play->setDeckCount(d);
    } else if (state == "RoundTimerStarted") {
        play->StartRoundTIMER(INT_ParseAndGetValue(d, "Timer", 0));
    }
}

void onJoin(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play || !require(r, {"_id", "s"})) return;
    // A join for someone already seated is ignored, so a repeated event does not seat the same
    // player twice.
    if (play->seatWithId(STRING_ParseAndGetValue(r.data, "_id", ""))) return;
    play->AddTablePlayerDetail(r.data, !STRING_ParseAndGetValue(r.data, "s", "").empty());
}

void onRoundTimer(GS& gs) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // A count still running hands over first; the game's final sheet then stays through the
    // countdown, so that the player can still choose to play again or to leave.
    if (play->endRoundScreen) play->endRoundScreen();
    if (play->nextGameOnWinnerScreen) play->nextGameOnWinnerScreen(gs.connection._config.RST);
    play->StartRoundTIMER(gs.connection._config.RST);
    if (auto lbl = play->waitingLbl.lock())
        if (auto* panel = lbl->parent(); panel && !panel->activeSelf()) panel->setActive(true);
    for (auto& r : play->Players_)
        if (auto s = r.lock()) s->ClearPlayer();
}

void onTurnStart(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    play->isCheckPopup = false;
    // The turn is withdrawn from the seats before the new one is looked up. If "nt" names a seat
    // that is not here, nobody keeps the turn from before.
    play->DisableTurnEnable();
    allTurnsOff(*play);
    gs.table.activePlayer = INT_ParseAndGetValue(r.data, "ap", play->seatCount());
    const bool first = INT_ParseAndGetValue(r.data, "isFirstTurn", 0) == 1;
    auto seat = seatOf(*play, r, "nt");
    if (!seat) return;
    seat->_player.s.clear();
    seat->isTurn = true;
    if (seat->isLocalUser()) play->UserTurnEnable(*seat, first);
    seat->StartTurnTimer(static_cast<float>(gs.connection._config.STT), false);
}

void onDraw(const Reply& r, bool fromDeck) {
    auto* play = PlayUI::Inst;
    if (!play || !require(r, {"c"})) return;
    auto seat = seatOf(*play, r, "si");
    if (!seat) return;
    const std::string card = STRING_ParseAndGetValue(r.data, "c", "");
    if (seat->isLocalUser()) play->UserTakeCard(fromDeck, card, *seat);
    else play->OpponentTakeCard(fromDeck, card, *seat);
    play->setDeckCount(r.data);
    seat->updatePlayerDeadwood(true);
}

void onDiscard(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    if (auto seat = seatOf(*play, r, "si")) discard(*play, *seat, STRING_ParseAndGetValue(r.data, "c", ""));
}

void onTimeOut(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // Spread mode ends before the seat lookup, so it goes even when the event names no known seat.
    // The flag is set directly; SpreadAssistant notices the change in its update().
    play->hand->isSpreadCard = false;
    auto seat = seatOf(*play, r, "si");
    if (seat) play->LabelAnimate(6, *seat, false);
    const std::string card = STRING_ParseAndGetValue(r.data, "ctth", "");
    // Fewer than three characters means there is no card to throw: a missing "ctth" reads as an
    // empty string and ends here, after the label has been started.
    if (card.size() < 3 || !seat) return;
    discard(*play, *seat, card);
}

void onCheckTurn(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    play->DisableTurnEnable();
    allTurnsOff(*play);
    auto seat = seatOf(*play, r, "nt");
    if (!seat) return;
    play->isCheckPopup = true;
    seat->isTurn = true;
    seat->StartTurnTimer(static_cast<float>(gs.connection._config.CTimer), false);
    if (seat->isLocalUser()) play->PlaySelections(true);
}

void onCheckChosen(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    allTurnsOff(*play);
    play->DisableTurnEnable();
    if (auto seat = play->seatWithIndex(INT_ParseAndGetValue(r.data, "si", -1)); seat && seat->isLocalUser())
        seat->isCheck = STRING_ParseAndGetValue(r.data, "playCheckStatus", "") == "check";
    play->PlaySelections(false);
}

void onLeave(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // Taken before the uid check, so the active player count is updated even when the event is
    // then dropped for lack of a uid.
    gs.table.activePlayer = INT_ParseAndGetValue(r.data, "ap", play->seatCount());
    if (!require(r, {"uid"})) return;
    const std::string uid = STRING_ParseAndGetValue(r.data, "uid", "");
    // The local player's own leave takes the table down: the round screen is hidden first, then
    // the table and its players are reset, and the dashboard opens last. Another player's leave
    // goes to LeaveUser alone.
    if (uid == gs.player.myProfile._id) {
        if (play->hideRoundScreen) play->hideRoundScreen();
        play->ClearResetTable(true);
        play->ReInitPlayer();
        gs.OpenScreenUI("Dashboard");
    } else {
        play->LeaveUser(uid);
    }
}

void onChips(GS& gs, const Reply& r) {
    // The profile and the dashboard take the new balance even with no table open; only the seat's
    // part needs PlayUI.
    gs.player.myProfile.userchips = LONG_ParseAndGetValue(r.data, "Chips", 0);
    if (gs.screens.dashboardDataUI) gs.screens.dashboardDataUI();
    if (!PlayUI::Inst) return;
    // The seat keeps its own copy of the player: it must take the new balance to show it.
    if (auto seat = PlayUI::Inst->localSeat()) {
        seat->_player.userchips = gs.player.myProfile.userchips;
        seat->ShowPlayerChip();
    }
}

void onQuickChat(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    if (auto seat = seatOf(*play, r, "si")) seat->OpenChatMsg(STRING_ParseAndGetValue(r.data, "text", "Nice game"));
}

}  // namespace

// The handlers hold gs as a raw pointer, so gs has to outlive the subscriptions, which are made in
// the name of play.
void registerTableCases(Dispatcher& dispatcher, PlayUI& play, GS& gs) {
    GS* g = &gs;
    dispatcher.subscribe(transport::en::GT, play, [g](const Reply& r) { onTableSnapshot(*g, r); });
    dispatcher.subscribe(transport::en::JT, play, [](const Reply& r) { onJoin(r); });
    dispatcher.subscribe(transport::en::RTS, play, [g](const Reply&) { onRoundTimer(*g); });
    dispatcher.subscribe(transport::en::CBV, play, [g](const Reply& r) {
        g->table._jsonArray = r.data.is_object() ? r.data.value("s", json::array()) : json::array();
        if (!PlayUI::Inst) return;
        PlayUI::Inst->CollectBootAmount(g->table._jsonArray);
        // The pot holds the gifts bought before the boots as well: the server's figure counts them.
        if (has(r.data, "pv")) PlayUI::Inst->showPot(LONG_ParseAndGetValue(r.data, "pv", 0));
    });
    dispatcher.subscribe(transport::en::SDC, play, [g](const Reply& r) {
        if (!PlayUI::Inst) return;
        // The table is cleared before the new hands are dealt onto it; the other way round, the
        // reset would follow the deal and undo it.
        PlayUI::Inst->ClearResetTable(true);
        g->table._jsonArray = r.data.is_object() ? r.data.value("s", json::array()) : json::array();
        PlayUI::Inst->DealingCard(g->table._jsonArray);
        PlayUI::Inst->setDeckCount(r.data);
    });
    dispatcher.subscribe(transport::en::UTS, play, [g](const Reply& r) { onTurnStart(*g, r); });
    dispatcher.subscribe(transport::en::PPC, play, [](const Reply& r) { onDraw(r, true); });
    dispatcher.subscribe(transport::en::PTC, play, [](const Reply& r) { onDraw(r, false); });
    dispatcher.subscribe(transport::en::TCD, play, [](const Reply& r) { onDiscard(r); });
    // A second subscription to TCD, for refused replies. It captures play itself instead of
    // reading PlayUI::Inst, so it must not outlive the screen it is registered with.
    dispatcher.subscribe(
        transport::en::TCD, play, [p = &play](const Reply&) { p->DiscardRefused(); }, Dispatcher::Replies::Refused);
    dispatcher.subscribe(transport::en::TUT, play, [](const Reply& r) { onTimeOut(r); });
    dispatcher.subscribe(transport::en::CPT, play, [g](const Reply& r) { onCheckTurn(*g, r); });
    dispatcher.subscribe(transport::en::selectPlayCheck, play, [](const Reply& r) { onCheckChosen(r); });
    dispatcher.subscribe(transport::en::LT, play, [g](const Reply& r) { onLeave(*g, r); });
    dispatcher.subscribe(transport::en::UC, play, [g](const Reply& r) { onChips(*g, r); });
    dispatcher.subscribe(transport::en::COR, play, [](const Reply& r) { onQuickChat(r); });
}

}  // namespace table
