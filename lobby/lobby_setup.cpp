/*
 * Builds the lobby's nodes and joins them through callbacks. The login button asks the social
 * object for a login, the stored profile comes back through onProfileReady, and the login screen
 * then emits the login request. The pop-ups are handed to GS as factories. Hooks that act on the
 * preloader, the dashboard or an alert look it up when they are called, so they can be installed
 * before the overlay exists. Settings are first turned into a LobbyOptions, which decides whether
 * the optional parts (script, ads, deck colours) are set up.
 */
#include "lobby/lobby_setup.h"

#include <chrono>

#include "engine/log.h"
#include "lobby/buddies_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/help_ui.h"
#include "lobby/leaderboard_ui.h"
#include "lobby/lobby_script.h"
#include "lobby/login_ui.h"
#include "lobby/maintenance_ui.h"
#include "lobby/my_facebook_init.h"
#include "lobby/network_pre_loader.h"
#include "lobby/player_selections.h"
#include "lobby/profile_ui.h"
#include "lobby/rate_us.h"
#include "lobby/setting_ui.h"
#include "lobby/sign_in_panel.h"
#include "lobby/social_cases.h"
#include "platform/browser.h"
#include "platform/social_login_desktop.h"
#include "screens/alert_ui.h"
#include "screens/preloader.h"
#include "state/gs.h"

