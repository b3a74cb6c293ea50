/*
 * Plays a list of text steps against the running game, as if a player pressed the buttons. run()
 * takes them in order and sorts them into three kinds: pauses, steps that work on any screen
 * through PressAnywhere, and lobby steps that wait for their screen and go to Press. Press hands a
 * step to the handler of whatever is in front, so the same word can mean different things: "close"
 * reaches whichever pop-up is open. A step that cannot be carried out is logged or ignored, and
 * the script goes on.
 */
#include "lobby/lobby_script.h"

#include <cstdlib>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "lobby/buddies_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/help_ui.h"
#include "lobby/leaderboard_ui.h"
#include "lobby/login_ui.h"
#include "lobby/player_selections.h"
#include "lobby/profile_ui.h"
#include "lobby/rate_us.h"
#include "lobby/setting_ui.h"
#include "screens/preloader.h"
#include "state/gs.h"

namespace {

template <class T>
std::shared_ptr<T> openPopup(const engine::Ref<T>& inst) {
    auto p = inst.lock();
    // A pop-up already marked for destruction counts as closed, so the step goes on to the next
    // candidate.
    return p && !p->isPendingDestroy() ? p : nullptr;
}

// The topmost open pop-up takes the step if there is one.
bool pressInPopup(const std::string& step) {
    if (auto r = openPopup(RateUs::Inst)) {
        // "star4" has five characters, so the digit at index 4 gives 4. Anything else goes to the
        // ordinary click handler.
        if (step.rfind("star", 0) == 0 && step.size() == 5) r->OnStarClick(step[4] - '0');
        else r->OnrateUsClick(step);
        return true;
    }
    // The comma operator runs the handler and then returns true, which tells Press that the step
    // is used up.
    if (auto h = openPopup(HelpUI::Inst)) return h->OnHelpBtnClick(step), true;
    if (auto s = openPopup(SettingUI::Inst)) return s->OnSettingBtnClick(step), true;
    if (auto l = openPopup(LeaderboardUI::Inst)) {
        if (step == "close") l->onCloseScreen();
        else l->onLeaderTypeClick(step);
        return true;
    }
    if (auto p = openPopup(ProfileUI::Inst)) return p->OnProfileBtnClick(step), true;
    if (auto b = openPopup(BuddiesUI::Inst)) return b->onBuddieOptionCLick(step), true;
    return false;
}

}  // namespace

void LobbyScript::Press(const std::string& step) {
    // The hook is asked first and can claim any step by returning true.
    if (extraSteps && extraSteps(step)) return;
    auto selection = PlayerSelections::Inst.lock();
    // While the table selection exists it takes everything, and an unknown word still ends at its
    // OnUIClick. "bet3" becomes OnBetSelection(3), and "code=AB12" puts AB12 into the code field
    // if there is one.
    if (selection) {
        if (step.rfind("bet", 0) == 0 && step.size() == 4) return selection->OnBetSelection(step[3] - '0');
        if (step.rfind("code=", 0) == 0) {
            if (auto f = selection->privateTableCode.lock()) f->setText(step.substr(5));
            return;
        }
        selection->OnUIClick(step);
        return;
    }
    if (GS::Inst && GS::Inst->player.currentState == UIState::Login) {
        if (LoginUI::Inst) LoginUI::Inst->OnLoginBtnClick(step);
        return;
    }
    // Pop-ups lie over the dashboard, so they are tried first; the dashboard gets the step only
    // when none is open.
    if (pressInPopup(step) || !DashboardUI::Inst) return;
    if (step == "FreePlay" || step == "Premium" || step == "private") DashboardUI::Inst->OnDashboardPlayClick(step);
    else DashboardUI::Inst->OnDashboardBtnClick(step);
}

