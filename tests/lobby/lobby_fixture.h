#pragma once
// A headless lobby: a scene with GS, the lobby screens and overlay, fake platform services, a
// fake social network and ads, and a capture of every request the game sends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/main_queue.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "lobby/alert_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/lobby_setup.h"
#include "lobby/lobby_style.h"
#include "lobby/login_ui.h"
#include "lobby/player_selections.h"
#include "lobby/preloader.h"
#include "platform/ads_fake.h"
#include "platform/fakes.h"
#include "platform/social_login_fake.h"
#include "state/gs.h"

inline lobby::LobbyOptions lobbyOptionsFor(std::shared_ptr<platform::SocialLogin> social,
                                          std::shared_ptr<platform::Ads> ads) {
    lobby::LobbyOptions o;
    o.socialLogin = std::move(social);
    o.ads = std::move(ads);
    return o;
}

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefsDir = std::filesystem::temp_directory_path() /
                   ("tonk-lobby-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(prefsDir);
        engine::Preferences::instance().reset();
        engine::Preferences::instance().open(prefsDir);
        fakes.install();
        engine::Audio::setCurrent(&audio);
        engine::MainQueue::instance().clear();
        engine::Time::setTimeScale(1);
        scene = std::make_unique<engine::Scene>();
    }

    void TearDown() override {
        scene.reset();
        engine::MainQueue::instance().clear();
        engine::Audio::setCurrent(nullptr);
        engine::Time::setTimeScale(1);
        platform::Services::reset();
        engine::Preferences::instance().reset();
        std::filesystem::remove_all(prefsDir);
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
        gs = root.addChild<GS>("GS");
        gs->sendData = [this](const nlohmann::json& envelope) { sent.push_back(envelope); };
        gs->socketConnected = [this] { return connected; };
        gs->httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)>) {};
        auto options = lobbyOptionsFor(social, ads);
        options.interstitialUnitId = "interstitial-unit";
        options.rewardUnitId = "reward-unit";
        options.script = script;
        lobby::buildLobbyScreens(root, *gs, options);
        lobby::buildLobbyOverlay(root);
        scene->tick(0);
    }

    // Runs frames of 1/60 s of real time.
    void advance(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) scene->tick(1.0 / 60);
    }

    void push(const nlohmann::json& message) { gs->OnReceiveData(message); }

    // The scene's active node of that name (path segments allowed below the root).
    template <class T = engine::Node>
    std::shared_ptr<T> node(const std::string& name) const {
        return scene->root()->findDescendant<T>(name);
    }

    // A pointer press and release over the centre of the named button, as a player taps it.
    void tap(const std::shared_ptr<engine::Node>& target) {
        ASSERT_TRUE(target) << "nothing to tap";
        const engine::Vec2 world = target->localToWorld({0, 0});
        const engine::Vec2 screen = scene->camera().worldToScreen(world);
        scene->pointerDown(screen);
        scene->pointerUp(screen);
        scene->tick(1.0 / 60);
    }
    void tap(const std::string& buttonName, engine::Node* under = nullptr) {
        auto b = under ? under->findDescendant<engine::Button>(buttonName) : node<engine::Button>(buttonName);
        tap(b);
    }

    // Requests sent with that code, in order.
    std::vector<nlohmann::json> sentWith(const std::string& en) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : sent)
            if (e.value("en", "") == en) out.push_back(e["data"]);
        return out;
    }

    // Alert boxes alive in the scene.
    std::vector<std::shared_ptr<AlertUI>> alerts() const {
        std::vector<std::shared_ptr<AlertUI>> out;
        collect(scene->root(), out);
        return out;
    }

    std::filesystem::path prefsDir;
    platform::FakeServices fakes;
    engine::NullAudio audio;
    std::shared_ptr<platform::FakeSocialLogin> social = std::make_shared<platform::FakeSocialLogin>();
    std::shared_ptr<platform::FakeAds> ads = std::make_shared<platform::FakeAds>();
    std::unique_ptr<engine::Scene> scene;
    std::shared_ptr<GS> gs;
    std::vector<nlohmann::json> sent;
    bool connected = false;
    std::vector<std::string> script;  // steps of a LobbyScript, if any

private:
    static void collect(const engine::NodePtr& n, std::vector<std::shared_ptr<AlertUI>>& out) {
        if (auto a = std::dynamic_pointer_cast<AlertUI>(n); a && !a->isDestroyed()) out.push_back(a);
        for (const auto& c : n->children()) collect(c, out);
    }
};
