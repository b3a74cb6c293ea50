/*
 * Loads small settings files and checks what comes back. A JSON object gives its values and an
 * empty error, while each bad input gives an error text and an empty object. The fixture keeps the
 * files in a temporary folder of its own, removed after each test.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tonk_settings_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const std::string& content) {
        auto file = dir_ / "settings.json";
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // file before the path is returned. Truncating lets one test write several cases in turn.
        std::ofstream(file, std::ios::trunc) << content;
        return file;
    }
    fs::path dir_;
};

TEST_F(SettingsTest, TheShippedDefaultIsAnObject) {
    auto file = app::loadSettings(app::defaultSettingsPath());
    EXPECT_EQ(file.error, "");
    EXPECT_TRUE(file.values.is_object());
}

TEST_F(SettingsTest, ReadsAnObject) {
    auto file = app::loadSettings(write(R"({"isEncrypt": true, "serverURL": ["a", "b", "c"]})"));
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.values["isEncrypt"], true);
    EXPECT_EQ(file.values["serverURL"].size(), 3u);
}

TEST_F(SettingsTest, BadFilesAreReportedAndGiveNothing) {
    struct Case {
        std::string content;
        const char* mentions;
    };
    // The first two cases do not parse at all; the last two are valid JSON of the wrong kind and
    // need another message.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"a\": ", "not valid JSON"},
        {"[1, 2]", "JSON object"},
        {"42", "JSON object"},
    };
    for (const auto& c : cases) {
        auto file = app::loadSettings(write(c.content));
        EXPECT_NE(file.error.find(c.mentions), std::string::npos) << c.content << " -> " << file.error;
        EXPECT_TRUE(file.values.is_object());
        EXPECT_TRUE(file.values.empty());
    }
    auto missing = app::loadSettings(dir_ / "nope.json");
    EXPECT_NE(missing.error.find("cannot read"), std::string::npos);
}

}  // namespace
