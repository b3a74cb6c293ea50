/*
 * Checks that the logger passes each message to a callback and to a file, and that closing the
 * file leaves the callback running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/log.h"

namespace engine {
namespace {

TEST(Log, FileSinkAndCaptureHook) {
    auto file = std::filesystem::temp_directory_path() / ("tonk-log-" + std::to_string(::getpid()) + ".txt");
    // A leftover from an earlier process with the same id could spoil the exact text comparison
    // below.
    std::filesystem::remove(file);
    std::vector<std::pair<LogLevel, std::string>> seen;
    Log::setSink([&](LogLevel l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    ASSERT_TRUE(Log::setFile(file));
    Log::info("chips ", 250, " diamonds ", 3.5);
    Log::warning("low");
    Log::error("gone");
    ASSERT_TRUE(Log::setFile({}));
    Log::info("after close");
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    Log::setSink(nullptr);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::pair<LogLevel, std::string>{LogLevel::Info, "chips 250 diamonds 3.5"}));
    EXPECT_EQ(seen[1].first, LogLevel::Warning);
    EXPECT_EQ(seen[2].first, LogLevel::Error);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[info] chips 250 diamonds 3.5\n[warning] low\n[error] gone\n");
    std::filesystem::remove(file);
    EXPECT_FALSE(Log::setFile("/nonexistent-dir/x/log.txt"));
}

}  // namespace
}  // namespace engine
