/*
 * Builds the whole client around fakes and lets a test drive it by hand. The constructor resets
 * the process-wide state (main queue, time, input, preferences, services, audio) before it
 * assembles the scene on top of it, and the destructor takes the scene down before that state.
 * Scene time passes only through frame(), which advance() and drag() call. Because that state is
 * shared by the process, two of these objects must not be alive at once.
 */
#include "tests/support/headless_app.h"

#include "app/settings.h"
#include "engine/font_metrics.h"
#include "engine/main_queue.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "platform/ads_fake.h"
#include "platform/billing_fake.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <unistd.h>

namespace support {

namespace {

std::filesystem::path freshFolder() {
    // The process id keeps apart test programs running side by side; the counter keeps apart apps
    // built within one process.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("tonk_headless_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Process ids get reused, so a folder of the same name may remain from an earlier run with its
    // old preferences.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

nlohmann::json HeadlessApp::defaultSettings() {
    auto file = app::loadSettings(app::defaultSettingsPath());
    if (!file.error.empty()) throw std::runtime_error(file.error);
    return file.values;
}

HeadlessApp::Options HeadlessApp::directToScriptedServer() {
    Options o;
    o.settings["isDirect"] = true;
    // With the scripted server this address is only recorded, so nothing has to listen on it.
    o.settings["serverURL"] = {"ws://127.0.0.1:1/socket.io/?EIO=4&transport=websocket", "", ""};
    return o;
}

HeadlessApp::HeadlessApp() : HeadlessApp(Options{}) {}

HeadlessApp::HeadlessApp(Options options) : prefsDir_(freshFolder()) {
    // Callbacks left over from an earlier test would otherwise run inside this app.
    engine::MainQueue::instance().clear();
    engine::Time::reset();
    engine::Input::reset();
    engine::FontMetrics::setCurrent(nullptr);
    engine::Preferences::instance().reset();
    engine::Preferences::instance().open(prefsDir_);
    platform_.install();
    engine::Audio::setCurrent(&audio_);

    if (options.toastOverlay) toasts_ = std::make_shared<platform::ToastQueue>();
    if (toasts_) {
        // Copies the set that platform_.install() put in place and swaps just the toast, so the
        // other fakes stay. This has to follow that install.
        auto services = platform::Services::current();
        services.toast = toasts_;
        platform::Services::install(services);
    }

    scene_ = std::make_unique<engine::Scene>();
    app::SceneOptions sceneOptions;
    sceneOptions.settings = std::move(options.settings);
    sceneOptions.gallery = options.gallery;
    sceneOptions.toasts = toasts_;
    sceneOptions.socialLogin = std::move(options.socialLogin);
    // Never the desktop's local store: it keeps its key and purchases in the user's data folder.
    sceneOptions.billing = options.billing ? std::move(options.billing) : std::make_shared<platform::FakeBilling>();
    sceneOptions.ads = options.ads ? std::move(options.ads) : std::make_shared<platform::FakeAds>();
    if (options.realNetwork) {
        sceneOptions.makeSocket = [](const transport::SocketOptions& socket) {
            return transport::makeSocketClient(engine::MainQueue::instance().poster(), socket);
        };
    } else {
        // The lambda keeps a pointer to this app, which is why the class cannot be copied. server_
        // is declared before scene_, so it outlives the scene that calls it.
        sceneOptions.makeSocket = [this](const transport::SocketOptions&) { return server_.makeSocket(); };
        sceneOptions.httpGet = web_.getter();
        // Looked up in sceneOptions because the settings were moved out of options above. Without
        // this route the probe would be refused and the client would believe it is offline.
        if (auto probe = sceneOptions.settings.find("_internetCheckUrl");
            probe != sceneOptions.settings.end() && probe->is_string()) {
            web_.serve(probe->get<std::string>(), 200, "ok");
        }
    }
    parts_ = app::assembleScene(*scene_, sceneOptions);
}

HeadlessApp::~HeadlessApp() {
    // The parts and the scene go first, while the audio, preferences and services are still
    // installed. Clearing the queue afterwards also discards callbacks posted during their
    // teardown.
    parts_ = {};
    scene_.reset();
    engine::MainQueue::instance().clear();
    engine::Audio::setCurrent(nullptr);
    engine::Preferences::instance().reset();
    platform::Services::reset();
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(prefsDir_, ec);
}

void HeadlessApp::frame() {
    scene_->tick(kFrameSeconds);
    scene_->render(renderer_);
    ++frames_;
}

void HeadlessApp::advance(double seconds) {
    // Rounded to whole frames; the small tolerance keeps 0.5 s at exactly 30 frames.
    long long count = std::max(0LL, (long long)std::ceil(seconds / kFrameSeconds - 1e-6));
    for (long long i = 0; i < count; ++i) frame();
}

void HeadlessApp::tap(engine::Vec2 screen) {
    scene_->pointerDown(screen);
    scene_->pointerUp(screen);
}

bool HeadlessApp::tap(std::string_view nameOrPath) {
    auto node = find(nameOrPath);
    if (!node || !isVisible(nameOrPath)) return false;
    tap(screenCentre(*node));
    return true;
}

void HeadlessApp::drag(engine::Vec2 from, engine::Vec2 to, int steps, int pointerId) {
    steps = std::max(1, steps);
    scene_->pointerDown(from, pointerId);
    // Starts at 1 because the press already happened at from. With 8 steps the moves land at 1/8,
    // 2/8 and so on up to exactly to, each followed by a frame so the scene can react before the
    // next.
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        scene_->pointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, pointerId);
        frame();
    }
    scene_->pointerUp(to, pointerId);
}

void HeadlessApp::paste(std::string_view utf8) {
    platform_.clipboard->contents = std::string(utf8);
    scene_->paste(utf8);
}

engine::NodePtr HeadlessApp::find(std::string_view nameOrPath) const {
    const auto& root = scene_->root();
    // The path from the root wins, so a direct child is found ahead of a deeper node with the same
    // name.
    if (auto byPath = root->find(nameOrPath)) return byPath;
    return root->findDescendant(nameOrPath);
}

bool HeadlessApp::isVisible(std::string_view nameOrPath) const {
    auto node = find(nameOrPath);
    return node && node->activeInHierarchy() && node->worldAlpha() > 0.001f;
}

engine::Vec2 HeadlessApp::screenCentre(const engine::Node& node) const {
    engine::Rect r = node.localRect();
    engine::Vec2 world = node.localToWorld({r.x + r.w / 2, r.y + r.h / 2});
    return scene_->camera().worldToScreen(world);
}

}  // namespace support
