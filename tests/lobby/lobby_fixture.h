#pragma once
// A headless lobby: a scene with GS, the lobby screens and overlay, fake platform services, a
// fake social network and ads, and a capture of every request the game sends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "lobby/dashboard_ui.h"
#include "lobby/lobby_setup.h"
#include "lobby/login_ui.h"
#include "lobby/player_selections.h"
#include "net/client_link.h"
#include "net/dispatcher.h"
#include "net/reconnection.h"
#include "platform/ads_fake.h"
#include "platform/social_login_fake.h"
#include "screens/alert_ui.h"
#include "screens/preloader.h"
#include "screens/style.h"
#include "state/gs.h"
#include "tests/support/headless_world.h"

inline lobby::LobbyOptions lobbyOptionsFor(std::shared_ptr<platform::SocialLogin> social,
                                           std::shared_ptr<platform::Ads> ads) {
    lobby::LobbyOptions o;
    o.socialLogin = std::move(social);
    o.ads = std::move(ads);
    return o;
}

class LobbyTest : public support::HeadlessWorld {
protected:
    LobbyTest() : HeadlessWorld("tonk-lobby-") {}

    void TearDown() override {
        HeadlessWorld::TearDown();
        IMGLoader::SetFetch(nullptr);
    }

    // Stores a returning player's identity, as a successful login leaves it.
    void storeReturningPlayer(const std::string& name = "Ada") {
        auto& p = engine::Preferences::instance();
        p.setInt("session", 2);
        p.setString("_un", name);
        p.setString("_email", "ada@example.org");
        p.setString("_fid", "123456789012345");
        p.save();
    }

    // Builds the scene the way the app does, without the connection manager.
    void build() {
        auto& root = *scene->root();
        addGS([this] { return connected; });
        dispatcher = net::addDispatcher(*gs);
        auto options = lobbyOptionsFor(social, ads);
        options.interstitialUnitId = "interstitial-unit";
        options.rewardUnitId = "reward-unit";
        options.script = script;
        lobby::buildLobbyScreens(root, *gs, *dispatcher, options);
        lobby::buildLobbyOverlay(root);
        scene->tick(0);
    }

    void push(const nlohmann::json& message) { dispatcher->SocketHandler_OnSocketResponse(message); }

    // What the login case ends; the connection manager would own it.
    net::Reconnection reconnection;

    // A tap on the named button, as a player's finger presses it.
    using HeadlessWorld::tap;
    void tap(const std::string& buttonName, engine::Node* under = nullptr) {
        auto b = under ? under->findDescendant<engine::Button>(buttonName) : node<engine::Button>(buttonName);
        tap(b);
    }

    // Alert boxes alive in the scene.
    std::vector<std::shared_ptr<AlertUI>> alerts() const {
        std::vector<std::shared_ptr<AlertUI>> out;
        collect(scene->root(), out);
        return out;
    }

    std::shared_ptr<platform::FakeSocialLogin> social = std::make_shared<platform::FakeSocialLogin>();
    std::shared_ptr<platform::FakeAds> ads = std::make_shared<platform::FakeAds>();
    std::shared_ptr<Dispatcher> dispatcher;
    bool connected = false;
    std::vector<std::string> script;  // steps of a LobbyScript, if any

private:
    static void collect(const engine::NodePtr& n, std::vector<std::shared_ptr<AlertUI>>& out) {
        if (auto a = std::dynamic_pointer_cast<AlertUI>(n); a && !a->isDestroyed()) out.push_back(a);
        for (const auto& c : n->children()) collect(c, out);
    }
};
