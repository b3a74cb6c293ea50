/*
 * Shows one of two sign-in panels and sends the login request. OpenUI picks the panel from the
 * player's session and fades it in. A press on either button goes to MyFacebookInit, which stores
 * the profile in the preferences and then has FacebookLogin called. The request is built from
 * those preferences, so the profile must be stored before it is sent; LoginUser skips the social
 * step and relies on what an earlier sign-in left there.
 */
#include "lobby/login_ui.h"

#include <algorithm>
#include <cctype>

#include "engine/preferences.h"
#include "engine/tween.h"
#include "engine/ui/text.h"
#include "lobby/my_facebook_init.h"
#include "platform/services.h"
#include "protocol/event_codes.h"
#include "screens/style.h"
#include "screens/title_art.h"
#include "state/gs.h"

namespace {

// The parameter is unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

// The identity comes from the keys that MyFacebookInit::UserDetailCallback writes. A key never
// stored gives an empty string, so the payload has the same fields before the first sign-in.
nlohmann::json LoginUI::LoginPayload() {
    auto& prefs = engine::Preferences::instance();
    auto& device = *platform::Services::current().device;
    const std::string id = device.deviceId();
    const std::string version = device.appVersion();
    return {
        {"un", prefs.getString("_un", "")},
        {"email", prefs.getString("_email", "")},
        {"fid", prefs.getString("_fid", "")},
        {"ult", upper("FB")},  // the name of GameSession::FB
        {"det", GS::Inst ? GS::Inst->deployment._deviceType : std::string("android")},
        {"DeviceId", id},
        {"SerialNumber", id},
        {"av", version},
        {"iv", version},
    };
}

// Both panels are built once and start transparent; OpenUI later decides which of them is active
// and raises its alpha.
void LoginUI::onAwake() {
    Inst = this;
    auto& ui = addFadeGroup();
    screens::addTitleArt(ui);

    auto first = ui.addChild<engine::Node>("Login");
    first->setSize(1280, 720);
    first->setAlpha(0);
    Login = first;
    buildFirstLogin(*first);

    auto returning = ui.addChild<engine::Node>("Login1");
    returning->setSize(1280, 720);
    returning->setAlpha(0);
    Login1 = returning;
    buildReturning(*returning);
}

namespace {

// The lines in the card are placed relative to kCardY. The button sits 66 below the centre and is
// 76 high, so its lower edge is at 104, inside the half height of 125.
constexpr float kCardY = -130, kCardW = 520, kCardH = 250;

// The card that holds a panel's few lines, under the title.
void addSignInCard(engine::Node& panel) {
    // A gold hairline around a darker cloth, the same border as the screen's.
    screens::addPanel(panel, "CardEdge", screens::kTitleColumnX, kCardY, kCardW + 4, kCardH + 4,
                      screens::palette::gold.withAlpha(0.5f), 24);
    screens::addPanel(panel, "Card", screens::kTitleColumnX, kCardY, kCardW, kCardH, screens::palette::feltDark, 22);
}

}  // namespace

void LoginUI::buildFirstLogin(engine::Node& panel) {
    const float x = screens::kTitleColumnX;
    addSignInCard(panel);
    auto heading =
        screens::addLabel(panel, "Heading", "Take a seat", x, kCardY + 82, kCardW - 60, 44, 32, screens::palette::text);
    heading->setBold(true);
    screens::addLabel(panel, "Hint", "Sign in to keep your chips, friends and levels on every device.", x, kCardY + 22,
                      kCardW - 70, 64, 22, screens::palette::textDim);
    // The button hands its command "facebook" to OnLoginBtnClick, which ignores any other word, so
    // the two must stay the same.
    screens::addButton(
        panel, "FacebookBtn", "facebook", "Sign in", x, kCardY - 66, 320, 76, screens::palette::blue,
        [this](const std::string& c) { OnLoginBtnClick(c); }, 30);
}

void LoginUI::buildReturning(engine::Node& panel) {
    const float x = screens::kTitleColumnX;
    addSignInCard(panel);
    auto welcome = screens::addLabel(panel, "Welcome", "Welcome back!", x, kCardY + 82, kCardW - 60, 44, 32,
                                     screens::palette::text);
    welcome->setBold(true);
    // Kept because OpenUI rewrites this line with the stored name each time the returning panel is
    // shown.
    welcome_ = welcome;
    screens::addLabel(panel, "Hint", "Signing you in...", x, kCardY + 28, kCardW - 70, 40, 22,
                      screens::palette::textDim);
    // When the automatic sign-in fails (server refused, no answer), the player can try again.
    screens::addButton(
        panel, "FacebookBtn", "facebook", "Sign in again", x, kCardY - 66, 320, 76, screens::palette::blue,
        [this](const std::string& c) { OnLoginBtnClick(c); }, 28);
}

void LoginUI::onStart() {
    if (GS::Inst) GS::Inst->player.isFromSplash = true;
}

void LoginUI::onDestroy() {
    MainScreen::onDestroy();
    // Cleared only if it still points here, so that destroying an old screen does not wipe the
    // pointer to a newer one.
    if (Inst == this) Inst = nullptr;
}

// Called with the name of the screen to open: any name but "LoginUI" hides this one.
void LoginUI::OpenUI(const std::string& str) {
    if (str != "LoginUI") {
        hideIfShown();
        return;
    }
    if (GS::Inst) GS::Inst->player.currentState = UIState::Login;
    showScreen(0.8f, 0.5f);
    // Without a GS there is no session to ask, so the player is treated as new.
    const bool firstLogin = !GS::Inst || GS::Inst->player.session == GameSession::None;
    if (firstLogin) {
        // The other panel is made transparent and switched off, so its button cannot be pressed,
        // while this one fades in over 2 seconds. The else branch does the same with the roles
        // swapped.
        ScreenAlpha1(0);
        if (auto p = Login1.lock()) p->setActive(false);
        if (auto p = Login.lock()) p->setActive(true);
        engine::Tween::value(shared_from_this(), 0, 1, 2, [this](float v) { ScreenAlpha(v); });
    } else {
        ScreenAlpha(0);
        if (auto p = Login.lock()) p->setActive(false);
        if (auto p = Login1.lock()) p->setActive(true);
        if (auto w = welcome_.lock()) {
            // This is the name sent as "un" in the login request. An empty one gives the greeting
            // without a name; any other passes through Text::escape before it reaches the label.
            const std::string name = engine::Preferences::instance().getString("_un", "");
            w->setText(name.empty() ? "Welcome back!" : "Welcome back, " + engine::Text::escape(name) + "!");
        }
        engine::Tween::value(shared_from_this(), 0, 1, 2, [this](float v) { ScreenAlpha1(v); });
    }
}

void LoginUI::ScreenAlpha(float val) {
    if (auto p = Login.lock()) p->setAlpha(val);
}

void LoginUI::ScreenAlpha1(float val) {
    if (auto p = Login1.lock()) p->setAlpha(val);
}

void LoginUI::OnLoginBtnClick(const std::string& _case) {
    if (_case != "facebook") return;
    if (MyFacebookInit::Inst) MyFacebookInit::Inst->FacebookLoginCall();
}

void LoginUI::FacebookLogin() {
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::GL, LoginPayload());
}

void LoginUI::LoginUser() { FacebookLogin(); }