bool LobbyScript::PressAnywhere(const std::string& step) {
    auto* scene = engine::Scene::current();
    if (!scene) return false;
    if (step.rfind("tap:", 0) == 0) {
        auto target = visibleNode(step.substr(4));
        if (auto button = std::dynamic_pointer_cast<engine::Button>(target)) {
            button->click();
            return true;
        }
        // A text field takes the keys, as under a finger.
        if (target && target->acceptsFocus()) {
            scene->eventSystem().setFocus(target.get());
            return true;
        }
        return false;
    }
    if (step.rfind("type:", 0) == 0) {
        scene->textInput(step.substr(5));
        return true;
    }
    if (step.rfind("key:", 0) == 0) {
        static const std::pair<const char*, engine::Key> kKeys[] = {{"left", engine::Key::Left},
                                                                    {"right", engine::Key::Right},
                                                                    {"up", engine::Key::Up},
                                                                    {"down", engine::Key::Down},
                                                                    {"enter", engine::Key::Enter}};
        const std::string name = step.substr(4);
        // Kept out of the table because it goes through the scene's back handling and not through
        // a key press.
        if (name == "esc") {
            scene->backKey();
            return true;
        }
        for (const auto& [text, key] : kKeys)
            if (name == text) {
                scene->keyDown(key);
                return true;
            }
    }
    return false;
}

engine::NodePtr LobbyScript::visibleNode(const std::string& name) {
    auto* scene = engine::Scene::current();
    if (!scene) return nullptr;
    // The first match in the scene's order wins, so of two buttons with the same name just one is
    // reachable. The alpha limit skips nodes at least half faded, such as a panel early in its
    // fade-in.
    for (const auto& node : scene->activeNodes())
        if (node->name() == name && node->activeInHierarchy() && node->worldAlpha() > 0.5f &&
            (std::dynamic_pointer_cast<engine::Button>(node) || node->acceptsFocus()))
            return node;
    return nullptr;
}

void LobbyScript::onStart() { startRoutine(run()); }

engine::Routine LobbyScript::run() {
    for (const auto& step : steps_) {
        // A step anywhere in the game ("tap:ChatBtn", "type:Hello", "key:right") waits only for
        // its button, when it names one.
        if (step.rfind("wait:", 0) == 0) {
            // The number starts after the five characters of "wait:". Text that is no number
            // parses as 0, and negative values are raised to 0.
            const float seconds = std::strtof(step.c_str() + 5, nullptr);
            co_await engine::WaitRealSeconds{seconds > 0 ? seconds : 0};
            continue;
        }
        if (step.rfind("tap:", 0) == 0 || step.rfind("type:", 0) == 0 || step.rfind("key:", 0) == 0) {
            float waited = 0;
            // Only "tap:" waits for its target, checking every 0.2 seconds. When the time is up
            // the step is still tried, and the warning below reports the failure.
            while (step.rfind("tap:", 0) == 0 && !visibleNode(step.substr(4)) && waited < kStepWaitSeconds) {
                co_await engine::WaitRealSeconds{0.2f};
                waited += 0.2f;
            }
            // Leaves a second between steps for animations and answers to the previous one.
            co_await engine::WaitRealSeconds{1};
            engine::Log::info("lobby script: ", step);
            if (!PressAnywhere(step)) engine::Log::warning("lobby script: step \"", step, "\" found nothing to press");
            continue;
        }
        // The login screen's step waits for the splash to let go of it; every other step waits
        // for the dashboard (the table selection opens over it). A screen that never comes (a
        // sign-in step when the profile signs in by itself) costs the step, not the script.
        const UIState screen = step == "facebook" ? UIState::Login : UIState::Dashboard;
        float waited = 0;
        bool ready = false;
        // The state is checked before the time limit, so a screen that comes during the last pause
        // still counts. The splash must be gone too, as the state can be right while it still
        // covers the screen.
        while (!(ready = GS::Inst && GS::Inst->player.currentState == screen && Preloader::Inst &&
                         !Preloader::Inst->isSplashShowing())) {
            if (waited >= kStepWaitSeconds) break;
            co_await engine::WaitRealSeconds{0.2f};
            waited += 0.2f;
        }
        if (!ready) {
            engine::Log::warning("lobby script: step \"", step, "\" skipped: its screen did not come within ",
                                 kStepWaitSeconds, " s");
            continue;
        }
        co_await engine::WaitRealSeconds{1};
        engine::Log::info("lobby script: ", step);
        Press(step);
    }
}
