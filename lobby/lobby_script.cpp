#include "lobby/lobby_script.h"

#include "engine/log.h"
#include "lobby/dashboard_ui.h"
#include "lobby/login_ui.h"
#include "lobby/player_selections.h"
#include "lobby/preloader.h"
#include "state/gs.h"

void LobbyScript::Press(const std::string& step) {
    auto selection = PlayerSelections::Inst.lock();
    if (selection) {
        if (step.rfind("bet", 0) == 0 && step.size() == 4) return selection->OnBetSelection(step[3] - '0');
        if (step.rfind("code=", 0) == 0) {
            if (auto f = selection->privateTableCode.lock()) f->setText(step.substr(5));
            return;
        }
        selection->OnUIClick(step);
        return;
    }
    if (GS::Inst && GS::Inst->currentState == UIState::Login) {
        if (LoginUI::Inst) LoginUI::Inst->OnLoginBtnClick(step);
        return;
    }
    if (!DashboardUI::Inst) return;
    if (step == "FreePlay" || step == "Premium" || step == "private") DashboardUI::Inst->OnDashboardPlayClick(step);
    else DashboardUI::Inst->OnDashboardBtnClick(step);
}

void LobbyScript::onStart() { startRoutine(run()); }

engine::Routine LobbyScript::run() {
    for (const auto& step : steps_) {
        // The login screen's step waits for the splash to let go of it; every other step waits
        // for the dashboard (the table selection opens over it).
        const UIState screen = step == "facebook" ? UIState::Login : UIState::Dashboard;
        while (!GS::Inst || GS::Inst->currentState != screen || !Preloader::Inst || Preloader::Inst->isSplashShowing())
            co_await engine::WaitRealSeconds{0.2f};
        co_await engine::WaitRealSeconds{1};
        engine::Log::info("lobby script: ", step);
        Press(step);
    }
}
