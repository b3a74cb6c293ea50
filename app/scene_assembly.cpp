#include "app/scene_assembly.h"

#include "app/art/art_catalogue.h"
#include "app/gallery.h"
#include "app/toast_overlay.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "lobby/lobby_setup.h"
#include "lobby/login_ui.h"
#include "net/client_link.h"
#include "net/socket_handler.h"
#include "platform/ads.h"
#include "state/gs.h"

namespace app {

SceneParts assembleScene(engine::Scene& scene, const SceneOptions& options) {
    SceneParts parts;
    art::registerGeneratedArt();
    art::installSounds(engine::Audio::current());
    scene.clearColor = engine::Color::rgba8(8, 40, 26);
    auto& root = *scene.root();

    if (options.gallery) {
        parts.gallery = root.addChild<Gallery>("Gallery");
    } else {
        // ---- game state and the server link
        auto link = net::buildClientLink(root, options.settings,
                                         options.makeSocket ? options.makeSocket() : nullptr);
        if (options.httpGet) link.gs->httpGet = options.httpGet;
        if (link.socketHandler) {
            // A re-login after a reconnection sends the same request as the login screen.
            link.socketHandler->loginUser = [] {
                if (LoginUI::Inst) LoginUI::Inst->LoginUser();
            };
        }
        auto gs = link.gs;

        // ---- screens
        auto lobbyOptions = lobby::lobbyOptions(options.settings);
        lobbyOptions.socialLogin = options.socialLogin ? options.socialLogin
                                                       : lobby::desktopSocialLogin(options.settings,
                                                                                   engine::Preferences::instance().folder(),
                                                                                   scene.root());
        lobbyOptions.ads = std::make_shared<platform::NoAds>();
        lobby::buildLobbyScreens(root, *gs, lobbyOptions);
    }

    // ---- overlays (kept above every screen)
    if (!options.gallery) lobby::buildLobbyOverlay(root);
    if (options.toasts) parts.toastOverlay = root.addChild<ToastOverlay>("ToastOverlay", options.toasts);
    return parts;
}

}  // namespace app
