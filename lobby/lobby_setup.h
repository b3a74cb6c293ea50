#pragma once
// Puts the lobby into the scene: the login screen and the dashboard among the screens, the
// loading overlay above them, the social network's object, and GS's templates and hooks for
// the alert box, table selection, loading overlay and dashboard.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "platform/ads.h"
#include "platform/social_login.h"

class Dispatcher;
class GS;

namespace lobby {

struct LobbyOptions {
    std::shared_ptr<platform::SocialLogin> socialLogin;  // required
    std::shared_ptr<platform::Ads> ads;                  // null: no ads
    std::string interstitialUnitId;
    std::string rewardUnitId;
    bool autoSignIn = false;          // see LoginUI::autoSignIn
    std::vector<std::string> script;  // see LobbyScript
    // Repaints every card face in four inks or two (the settings' four-colour deck); empty: the
    // switch is kept but nothing is repainted.
    std::function<void(bool fourColour)> applyDeckColours;
};

// The login screen, the dashboard and the social network's object, as children of `screens`;
// fills the templates and hooks of `gs` and subscribes the social cases.
void buildLobbyScreens(engine::Node& screens, GS& gs, Dispatcher& dispatcher, const LobbyOptions& options);
// The loading overlay and the network-lost overlay: add them after every screen so they cover
// them.
void buildLobbyOverlay(engine::Node& overlays);

// The desktop's social login: a fixed profile when the settings name one under
// "socialLoginProfile" ({"name": ..., "email": ..., "autoSignIn": true|false}), otherwise the
// sign-in panel, opened as the topmost child of `panelRoot`. Accounts live in
// <folder>/social_accounts.json.
std::shared_ptr<platform::SocialLogin> desktopSocialLogin(const nlohmann::json& settings,
                                                          const std::filesystem::path& folder,
                                                          engine::Ref<engine::Node> panelRoot);
// The lobby's options from the deployment settings: ad unit ids ("adInterstitialUnitId",
// "adRewardUnitId"), socialLoginProfile.autoSignIn and "lobbyScript" (an array of steps).
LobbyOptions lobbyOptions(const nlohmann::json& settings);

}  // namespace lobby
