#include "server/log_limiter.h"

#include <gtest/gtest.h>

#include <vector>

namespace server {
namespace {

using std::chrono::milliseconds;

TEST(LogLimiter, CutsLongTextAndSaysSo) {
    struct Case {
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short", 8, "short"},
        {"exactly8", 8, "exactly8"},
        {"nine char", 8, "nine cha…(cut, 9 bytes)"},
        // "é" is two bytes: the cut backs up rather than split it.
        {"abcdefg\xC3\xA9xyz", 8, "abcdefg…(cut, 12 bytes)"},
        {std::string(100000, 'x'), LogLimiter::kClipLength, std::string(64, 'x') + "…(cut, 100000 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogLimiter::clip(c.text, c.limit), c.expected) << c.text.substr(0, 20);
}

TEST(LogLimiter, EachSourceGetsItsLinesASecondAndTheRestAreCounted) {
    std::vector<std::string> written;
    const LogLimiter::Sink sink = [&](const std::string& line) { written.push_back(line); };
    LogLimiter limiter(2);
    const auto start = LogLimiter::Clock::now();
    for (int i = 0; i < 50; ++i) limiter.log("flood", "flood " + std::to_string(i), sink, start + milliseconds(i));
    limiter.log("calm", "calm 0", sink, start + milliseconds(60));
    EXPECT_EQ(written, (std::vector<std::string>{"flood 0", "flood 1", "calm 0"}))
        << "one noisy source must not silence another";

    // The next second: the count of what was held back comes first, then lines flow again.
    written.clear();
    limiter.log("flood", "flood again", sink, start + milliseconds(1100));
    EXPECT_EQ(written, (std::vector<std::string>{"flood: … 48 more lines suppressed", "flood again"}));

    // A source that went quiet with nothing held back leaves no line behind.
    written.clear();
    limiter.log("other", "other 0", sink, start + milliseconds(2500));
    EXPECT_EQ(written, (std::vector<std::string>{"other 0"}));
}

TEST(LogLimiter, ManySourcesFloodingForSecondsWriteTwoLinesEachASecond) {
    size_t lines = 0;
    const LogLimiter::Sink sink = [&](const std::string&) { ++lines; };
    LogLimiter limiter(1);
    const auto start = LogLimiter::Clock::now();
    for (int second = 0; second < 3; ++second)
        for (int source = 0; source < 100; ++source)
            for (int repeat = 0; repeat < 50; ++repeat)
                limiter.log("s" + std::to_string(source), "line", sink,
                            start + std::chrono::seconds(second) + milliseconds(source));
    // Every source: its one line each second, and from the second second on the count of the
    // 49 it held back the second before.
    EXPECT_EQ(lines, 100u * (1 + 2 + 2));
}

}  // namespace
}  // namespace server
