/*
 * Carries out the server's events for gifts, spreads, hits, released layoffs and results on the
 * table screen. registerRoundCases ties each event code to a handler, which reads PlayUI::Inst
 * anew when the event arrives and returns if there is none. Where an event names a seat, seatOf
 * finds it, and for an unknown seat the handler goes no further. Hits and releases are started as
 * routines on the table; the rest are plain calls.
 */
#include "table/round_cases.h"

#include "economy/gift_store.h"
#include "engine/log.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"
#include "state/gs.h"
#include "table/play_ui.h"

namespace table {

namespace {

using json = nlohmann::json;

std::shared_ptr<HUDPlayer> seatOf(PlayUI& play, const Reply& r) {
    const int si = INT_ParseAndGetValue(r.data, "si", -1);
    auto seat = play.seatWithIndex(si);
    if (!seat) engine::Log::info("table: \"", r.en, "\" names seat ", si, ", which is not at the table");
    return seat;
}

void onGiftChoice(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    gs.table.GiftList = r.data.is_object() ? r.data.value("giftList", json::array()) : json::array();
    // The store gets two seconds less than the seats' timers: with a CTimer of 10 it opens for 8
    // while the turns run for 10.
    GiftStore::Open(*play, gs.connection._config.CTimer - 2, false);
    for (auto& ref : play->Players_)
        if (auto s = ref.lock()) {
            s->isTurn = true;
            s->isGiftSelecting = true;
            s->StartTurnTimer(static_cast<float>(gs.connection._config.CTimer), true);
        }
}

void onGiftChosen(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    // The pot is shown before the seat lookup, so it is brought up to date even when the seat is
    // unknown.
    play->showPot(LONG_ParseAndGetValue(r.data, "pv", 0));
    auto seat = seatOf(*play, r);
    if (!seat) return;
    seat->ShowGift(STRING_ParseAndGetValue(r.data, "name", ""));
    // isTurn drops only if the seat was still choosing, so a repeated event cannot end an ordinary
    // turn. The flag is cleared after this test for that reason.
    if (seat->isGiftSelecting) seat->isTurn = false;
    seat->isGiftSelecting = false;
    const int64_t chips = LONG_ParseAndGetValue(r.data, "chips", 0);
    // A negative figure leaves the seat's balance as it is.
    if (chips >= 0) {
        seat->_player.userchips = chips;
        seat->ShowPlayerChip();
    }
    if (seat->isLocalUser())
        if (auto store = GiftStore::openStore()) store->OpenScreen(false);
}

void onSpread(GS& gs, const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    auto seat = seatOf(*play, r);
    if (!seat) return;
    play->SPREAD_CARD(*seat, r.data.value("meld", json::array()), INT_ParseAndGetValue(r.data, "hitIndex", -1));
    if (!seat->isLocalUser()) return;
    // The spread counts toward the threshold once the server has taken it.
    const int points = INT_ParseAndGetValue(r.data, "points", play->hand->countPoints);
    // The server's total wins; without it the points are added here. With 20 laid, 15 new and a
    // threshold of 51 this gives 35, and the popup shows because 35 lies between 0 and 51.
    play->manna_points = INT_ParseAndGetValue(r.data, "manna_points", play->manna_points + points);
    if (play->manna_points > 0 && play->manna_points < gs.table.layoffValue) play->showLayoffPopup();
}

void onHit(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    const int index = INT_ParseAndGetValue(r.data, "hitIndex", -1);
    // Without a spread to hit or a card, the event is dropped before anything moves.
    if (index < 0 || !r.data.contains("c")) return;
    auto seat = seatOf(*play, r);
    if (!seat) return;
    std::vector<std::string> hitcards;
    if (auto h = r.data.find("hitcards"); h != r.data.end() && h->is_array())
        for (const auto& n : *h) hitcards.push_back(fieldText(n));
    // The flight is the table's: it ends with the table screen, never runs on into one that is gone.
    play->startRoutine(
        play->HitONTable(seat->ref<HUDPlayer>(), index, STRING_ParseAndGetValue(r.data, "c", ""), std::move(hitcards)));
}

void onRelease(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    if (auto seat = seatOf(*play, r))
        play->startRoutine(
            play->CancelMoreLayoff(seat->ref<HUDPlayer>(), r.data.value("release_layoff", json::array())));
}

void onGameWinner(const Reply& r) {
    auto* play = PlayUI::Inst;
    if (!play) return;
    play->showMissingPlayers();
    if (WinnerUI::Inst) {
        WinnerUI::Inst->showButtons(true);
        WinnerUI::Inst->SetDetail(r.data);
    }
    // With a round screen still open, WinDeclare is not called from here.
    if (!RoundScreen::Inst || !RoundScreen::Inst->isOpen) play->WinDeclare();
    for (auto& ref : play->Players_)
        if (auto s = ref.lock()) s->showLoserTag(false);
}

}  // namespace

void registerRoundCases(Dispatcher& dispatcher, PlayUI& play, GS& gs) {
    GS* g = &gs;
    dispatcher.subscribe(transport::en::selectingDrink, play, [g](const Reply& r) { onGiftChoice(*g, r); });
    dispatcher.subscribe(transport::en::selectDrink, play, [](const Reply& r) { onGiftChosen(r); });
    dispatcher.subscribe(transport::en::SPRD, play, [g](const Reply& r) { onSpread(*g, r); });
    dispatcher.subscribe(transport::en::HIT, play, [](const Reply& r) { onHit(r); });
    dispatcher.subscribe(transport::en::CANCEL_LAYOFF, play, [](const Reply& r) { onRelease(r); });
    dispatcher.subscribe(transport::en::roundResult, play, [](const Reply& r) {
        if (!PlayUI::Inst) return;
        // The pot is redrawn only if "pv" came, as the default would show 0.
        if (r.data.is_object() && r.data.contains("pv")) PlayUI::Inst->showPot(LONG_ParseAndGetValue(r.data, "pv", 0));
        PlayUI::Inst->RoundResult(r.data);
    });
    dispatcher.subscribe(transport::en::WD, play, [](const Reply& r) { onGameWinner(r); });
}

}  // namespace table
