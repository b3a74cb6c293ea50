#pragma once
// A headless world for screen tests: a scene on a virtual clock, fake platform services and
// audio, preferences in a fresh folder, every request GS sends captured, and a tap that presses a
// node as a player's finger would. GS is put in by the fixture built on it (`addGS`), when its
// tests need it there.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

class HeadlessWorld : public ::testing::Test {
protected:
    // `folderPrefix` names the test's preference folder, so the suites' folders never meet.
    explicit HeadlessWorld(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    void SetUp() override {
        prefsDir =
            std::filesystem::temp_directory_path() / (folderPrefix_ + std::to_string(::getpid()) + "-" +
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
    }

    // GS under the root, its requests captured in `sent`, no HTTP, connected as `connected` says.
    void addGS(std::function<bool()> connected) {
        gs = scene->root()->addChild<GS>("GS");
        gs->wiring.sendData = [this](const nlohmann::json& envelope) { sent.push_back(envelope); };
        gs->wiring.socketConnected = std::move(connected);
        gs->wiring.httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)>) {};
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

    // The scene's active node of that name (path segments allowed below the root).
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

private:
    std::string folderPrefix_;
};

}  // namespace support
