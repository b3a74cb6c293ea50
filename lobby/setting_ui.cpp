/*
 * Builds a panel over the dashboard and keeps its three switches in step with what is stored.
 * onAwake lays out the controls at scale zero, onStart runs opening, which sets the marks and
 * grows the panel, and button commands arrive as strings in OnSettingBtnClick. closing_ is shared
 * by the click handler, the logout routine and onCloseScreen, so that a close or a logout under
 * way is not started again. ManageUIEventSys(false) goes to the dashboard before the opening and
 * closing animations, and onDestroy sends the last matching true.
 */
#include "lobby/setting_ui.h"

#include "engine/preferences.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "lobby/dashboard_ui.h"
#include "lobby/help_ui.h"
#include "platform/services.h"
#include "platform/social_login.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/gs.h"

namespace {

constexpr float kW = 640, kH = 560;

// A labelled switch: a pill-shaped button whose "On" child (the mark) shows the setting is on.
std::shared_ptr<engine::Node> addSwitch(engine::Node& panel, const std::string& command, const std::string& caption,
                                        float y, const screens::ClickHandler& click) {
    screens::addLabel(panel, command + "Label", caption, -110, y, 360, 50, 28, screens::palette::text,
                      engine::TextAlign::MiddleLeft);
    // The pill itself is the off look, grey with an "Off" caption. The command also makes the
    // names: "sound" gives a button "soundBtn" that sends "sound".
    auto pill =
        screens::addButton(panel, command + "Btn", command, "Off", 190, y, 130, 56, screens::palette::grey, click, 22);
    if (auto l = screens::buttonLabel(*pill)) l->setLocalPosition(18, 0);
    auto on = screens::addPanel(*pill, "On", 0, 0, 130, 56, screens::palette::green, 28);
    on->setRaycastTarget(false);
    screens::addLabel(*on, "OnTxt", "On", -18, 0, 70, 50, 22)->setBold(true);
    screens::addPanel(*on, "Knob", 38, 0, 44, 44, screens::palette::text, 22);
    screens::addPanel(*pill, "KnobOff", -38, 0, 44, 44, screens::palette::textDim, 22)->setRaycastTarget(false);
    // KnobOff was added after On, so On moves to the end to cover it and the "Off" caption;
    // showMark then has only this one node to toggle.
    on->setAsLastSibling();
    return on;
}

void showMark(const engine::Ref<engine::Node>& mark, bool on) {
    if (auto m = mark.lock()) m->setActive(on);
}

}  // namespace

bool SettingUI::isFourColourDeck() { return engine::Preferences::instance().getInt(kFourColourKey, 0) == 1; }

std::shared_ptr<engine::Node> SettingUI::Create(engine::Node& parent) {
    return parent.addChild<SettingUI>("SettingUI");
}

void SettingUI::onAwake() {
    Inst = ref<SettingUI>();
    setSize(1280, 720);
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
    // The handler keeps a Ref and locks it at each click, so a click that comes after the panel is
    // gone does nothing.
    auto click = [self = ref<SettingUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnSettingBtnClick(c);
    };
    auto panel =
        screens::addPopup(*this, {.panel = "PopupObj", .title = "Settings", .w = kW, .h = kH, .onClose = click}).panel;
    panel->setLocalScale(0);
    PopupObj = panel;
    SoundOnOff = addSwitch(*panel, "sound", "Sound", 160, click);
    VibrateOnOff = addSwitch(*panel, "vibrate", "Vibration", 85, click);
    FourColourOnOff = addSwitch(*panel, "fourcolour", "Four-colour deck", 10, click);
    screens::addLabel(*panel, "FourColourHint", "Every suit in its own ink", -110, -25, 360, 30, 19,
                      screens::palette::textDim, engine::TextAlign::MiddleLeft);
    screens::addButton(*panel, "RulesBtn", "rules", "Rules", -130, -110, 220, 68, screens::palette::blue, click, 26);
    screens::addButton(*panel, "LogoutBtn", "facebook", "Log out", 130, -110, 220, 68, screens::palette::red, click,
                       26);
    versionNumber = screens::addPlainLabel(*panel, "VersionNumber", 0, -220, 400, 36, 22, screens::palette::textDim,
                                           engine::TextAlign::MiddleCenter);
}

