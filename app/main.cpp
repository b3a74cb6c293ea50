// tonk-client: the desktop game client. Parses the command line, installs the desktop services,
// builds the scene and hands it to the frame loop (the desktop's own, or the browser's).
#include "app/command_line.h"
#include "app/scene_assembly.h"
#include "app/settings.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/null_renderer.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_window.h"
#include "net/dispatcher.h"
#include "platform/services.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;
// A frame longer than this (a debugger stop, a suspended laptop, a starved process) moves game
// time by this much only; real time follows the clock.
constexpr double kLongestFrame = 0.25;

// Written by the signal handler and read by the stop callback given to runFrames, so it has to be
// atomic.
std::atomic<bool> stopRequested{false};

// Only sets the flag, because a signal can interrupt the program at any point. Saving and teardown
// wait until runFrames has returned to main.
void onStopSignal(int) { stopRequested = true; }

// Every notice also goes to the log, so a headless run or a bug report shows what the player saw.
class LoggedToast : public platform::Toast {
public:
    // `shown` must not be null: show() calls it without a check.
    explicit LoggedToast(std::shared_ptr<platform::Toast> shown) : shown_(std::move(shown)) {}
    void show(const std::string& text, int durationCode) override {
        engine::Log::info("toast: ", text);
        shown_->show(text, durationCode);
    }

private:
    std::shared_ptr<platform::Toast> shown_;
};

