/*
 * Connects the table screen to the parts around it by filling its callback members and adding the
 * spread assistant as a child. The table must exist already: with no PlayUI::Inst the function
 * ends after setting the gift store's factory. The callbacks look their target up when they are
 * called, so a store or screen that is gone is simply skipped.
 */
#include "table/round_setup.h"

#include "economy/gift_store.h"
#include "results/result_screens.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"
#include "state/gs.h"
#include "table/play_result_table.h"
#include "table/play_ui.h"
#include "table/spread_assistant.h"
#include "table/round_cases.h"

namespace table {

void buildTableRound(GS& gs, Dispatcher& dispatcher) {
    // A factory that is already set is kept.
    if (!gs.templates.giftStoreUI) gs.templates.giftStoreUI = &GiftStore::Create;
    auto* play = PlayUI::Inst;
    if (!play) return;
    registerRoundCases(dispatcher, *play, gs);
    results::buildResultScreens(*play, std::make_shared<PlayResultTable>());
    play->hand->spreadPick = [](CardCell& cell) {
        if (PlayUI::Inst) PlayUI::Inst->hand->MoveSpreadAndHeatCard(cell);
    };
    play->gameOptions = [](const std::string& str) {
        if (PlayUI::Inst) PlayUI::Inst->SpreadOptions(str);
    };
    // The spread assistant follows spread mode, the group and the spreads.
    auto assistant = play->addChild<SpreadAssistant>("SpreadAssistant");
    assistant->hand = play->hand;
    // The reference is locked on each call, and a table that is gone counts as 0 points.
    assistant->pointsLaid = [p = play->ref<PlayUI>()] {
        auto table = p.lock();
        return table ? table->manna_points : 0;
    };
    play->onSpreadModeChanged = [a = assistant->ref<SpreadAssistant>()] {
        if (auto s = a.lock()) s->refresh();
    };
    play->closeGiftStore = [] {
        if (auto store = GiftStore::openStore()) store->OpenScreen(false);
    };
    play->openGiftStore = [](float seconds) {
        // The store takes whole seconds, so 9.7 becomes 9.
        if (PlayUI::Inst) GiftStore::Open(*PlayUI::Inst, static_cast<int>(seconds), false);
    };
    play->endRoundScreen = [] {
        if (RoundScreen::Inst) RoundScreen::Inst->endNow();
    };
    play->hideRoundScreen = [] {
        if (RoundScreen::Inst) RoundScreen::Inst->stop();
    };
    play->closeWinnerScreen = [] {
        if (WinnerUI::Inst) WinnerUI::Inst->closeScreen();
    };
    play->nextGameOnWinnerScreen = [](int seconds) {
        if (WinnerUI::Inst) WinnerUI::Inst->countDownToNextGame(seconds);
    };
}

}  // namespace table
