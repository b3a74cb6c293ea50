#pragma once
// A small headless world for testing one screen alone: a scene on a virtual clock with GS in it,
// fake platform services and audio, preferences in a fresh folder, every request GS sends
// captured, and a tap that presses a node as a player's finger would.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/main_queue.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/fakes.h"
#include "state/gs.h"

namespace support {

class ScreenWorld : public ::testing::Test {
protected:
    void SetUp() override {
        prefsDir = std::filesystem::temp_directory_path() /
                   ("tonk-screen-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(prefsDir);
        engine::Preferences::instance().reset();
        engine::Preferences::instance().open(prefsDir);
        fakes.install();
        engine::Audio::setCurrent(&audio);
        engine::MainQueue::instance().clear();
        engine::Time::setTimeScale(1);
        scene = std::make_unique<engine::Scene>();
        gs = scene->root()->addChild<GS>("GS");
        gs->cacheFolder = prefsDir / "cache";
        gs->sendData = [this](const nlohmann::json& envelope) { sent.push_back(envelope); };
        gs->socketConnected = [] { return true; };
        gs->httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)>) {};
        scene->tick(0);
    }

    void TearDown() override {
        scene.reset();
        engine::MainQueue::instance().clear();
        engine::Audio::setCurrent(nullptr);
        engine::Time::setTimeScale(1);
        platform::Services::reset();
        engine::Preferences::instance().reset();
        std::filesystem::remove_all(prefsDir);
    }

    // Whole frames of 1/60 s.
    void advance(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) scene->tick(1.0 / 60);
    }

    // A press and release over the node's centre, then one frame.
    void tap(const std::shared_ptr<engine::Node>& target) {
        ASSERT_TRUE(target) << "nothing to tap";
        const engine::Vec2 screen = scene->camera().worldToScreen(target->localToWorld({0, 0}));
        scene->pointerDown(screen);
        scene->pointerUp(screen);
        scene->tick(1.0 / 60);
    }

    template <class T = engine::Node>
    std::shared_ptr<T> node(const std::string& name) const {
        return scene->root()->findDescendant<T>(name);
    }

    // Payloads of the requests sent with that code, in order.
    std::vector<nlohmann::json> sentWith(const std::string& en) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : sent)
            if (e.value("en", "") == en) out.push_back(e["data"]);
        return out;
    }

    std::filesystem::path prefsDir;
    platform::FakeServices fakes;
    engine::NullAudio audio;
    std::unique_ptr<engine::Scene> scene;
    std::shared_ptr<GS> gs;
    std::vector<nlohmann::json> sent;
};

}  // namespace support
