#pragma once
// Builds the client's scene: the game's state and connection objects, the screens, and the
// overlays on top. tonk-client calls it with the real services; the headless test app
// (tests/support) calls it with fakes, so both run the same scene.
//
// Adding a piece: give it what it needs through SceneOptions (a setting, a factory for a service
// that tests replace), then create it in assembleScene() in the section where it belongs.
#include "engine/bitmap.h"
#include "net/http_get.h"
#include "net/socket_client.h"
#include "platform/ads.h"
#include "platform/billing.h"
#include "platform/social_login.h"
#include "platform/toast_queue.h"
#include "table/bot_player.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Scene;
class Node;
}  // namespace engine

namespace app {

class ToastOverlay;

struct SceneOptions {
    // The deployment settings (the JSON object of the settings file).
    nlohmann::json settings = nlohmann::json::object();
    // Opens the gallery of generated pictures and widgets instead of the game.
    bool gallery = false;
    // Seats of a demonstration table played by a scripted server inside the client (2 or 4);
    // 0 plays against the server of the settings.
    int tableDemoSeats = 0;
    bool tableDemoCrowded = false;
    // Makes the socket.io client (with the options the settings give): the real one in the app,
    // a scripted one in tests.
    std::function<std::unique_ptr<transport::SocketClient>(const transport::SocketOptions&)> makeSocket;
    // Plain GET requests of the state and connection code (internet probe, configuration
    // document); empty: the real ones on libcurl worker threads.
    std::function<void(const std::string& url, std::function<void(const transport::HttpResponse&)> done)> httpGet;
    // Where desktop toasts queue up to be drawn; null leaves toasts to whatever service is
    // installed (tests record them with a fake).
    std::shared_ptr<platform::ToastQueue> toasts;
    // The social network; null gives the desktop stand-in with its sign-in panel.
    std::shared_ptr<platform::SocialLogin> socialLogin;
    // Set: the local seat is played by BotPlayer. It signs in with the settings' profile and joins
    // by the settings' "lobbyScript", else a free game at the first stake.
    std::optional<BotPlayer::Options> bot;
    // The billing service and the ads; null gives the desktop's local store (payment sheet)
    // and house advert.
    std::shared_ptr<platform::Billing> billing;
    std::shared_ptr<platform::Ads> ads;
};

// What the assembly made that its callers may want to reach.
struct SceneParts {
    std::shared_ptr<engine::Node> gallery;
    std::shared_ptr<ToastOverlay> toastOverlay;
    std::shared_ptr<BotPlayer> bot;
};

// The lobby steps of the bot player: "facebook" (unless the profile signs in by itself), then the
// script's steps, or "FreePlay" and the first stake when there are none.
std::vector<std::string> botLobbySteps(const nlohmann::json& settings);

// Registers the generated art and fills scene.root(). Platform services and audio are installed
// by the caller beforehand.
SceneParts assembleScene(engine::Scene& scene, const SceneOptions& options);

// The app's icon among the generated pictures (registered by assembleScene): the picture GS
// writes to its cache folder as "icon.png".
engine::SpritePtr appIcon();

}  // namespace app
