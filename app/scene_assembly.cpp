/*
 * Assembles the scene in dependency order: generated art and sounds, then the game state and
 * server link, then the screens and economy that use them, and finally the overlays. The gallery
 * takes the place of the whole middle part. Services supplied in the options win over the desktop
 * ones, and the results callers need come back in SceneParts.
 */
#include "app/scene_assembly.h"

#include "app/art/art_catalogue.h"
#include "app/art/card_art.h"
#include "app/gallery.h"
#include "app/png_encoding.h"
#include "app/table_demo.h"
#include "app/toast_overlay.h"
#include "economy/economy_setup.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "lobby/lobby_setup.h"
#include "lobby/login_ui.h"
#include "net/client_link.h"
#include "net/dispatcher.h"
#include "net/socket_handler.h"
#include "state/gs.h"
#include "table/char_rend.h"
#include "table/round_setup.h"
#include "table/table_social.h"
#include "table/table_setup.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace app {

namespace {

// Every picture "<prefix>0", "<prefix>1", ... of a folder, in index order, up to the first gap:
// the server names gifts by these indices.
std::vector<engine::SpritePtr> indexedSprites(std::string_view folder, const std::string& prefix) {
    std::vector<engine::SpritePtr> sprites;
    // With car_0, car_1 and car_3 registered, the result holds two pictures: stopping at the gap
    // keeps each position equal to its index.
    for (int i = 0; engine::Resources::has(folder, prefix + std::to_string(i)); ++i)
        sprites.push_back(engine::Resources::sprite(folder, prefix + std::to_string(i)));
    return sprites;
}

// What GS takes from the scene rather than loading itself: the parent of the maintenance screen,
// the card back and joker, the gift pictures and the icon it writes to the cache folder.
void fillSceneMaterial(GS& gs, const engine::NodePtr& root) {
    gs.templates.UIParent_ = root;
    // Cleared because the loop appends, while the other lists are assigned whole. A picture that
    // is not registered is skipped, so the joker is second only when the back is present.
    gs.assets.ExtraCard.clear();
    for (const char* name : {"back", "joker"})
        if (auto sprite = engine::Resources::sprite("Extra/", name)) gs.assets.ExtraCard.push_back(sprite);
    gs.assets.carSprits = indexedSprites("Cars/", "car_");
    gs.assets.drinkSprits = indexedSprites("Drinks/", "drink_");
    gs.assets.foodSprits = indexedSprites("Foods/", "food_");
    if (auto icon = appIcon()) {
        std::string error;
        // An encoding failure costs only the icon: it is logged and assembly goes on.
        gs.assets.gameIcon = encodePng(*icon->bitmap, error);
        if (gs.assets.gameIcon.empty()) engine::Log::warning("the game icon cannot be encoded: ", error);
    }
}

}  // namespace

// With no script and no automatic sign-in the steps are "facebook", "FreePlay", "bet0"; with
// automatic sign-in the first one is left out. A script that contains "facebook" is returned
// unchanged.
std::vector<std::string> botLobbySteps(const nlohmann::json& settings) {
    const auto lobby = lobby::lobbyOptions(settings);
    std::vector<std::string> steps;
    // Looks for the sign-in step anywhere in the script, so that it is not added a second time.
    const bool signsIn = std::find(lobby.script.begin(), lobby.script.end(), "facebook") != lobby.script.end();
    if (!lobby.autoSignIn && !signsIn) steps.push_back("facebook");
    if (lobby.script.empty()) {
        steps.insert(steps.end(), {"FreePlay", "bet0"});
    } else {
        steps.insert(steps.end(), lobby.script.begin(), lobby.script.end());
    }
    return steps;
}

engine::SpritePtr appIcon() { return engine::Resources::sprite("Economy/", "chip"); }

