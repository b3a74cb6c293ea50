/*
 * Builds the table screen with its keyboard control and connects it to the dispatcher and to GS,
 * whose hooks look the table up through its static instance on each call and do nothing when there
 * is none.
 */
#include "table/table_setup.h"

#include "state/gs.h"
#include "table/coin_collect_cell.h"
#include "table/play_preloader.h"
#include "table/play_ui.h"
#include "table/table_cases.h"
#include "table/table_keyboard.h"

namespace table {

void buildTableScreen(engine::Node& screens, GS& gs, Dispatcher& dispatcher) {
    auto play = screens.addChild<PlayUI>("PlayUI");
    TableKeyboard::Create(*play);
    // A template that is already set is kept, so a caller can supply its own before this runs.
    if (!gs.templates.coincollectPrefeb) gs.templates.coincollectPrefeb = &CoinCollectCell::Create;
    registerTableCases(dispatcher, *play, gs);
    auto& hooks = gs.screens;
    hooks.clearResetTable = [](bool isPlayerClear) {
        if (PlayUI::Inst) PlayUI::Inst->ClearResetTable(isPlayerClear);
    };
    hooks.disablePlayPreloader = [] {
        if (playPreloader::Inst) playPreloader::Inst->DisablePreloader();
    };
    hooks.playMaintenanceText = [](const std::string& text) {
        if (PlayUI::Inst)
            if (auto t = PlayUI::Inst->maintanaceTxt.lock()) t->setText(text);
    };
}

void buildTableOverlay(engine::Node& overlays) { overlays.addChild<playPreloader>("playPreloader"); }

}  // namespace table