namespace lobby {

// The options are read only during this call: whatever a hook or node needs later is copied into
// it, so the caller may drop them afterwards.
void buildLobbyScreens(engine::Node& screens, GS& gs, Dispatcher& dispatcher, const LobbyOptions& options) {
    auto social = screens.addChild<MyFacebookInit>("MyFacebookInit", options.socialLogin);
    // A social login already placed in the wiring is kept; only an empty slot is filled from the
    // options.
    if (!gs.wiring.socialLogin) gs.wiring.socialLogin = options.socialLogin;
    auto login = screens.addChild<LoginUI>("LoginUI");
    // The callback holds a Ref that it must lock, so a profile answer that arrives after the login
    // screen has gone does nothing.
    social->onProfileReady = [login = login->ref<LoginUI>()] {
        if (auto screen = login.lock()) screen->FacebookLogin();
    };
    login->autoSignIn = options.autoSignIn;
    auto dashboard = screens.addChild<DashboardUI>("DashboardUI");
    AlertUI::hostScreens = {dashboard, login};
    if (!options.script.empty()) screens.addChild<LobbyScript>("LobbyScript", options.script);

    gs.templates.alertPrefeb = &AlertUI::Create;
    gs.templates.playerSelectionPrefeb = &PlayerSelections::Create;
    gs.templates.profilePrefeb = &ProfileUI::Create;
    gs.templates.buddiesPrefeb = &BuddiesUI::Create;
    gs.templates.leaderboardPrefeb = &LeaderboardUI::Create;
    gs.templates.settingPrefeb = &SettingUI::Create;
    gs.templates.helpPrefeb = &HelpUI::Create;
    gs.templates.maintenancePrefeb = &MaintenanceUI::Create;
    registerSocialCases(dispatcher, gs);
    SettingUI::applyDeckColours = options.applyDeckColours;
    // Only the four-colour choice needs a repaint at start-up; otherwise the faces stay as they
    // were loaded.
    if (options.applyDeckColours && SettingUI::isFourColourDeck()) options.applyDeckColours(true);
    RateUs::ForgetOldRating(std::chrono::system_clock::now());

    auto& hooks = gs.screens;
    hooks.enablePreloader = [](float seconds) {
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(seconds);
    };
    hooks.disablePreloader = [] {
        if (Preloader::Inst) Preloader::Inst->DisablePreloader();
    };
    hooks.errorAlert = [](const std::string& message) {
        if (auto* parent = AlertUI::DefaultParent()) AlertUI::Show(*parent, "Alert", message, {2});
    };
    hooks.dashboardDataUI = [] {
        if (DashboardUI::Inst) DashboardUI::Inst->DashboardDataUI();
    };
    hooks.dashboardMaintenanceText = [](const std::string& text) {
        if (DashboardUI::Inst)
            if (auto t = DashboardUI::Inst->maintanaceTxt.lock()) t->setText(text);
    };
    // Nothing is connected: the splash stays with the reason, and the box offers the store page
    // when there is one to open.
    hooks.updateRequired = [](const std::string& storeLink) {
        const std::string text =
            "This version of the game is too old for the server. Please install the latest version.";
        // With a preloader the splash is held and the box becomes its child. Without one the
        // default alert parent takes the box, and with neither nothing is shown.
        engine::Node* parent = Preloader::Inst;
        if (Preloader::Inst) Preloader::Inst->HoldSplash("Please update the game to play.");
        else parent = AlertUI::DefaultParent();
        if (!parent) return;
        if (platform::isWebAddress(storeLink)) AlertUI::Show(*parent, "Update needed", text, {4, 6});
        else AlertUI::Show(*parent, "Update needed", text, {2});
    };
    hooks.serverUnreachable = [](const std::string& message) {
        // Only the loading line of an existing preloader can carry this message; an empty message
        // falls back to the second of its own loading texts.
        if (!Preloader::Inst) return;
        if (auto t = Preloader::Inst->loadTxt.lock())
            t->setText(message.empty() ? Preloader::Inst->loadindStr[1] : message);
    };

    // Until the advertising object arrives, the ads SDK is asked directly: the desktop's has
    // nothing loaded, so nothing shows and "freepoints" explains that no video is ready.
    if (auto ads = options.ads) {
        // Copied by value, because the hook below outlives the options reference.
        const std::string interstitial = options.interstitialUnitId;
        // A call that finds nothing loaded shows nothing and starts a load instead, so an
        // advertisement can appear at a later call at the earliest.
        hooks.showInterstial = [ads, interstitial] {
            if (ads->interstitialLoaded()) ads->showInterstitial();
            else ads->loadInterstitial(interstitial);
        };
        dashboard->isRewardAvailable = [ads] { return ads->rewardedVideoLoaded(); };
        dashboard->showRewardBasedVideo = [ads] { ads->showRewardedVideo(); };
        // Requested now, because the dashboard's two callbacks only ask about and show a video and
        // neither of them starts a load.
        ads->loadRewardedVideo(options.rewardUnitId);
    }
}

// Both callbacks look up LoginUI::Inst when they run, so this function does not depend on a
// particular login screen object.
void buildLobbyOverlay(engine::Node& overlays) {
    auto preloader = overlays.addChild<Preloader>("Preloader");
    // The result says whether a login screen was there to make the request, not whether the server
    // accepted it.
    preloader->signInStored = [] {
        if (!LoginUI::Inst) return false;
        LoginUI::Inst->LoginUser();
        return true;
    };
    preloader->splashEnded = [] {
        engine::Log::info("splash: ended");
        if (LoginUI::Inst && LoginUI::Inst->autoSignIn) LoginUI::Inst->OnLoginBtnClick("facebook");
    };
    overlays.addChild<NetworkPreLoader>("NetworkPreLoader");
}

std::shared_ptr<platform::SocialLogin> desktopSocialLogin(const nlohmann::json& settings,
                                                          const std::filesystem::path& folder,
                                                          engine::Ref<engine::Node> panelRoot) {
    // Stays empty without a "socialLoginProfile" object. With one, a missing name or email becomes
    // an empty string.
    std::optional<platform::SocialProfile> fixed;
    if (auto p = settings.find("socialLoginProfile"); p != settings.end() && p->is_object()) {
        fixed = platform::SocialProfile{p->value("name", ""), p->value("email", "")};
    }
    auto social = std::make_shared<platform::DesktopSocialLogin>(folder / "social_accounts.json", fixed);
    social->setPrompt(SignInPanel::PromptUnder(std::move(panelRoot)));
    return social;
}

// Settings that are not an object give the defaults: no ad ids, no automatic sign-in and an empty
// script.
LobbyOptions lobbyOptions(const nlohmann::json& settings) {
    LobbyOptions o;
    if (!settings.is_object()) return o;
    // A missing key and a value that is not a string both give an empty string, so a mistyped id
    // does not stop the start-up.
    auto text = [&](const char* key) {
        auto it = settings.find(key);
        return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    o.interstitialUnitId = text("adInterstitialUnitId");
    o.rewardUnitId = text("adRewardUnitId");
    if (auto p = settings.find("socialLoginProfile"); p != settings.end() && p->is_object())
        o.autoSignIn = p->value("autoSignIn", false);
    // Entries that are not strings are dropped and the rest keep their order: ["facebook", 3,
    // "wait:2.5"] gives two steps.
    if (auto sc = settings.find("lobbyScript"); sc != settings.end() && sc->is_array())
        for (const auto& step : *sc)
            if (step.is_string()) o.script.push_back(step.get<std::string>());
    return o;
}

}  // namespace lobby