SceneParts assembleScene(engine::Scene& scene, const SceneOptions& options) {
    SceneParts parts;
    // Comes first because everything after it, from the gallery to the gift lists and the icon,
    // looks pictures up by name.
    art::registerGeneratedArt();
    art::installSounds(engine::Audio::current());
    scene.clearColor = engine::Color::rgba8(8, 40, 26);
    auto& root = *scene.root();

    if (options.gallery) {
        parts.gallery = root.addChild<Gallery>("Gallery");
    } else {
        // ---- game state and the server link
        nlohmann::json settings = options.settings;
        // Stays null when the options ask for no demonstration and give no factory; the link is
        // then built with a null socket.
        std::unique_ptr<transport::SocketClient> socket;
        // The demonstration takes precedence over makeSocket. It changes only the local copy of
        // the settings; the lobby and economy below read the original ones in `options`.
        if (options.tableDemoSeats > 0) {
            // The demonstration's server lives in the client: no configuration to fetch.
            settings["isDirect"] = true;
            settings["serverURL"] = {"ws://demo.invalid/socket.io/?EIO=4&transport=websocket", "", ""};
            socket = makeTableDemo(root, options.tableDemoSeats, options.tableDemoCrowded);
        } else if (options.makeSocket) {
            socket = options.makeSocket(net::socketOptions(settings));
        }
        auto link = net::buildClientLink(root, settings, std::move(socket));
        // Replaced only when a caller supplies its own; otherwise the link keeps the function it
        // was built with.
        if (options.httpGet) link.gs->wiring.httpGet = options.httpGet;
        if (link.socketHandler) {
            // A re-login after a reconnection sends the same request as the login screen.
            link.socketHandler->loginUser = [] {
                // Looked up at call time, because the login screen does not exist yet when this
                // callback is set and may be absent later.
                if (LoginUI::Inst) LoginUI::Inst->LoginUser();
            };
        }
        auto gs = link.gs;
        auto& dispatcher = *link.dispatcher;
        // Filled before the screens are built, so the pictures are already in GS for them.
        fillSceneMaterial(*gs, scene.root());

        // ---- screens
        auto lobbyOptions = lobby::lobbyOptions(options.settings);
        // The desktop sign-in, billing and advert services take the scene root, and the first two
        // also the open preferences folder; preferences must therefore be opened before
        // assembleScene is called.
        lobbyOptions.socialLogin =
            options.socialLogin
                ? options.socialLogin
                : lobby::desktopSocialLogin(options.settings, engine::Preferences::instance().folder(), scene.root());
        // Kept by the lobby options to be called later, so it captures nothing from this function.
        lobbyOptions.applyDeckColours = [](bool four) {
            const auto inks = four ? art::Inks::Four : art::Inks::Two;
            art::repaintCardFaces(inks);
            // The spreads' small faces write their ranks in the same inks.
            for (auto [suit, type] :
                 {std::pair{'l', CardType::l}, {'k', CardType::k}, {'c', CardType::c}, {'f', CardType::f}}) {
                const auto ink = art::suitColour(suit, inks);
                // The inks are static and indexed by CardType, so the change applies to all
                // CharRend objects together.
                CharRend::inks[static_cast<size_t>(type)] = engine::Color::rgba8(ink.r, ink.g, ink.b);
            }
        };
        // For a bot, its own list replaces the script, which botLobbySteps has already worked in.
        if (options.bot) lobbyOptions.script = botLobbySteps(options.settings);
        lobby::buildLobbyScreens(root, *gs, dispatcher, lobbyOptions);
        table::buildTableScreen(root, *gs, dispatcher);
        table::buildTableRound(*gs, dispatcher);
        table::buildTableSocial(*gs);

        economy::EconomyOptions economyOptions;
        economyOptions.settings = options.settings;
        economyOptions.billing =
            options.billing ? options.billing
                            : economy::desktopBilling(
                                  options.settings, (engine::Preferences::instance().folder() / "local-store").string(),
                                  scene.root());
        economyOptions.ads = options.ads ? options.ads : economy::desktopAds(options.settings, scene.root());
        economy::buildEconomy(root, *gs, dispatcher, economyOptions);
        // Added after the screens and the economy, so they are all in place when the bot starts.
        if (options.bot) parts.bot = root.addChild<BotPlayer>("BotPlayer", *options.bot);
    }

    // ---- overlays (kept above every screen)
    if (!options.gallery) table::buildTableOverlay(root);
    if (!options.gallery) lobby::buildLobbyOverlay(root);
    // Used by the gallery as well as the game, and added after the other overlays.
    if (options.toasts) parts.toastOverlay = root.addChild<ToastOverlay>("ToastOverlay", options.toasts);
    return parts;
}

}  // namespace app
