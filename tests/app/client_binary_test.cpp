// tonk-client as a player or CI starts it: the command line, bad settings, headless runs and
// the gallery screenshot.
#include "engine/preferences.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the client with the test's environment, `extraEnv` ("NAME=value") set over it.
int run(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
    args.insert(args.begin(), TONK_CLIENT_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(env.begin(), env.begin() + long(extraEnv.size()),
                                          [&](const std::string& x) { return x.rfind(name + "=", 0) == 0; });
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Quiet children: their usage text and log lines would only clutter the test output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClientBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("tonk_client_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "bad.json") << "{ not json";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string prefs() const { return (dir_ / "prefs").string(); }
    fs::path dir_;
};

TEST_F(ClientBinary, CommandLineOutcomes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // A refused command line or settings file ends with 2. The headless case ends by itself after
    // 0.2 seconds, so it exits with 0 without being stopped from outside.
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--bogus"}, 2},
        {{"--after", "later"}, 2},
        {{"--settings", (dir_ / "missing.json").string()}, 2},
        {{"--settings", (dir_ / "bad.json").string()}, 2},
        {{"--headless", "--after", "0.2", "--prefs-dir", prefs()}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.args), c.exitCode) << c.args[0];
}

TEST_F(ClientBinary, GalleryScreenshotIsAFullCanvasPng) {
    auto shot = dir_ / "gallery.png";
    auto log = dir_ / "client.log";
    ASSERT_EQ(run({"--gallery", "--screenshot", shot.string(), "--after", "0.3", "--prefs-dir", prefs(), "--log-file",
                   log.string()}),
              0);
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 1280);
    EXPECT_EQ(image->h, 720);
    SDL_FreeSurface(image);
    EXPECT_FALSE(fs::exists(dir_ / "gallery.png.tmp"));
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("screenshot written"), std::string::npos);
}

TEST_F(ClientBinary, TheBotPlaysTheDemonstrationTable) {
    auto& stored = engine::Preferences::instance();
    stored.open(prefs());
    stored.setString("_un", "Ada");  // the player signed in before
    // The client is another process and sees only what is on disk, so the name must be saved
    // before it starts.
    ASSERT_TRUE(stored.save());
    stored.reset();
    auto log = dir_ / "demo.log";
    ASSERT_EQ(run({"--table-demo", "2", "--bot", "--headless", "--after", "28", "--prefs-dir", prefs(), "--log-file",
                   log.string()}),
              0);
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The gift choice, then a deal that lets the local player lay two spreads on its first turn.
    EXPECT_NE(all.find("bot: chooses"), std::string::npos);
    EXPECT_NE(all.find("bot: lays"), std::string::npos);
    EXPECT_NE(all.find("bot: discards"), std::string::npos);
    EXPECT_EQ(all.find("not on offer"), std::string::npos) << "every planned move was accepted";
    // Opened afresh after the reset, so the name read below comes from the file as the client left
    // it, not from this process's memory.
    stored.open(prefs());
    EXPECT_EQ(stored.getString("_un"), "Ada") << "the demonstration's made-up player is not stored as the player";
    stored.reset();
}

// An X server in memory (Xvfb) on a display it picks itself, stopped with the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients; nothing if it fails.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::optional<std::string> display_;
};

// A real window under X11, as a player's desktop opens it: drawn, written and closed with nothing
// of ours left allocated (the sanitizer build fails the run on a leak; what system libraries
// keep for the process is in tests/leak_suppressions.txt).
TEST_F(ClientBinary, AWindowUnderX11OpensDrawsAndClosesClean) {
    VirtualDisplay x;
    ASSERT_TRUE(x.display()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    const auto shot = dir_ / "x11.png";
    EXPECT_EQ(run({"--gallery", "--screenshot", shot.string(), "--after", "1.5", "--prefs-dir", prefs()},
                  // Whole stacks for what is allocated: the GL driver's frames are found by name only
                  // through them.
                  {"DISPLAY=" + *x.display(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=fast_unwind_on_malloc=0"}),
              0);
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