void SettingUI::onStart() { startRoutine(opening()); }

engine::Routine SettingUI::opening() {
    if (auto t = versionNumber.lock()) t->setText("Version " + platform::Services::current().device->appVersion());
    if (GS::Inst) {
        showMark(SoundOnOff, GS::Inst->player.isSoundOn);
        showMark(VibrateOnOff, GS::Inst->player.isVibrateOn);
    }
    showMark(FourColourOnOff, isFourColourDeck());
    // The growth and the wait below are both given 0.5 seconds, so the dashboard's events come
    // back as the panel reaches full size.
    if (auto p = PopupObj.lock()) engine::Tween::scale(p, 1, 0.5f);
    co_await engine::WaitRealSeconds{0.5f};
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

// onCloseScreen switches the events off and leaves it to this call to restore them.
void SettingUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
}

void SettingUI::OnSettingBtnClick(const std::string& str) {
    if (closing_ || !GS::Inst) return;
    auto& gs = *GS::Inst;
    if (str == "sound") {
        gs.player.isSoundOn = !gs.player.isSoundOn;
        engine::Button::setClickSoundOn(gs.player.isSoundOn);
        showMark(SoundOnOff, gs.player.isSoundOn);
        // Written at once: an app that is killed never gets to its pause callback.
        gs.saveSwitches();
    } else if (str == "vibrate") {
        gs.player.isVibrateOn = !gs.player.isVibrateOn;
        showMark(VibrateOnOff, gs.player.isVibrateOn);
        gs.saveSwitches();
    } else if (str == "fourcolour") {
        // The new value is the opposite of the stored one: absent or 0 gives true and writes 1,
        // while 1 gives false and writes 0.
        const bool on = !isFourColourDeck();
        auto& prefs = engine::Preferences::instance();
        prefs.setInt(kFourColourKey, on ? 1 : 0);
        prefs.save();
        showMark(FourColourOnOff, on);
        if (applyDeckColours) applyDeckColours(on);
    } else if (str == "rules") {
        if (!DashboardUI::Inst) return;
        if (gs.templates.helpPrefeb) gs.templates.helpPrefeb(*DashboardUI::Inst);
        else HelpUI::Create(*DashboardUI::Inst);
    } else if (str == "facebook") {
        // Set before the routine starts, so a second click cannot begin another logout and the
        // back key cannot close the panel during the one-second wait.
        closing_ = true;
        startRoutine(loggingOut());
    } else if (str == "close") {
        onCloseScreen();
    }
}

// Relies on OnSettingBtnClick having checked GS::Inst. The stored session and the one in memory
// are both cleared before the login screen opens.
engine::Routine SettingUI::loggingOut() {
    auto& gs = *GS::Inst;
    if (gs.wiring.socialLogin) gs.wiring.socialLogin->logOut();
    auto& prefs = engine::Preferences::instance();
    prefs.setInt("session", 0);
    prefs.save();
    gs.player.session = GameSession::None;
    gs.OpenScreenUI("LoginUI");
    co_await engine::WaitRealSeconds{1};
    // Needed because onCloseScreen returns at once while the flag is set.
    closing_ = false;
    onCloseScreen();
}

void SettingUI::onCloseScreen() {
    if (closing_) return;
    closing_ = true;
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
    auto p = PopupObj.lock();
    if (!p) {
        destroy();
        return;
    }
    // Stops an opening tween that may still be growing the panel and would work against the
    // shrink.
    p->cancelTweens();
    engine::Tween::scale(p, 0, 0.5f)->onComplete([self = ref<SettingUI>()] {
        if (auto s = self.lock()) s->destroy();
    });
}

bool SettingUI::onBackKey() {
    onCloseScreen();
    return true;
}
