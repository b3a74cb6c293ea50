// tonk-client as a player or CI starts it: the command line, bad settings, headless runs and
// the gallery screenshot.
#include "engine/preferences.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

int run(std::vector<std::string> args) {
    args.insert(args.begin(), TONK_CLIENT_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Quiet children: their usage text and log lines would only clutter the test output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClientBinary : public ::testing::Test {
protected:
    void SetUp() override {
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
    stored.open(prefs());
    EXPECT_EQ(stored.getString("_un"), "Ada") << "the demonstration's made-up player is not stored as the player";
    stored.reset();
}

}  // namespace