// Makes one complete set of desktop services. main replaces screenSleep with an instance it keeps,
// so that it can still call apply() on it once the window exists.
platform::Services desktopServices(const std::shared_ptr<platform::ToastQueue>& toasts,
                                   const std::filesystem::path& prefsDir, bool localPlay) {
    platform::Services s;
    s.toast = std::make_shared<LoggedToast>(toasts);
    s.browser = std::make_shared<platform::DesktopBrowser>();
    s.clipboard = std::make_shared<platform::DesktopClipboard>();
    s.device = std::make_shared<platform::DesktopDeviceInfo>(prefsDir);
    s.reachability = std::make_shared<platform::DesktopReachability>(localPlay);
    s.vibration = std::make_shared<platform::DesktopVibration>();
    s.screenSleep = std::make_shared<platform::DesktopScreenSleep>();
    return s;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (cl.help) {
        std::cout << app::kUsage;
        return 0;
    }
    // Exit codes: 2 for a bad command line, log file or settings, 1 when the window cannot open or
    // the screenshot fails, 0 otherwise.
    if (!cl.error.empty()) {
        std::cerr << "tonk-client: " << cl.error << "\n" << app::kUsage;
        return 2;
    }
    // Done before the settings are read, so that an error in them also reaches the log file.
    if (!cl.logFile.empty() && !engine::Log::setFile(cl.logFile)) {
        std::cerr << "tonk-client: cannot write the log file " << cl.logFile << "\n";
        return 2;
    }

    auto settingsPath = cl.settingsFile.empty() ? app::defaultSettingsPath() : cl.settingsFile;
    app::SettingsFile settings = app::loadSettings(settingsPath);
    if (!settings.error.empty()) {
        engine::Log::error(settings.error);
        std::cerr << "tonk-client: " << settings.error << "\n";
        return 2;
    }

    // The demonstration table is exempt because its scripted server sends a profile without being
    // given one.
    if (cl.bot && cl.tableDemo == 0 && !settings.values.contains("socialLoginProfile")) {
        std::cerr << "tonk-client: --bot signs in with the settings' \"socialLoginProfile\"; the settings have none\n";
        return 2;
    }

    // This stays the base folder: only the preferences move to the subfolder for the
    // demonstration, while the device service below still gets the base.
    auto prefsDir = cl.prefsDir.empty() ? engine::Preferences::defaultFolder() : cl.prefsDir;
    // The demonstration table signs in a made-up player ("You"): it keeps preferences of its own,
    // so that the next real sign-in does not send that name for the player's.
    engine::Preferences::instance().open(cl.tableDemo ? prefsDir / "table-demo" : prefsDir);

    // Shared by two sides: the toast service puts notices in, and the scene's toast overlay
    // receives the same queue through the options.
    auto toasts = std::make_shared<platform::ToastQueue>();
    auto desktopScreen = std::make_shared<platform::DesktopScreenSleep>();
    platform::Services services = desktopServices(toasts, prefsDir, settings.values.value("localPlay", true));
    services.screenSleep = desktopScreen;
    platform::Services::install(services);

    std::unique_ptr<engine::sdl::SdlWindow> window;
    std::unique_ptr<engine::sdl::SdlAudio> audio;
    engine::NullRenderer nullRenderer;
    if (!cl.headless) {
        std::string error;
        window = engine::sdl::SdlWindow::open("Tonk Table", 1280, 720, error);
        if (!window) {
            std::cerr << "tonk-client: cannot open the window: " << error << " (try --headless)\n";
            return 1;
        }
        // Looks the clipboard service up at each paste rather than keeping a pointer to the one
        // installed now.
        window->pasteSource = [] { return platform::Services::current().clipboard->text(); };
        window->wakeOn(engine::MainQueue::instance());
        desktopScreen->apply();
        audio = std::make_unique<engine::sdl::SdlAudio>();
        // Sound is optional: a failure here is logged and the run goes on with the same audio
        // object installed.
        if (!audio->ready()) engine::Log::warning("starting silent: ", audio->error());
        // Must come before assembleScene, which installs the generated sounds into the current
        // audio.
        engine::Audio::setCurrent(audio.get());
        engine::FontMetrics::setCurrent(&window->renderer());
    }
    engine::Renderer& renderer = window ? static_cast<engine::Renderer&>(window->renderer()) : nullRenderer;

    // Set after the window has been opened, so these replace any handlers installed while opening
    // it.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    int exitCode = 0;
    {
        // The inner block destroys the scene before the renderer, audio and services it uses are
        // taken down below.
        engine::Scene scene;
        app::SceneOptions options;
        options.settings = settings.values;
        options.gallery = cl.gallery;
        options.tableDemoSeats = cl.tableDemo;
        options.tableDemoCrowded = cl.tableDemoCrowded;
        options.toasts = toasts;
        options.makeSocket = [](const transport::SocketOptions& socket) {
            return transport::makeSocketClient(engine::MainQueue::instance().poster(), socket);
        };
        if (cl.bot) {
            BotPlayer::Options bot;
            bot.games = cl.games;
            // Without a value from the command line, BotPlayer's own default thinking time stays.
            if (cl.botThink) bot.thinkSeconds = static_cast<float>(*cl.botThink);
            // std::endl flushes each line, so a program reading the output through a pipe gets it
            // at once.
            bot.print = [](const std::string& line) { std::cout << line << std::endl; };
            options.bot = bot;
        }
        const app::SceneParts parts = app::assembleScene(scene, options);
        // The icon can be looked up only now, since assembleScene registers the generated
        // pictures.
        if (window) {
            if (auto icon = engine::Resources::sprite("Economy/", "chip")) window->setIcon(*icon->bitmap);
        }

        // The screenshot's (or the end's) clock starts with the run, or with the event named.
        std::optional<Clock::time_point> start;
        // With an event named, `start` stays empty until that event arrives, and the timed stop
        // below cannot happen before then. With a limit of 5 and the event at second 12, the run
        // ends on the first frame at or after second 17.
        if (cl.afterEvent.empty()) start = Clock::now();
        else if (Dispatcher::Inst)
            Dispatcher::Inst->subscribe(
                cl.afterEvent, *scene.root(),
                [&start](const Reply&) {
                    // The event may come again; only its first arrival starts the clock.
                    if (!start) start = Clock::now();
                },
                Dispatcher::Replies::All);
        // Returns whether to go on. The bot's end is tested before the time limit, so a bot that
        // finishes first ends the run without a screenshot. The limit uses real time, unaffected
        // by the cap on game time.
        auto frame = [&](double delta) {
            scene.tick(delta, kLongestFrame);
            scene.render(renderer);
            if (parts.bot && parts.bot->finished()) return false;
            if (cl.after && start && secondsSince(*start) >= *cl.after) {
                if (!cl.screenshot.empty()) {
                    // Taken after render(), so the picture holds the frame just drawn. A failure
                    // still ends the run, but changes the exit code to 1.
                    std::string error = window->renderer().saveScreenshot(cl.screenshot);
                    if (!error.empty()) {
                        std::cerr << "tonk-client: screenshot failed: " << error << "\n";
                        exitCode = 1;
                    } else {
                        engine::Log::info("screenshot written to ", cl.screenshot.string());
                    }
                }
                return false;
            }
            return true;
        };
        engine::sdl::runFrames(window.get(), scene, frame, [] { return stopRequested.load(); });
        // The handler refers to the local `start`, so it is removed before that variable goes out
        // of scope.
        if (Dispatcher::Inst && !cl.afterEvent.empty()) Dispatcher::Inst->unsubscribe(cl.afterEvent, *scene.root());
        // The scene quits first and the queue is emptied second, so callbacks posted while
        // quitting are dropped too, before the objects they may refer to are destroyed.
        scene.quit();
        engine::MainQueue::instance().clear();
    }
    // Saved after the scene has quit, so that preferences changed on the way out are kept.
    engine::Preferences::instance().save();
    // The global pointers are cleared before the window and audio they point to are destroyed; SDL
    // itself is shut down last.
    engine::FontMetrics::setCurrent(nullptr);
    engine::Audio::setCurrent(nullptr);
    audio.reset();
    window.reset();
    platform::Services::reset();
    SDL_Quit();
    return exitCode;
}
