#pragma once
// The whole client, headless, on a virtual clock: the same scene tonk-client builds, fake
// platform services, a recording renderer and audio, a scripted server and a scripted web for
// plain GETs (the internet probe address of the settings is served, so the client is online),
// and the hands of a player (taps, drags, keys, typing). Nothing reaches the real network
// unless the options ask for it. Time only moves when the test says so:
//
//   support::HeadlessApp app;
//   app.server().respond("SDC", deal);
//   app.advance(4);
//   EXPECT_EQ(app.find<engine::Node>("Play/Hand")->childCount(), 14u);
#include "app/scene_assembly.h"
#include "engine/audio.h"
#include "engine/null_renderer.h"
#include "engine/scene.h"
#include "platform/fakes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/scripted_web.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace support {

class HeadlessApp {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    struct Options {
        // The deployment settings; by default the shipped app/settings.default.json.
        nlohmann::json settings = defaultSettings();
        bool gallery = false;
        // Draw the desktop toast overlay too (the fake toast then sees nothing).
        bool toastOverlay = false;
        // The social network; null gives the desktop stand-in with its sign-in panel.
        std::shared_ptr<platform::SocialLogin> socialLogin;
        // The real socket and HTTP GET instead of the scripted server and web, for a client
        // against a tonk-server on loopback (the settings then name its addresses).
        bool realNetwork = false;
        // Billing and ads; null gives fakes that answer nothing.
        std::shared_ptr<platform::Billing> billing;
        std::shared_ptr<platform::Ads> ads;
    };

    HeadlessApp();
    explicit HeadlessApp(Options options);
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    static nlohmann::json defaultSettings();
    // The default settings with the socket address given directly (no configuration document):
    // the client connects at once to the scripted server.
    static Options directToScriptedServer();

    // ---- time: whole frames of 1/60 s; a fraction of a frame rounds up to a frame
    void advance(double seconds);
    void frame();
    long long frames() const { return frames_; }

    // ---- the player's hands (canvas pixels, y down, 1280x720)
    void tap(engine::Vec2 screen);
    // Taps the centre of the node found by name or path; false when it is not there or hidden.
    bool tap(std::string_view nameOrPath);
    // pointerId 0 is the mouse, from 1 a finger (engine::PointerEvent).
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 8, int pointerId = 0);
    void pointerDown(engine::Vec2 screen, int pointerId = 0) { scene_->pointerDown(screen, pointerId); }
    void pointerMove(engine::Vec2 screen, int pointerId = 0) { scene_->pointerMove(screen, pointerId); }
    void pointerUp(engine::Vec2 screen, int pointerId = 0) { scene_->pointerUp(screen, pointerId); }
    void key(engine::Key key) { scene_->keyDown(key); }
    void back() { scene_->backKey(); }
    void type(std::string_view utf8) { scene_->textInput(utf8); }
    // Puts the text on the fake clipboard and pastes it, as Ctrl+V does on the desktop.
    void paste(std::string_view utf8);

    // ---- looking around
    // By path below the root ("Gallery/DemoButton"), else by name anywhere (first in depth order).
    engine::NodePtr find(std::string_view nameOrPath) const;
    template <class T>
    std::shared_ptr<T> find(std::string_view nameOrPath) const {
        return std::dynamic_pointer_cast<T>(find(nameOrPath));
    }
    // Active in the hierarchy and with a visible alpha.
    bool isVisible(std::string_view nameOrPath) const;
    // The centre of a node on screen.
    engine::Vec2 screenCentre(const engine::Node& node) const;
    // What the last frame drew for a node (text of its runs).
    std::string drawnText(std::string_view name) const { return renderer_.textOf(name); }

    // ---- the world around the client
    engine::Scene& scene() { return *scene_; }
    ScriptedServer& server() { return server_; }
    ScriptedWeb& web() { return web_; }
    platform::FakeServices& platform() { return platform_; }
    engine::NullAudio& audio() { return audio_; }
    engine::NullRenderer& renderer() { return renderer_; }
    const app::SceneParts& parts() const { return parts_; }
    std::shared_ptr<platform::ToastQueue> toastQueue() const { return toasts_; }
    // A fresh, empty folder for this app's preferences, removed at the end.
    const std::filesystem::path& prefsDir() const { return prefsDir_; }

private:
    ScriptedServer server_;
    ScriptedWeb web_;
    platform::FakeServices platform_;
    engine::NullAudio audio_;
    engine::NullRenderer renderer_{true};
    std::shared_ptr<platform::ToastQueue> toasts_;
    std::filesystem::path prefsDir_;
    std::unique_ptr<engine::Scene> scene_;
    app::SceneParts parts_;
    long long frames_ = 0;
};

}  // namespace support
