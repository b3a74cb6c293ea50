/*
 * Checks how Config takes its values from a server document in Config::fromDocument, how
 * updateMMConfig later changes the maintenance dates and message, and how parseDateTime reads date
 * texts. document() wraps a config object in the outer host, port and proto keys, and parsed()
 * turns a document into a Config and records a failure if it is refused. The tables concentrate on
 * absent keys, values of an unexpected JSON type and dates at the far ends of the range. The last
 * test changes the process-wide TZ variable and has to put it back.
 */
#include "state/config.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono;

namespace {

// The port goes in as a JSON number while FullDocument expects the text "47600", so numbers must
// also be readable into string fields.
json document(json config) {
    return json{{"host", "127.0.0.1"}, {"port", 47600}, {"proto", "http"}, {"config", config}};
}

// A refused document yields a default Config, so the caller's checks still run. It uses EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Config parsed(const json& doc) {
    std::string error;
    auto c = Config::fromDocument(doc, error);
    EXPECT_TRUE(c.has_value()) << error;
    return c.value_or(Config{});
}

// These are the values before a document has been read. They differ from what a document with
// absent keys gives: STT is 0 here but 10 there, and RST is 0 here but 4 there.
TEST(Config, StartDefault) {
    Config c;
    EXPECT_EQ(c.CTimer, 15);
    EXPECT_EQ(c.diamondRate, 100);
    EXPECT_EQ(c.STT, 0);
    EXPECT_EQ(c.RST, 0);
    EXPECT_EQ(c.host, "");
    EXPECT_FALSE(c.MMSFLAG);
}

TEST(Config, FullDocument) {
    // Strings and numbers are mixed on purpose: diamondRate "50" and AV "1.5" arrive as text, STT
    // 20 and IV 2 as numbers, and both kinds must end up in numeric fields.
    Config c = parsed(document({{"mobileNumber", "+15550100"},
                                {"cryptoId", "abc"},
                                {"STT", 20},
                                {"diamondRate", "50"},
                                {"RST", 8},
                                {"NRT", 6},
                                {"AV", "1.5"},
                                {"IV", 2},
                                {"MMSFLAG", true},
                                {"MMSD", "2030-01-02T03:04:05Z"},
                                {"MMED", "2030-01-02T05:04:05Z"},
                                {"MMMSG", "Back soon"}}));
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, "47600");
    EXPECT_EQ(c.proto, "http");
    EXPECT_EQ(c.mobileNumber, "+15550100");
    EXPECT_EQ(c.CryptoId, "abc");
    EXPECT_EQ(c.STT, 20);
    EXPECT_EQ(c.diamondRate, 50);
    // RST is kept as one less than the value sent, so 8 becomes 7.
    EXPECT_EQ(c.RST, 7);
    EXPECT_EQ(c.NRT, 6);
    // CTimer is not among the keys sent above, so it keeps its starting value.
    EXPECT_EQ(c.CTimer, 15);
    EXPECT_FLOAT_EQ(c.AV, 1.5f);
    EXPECT_FLOAT_EQ(c.IV, 2.0f);
    EXPECT_TRUE(c.MMSFLAG);
    EXPECT_EQ(c.MMED - c.MMSD, hours{2});
    EXPECT_EQ(c.MMSD, DateTime{sys_days{year{2030} / 1 / 2} + hours{3} + minutes{4} + seconds{5}});
    EXPECT_EQ(c.MMMSG, "Back soon");
}

// The spacing the server enforces between two video rewards, as its configuration document
// sends it (a number, possibly fractional); a document without one keeps the server's default.
TEST(Config, VideoRewardSpacingFollowsTheServer) {
    struct Case {
        json value;  // null: absent
        double spacing;
    };
    // Numeric text is accepted, a negative spacing is raised to 0, and text or an array that holds
    // no number falls back to 30.
    const Case cases[] = {
        {json(), 30}, {45, 45}, {2.5, 2.5}, {"12", 12}, {-4, 0}, {"soon", 30}, {json::array(), 30},
    };
    for (const Case& c : cases) {
        // AV and IV are in each row because a document lacking either one is refused, whatever
        // else it holds.
        json cfg{{"AV", 1}, {"IV", 1}};
        if (!c.value.is_null()) cfg["videoRewardSpacingSeconds"] = c.value;
        EXPECT_DOUBLE_EQ(parsed(document(cfg)).videoRewardSpacingSeconds, c.spacing) << c.value.dump();
    }
}

TEST(Config, AbsentKeysTakeDefaults) {
    // An absent MMSD takes the current time, so the test can only bracket it. The second of slack
    // on each side keeps the strict comparisons true even if the date is stored more coarsely than
    // the clock.
    const auto before = system_clock::now() - seconds{1};
    Config c = parsed(json{{"config", {{"AV", 1}, {"IV", 1}}}});
    const auto after = system_clock::now() + seconds{1};
    EXPECT_EQ(c.host, "");
    EXPECT_EQ(c.port, "");
    EXPECT_EQ(c.proto, "http");
    EXPECT_EQ(c.STT, 10);
    EXPECT_EQ(c.diamondRate, 100);
    EXPECT_EQ(c.RST, 4);
    EXPECT_EQ(c.NRT, 5);
    EXPECT_FALSE(c.MMSFLAG);
    EXPECT_EQ(c.MMMSG, "The game is under maintenance.");
    EXPECT_GT(c.MMSD, before);
    EXPECT_LT(c.MMSD, after);
}

TEST(Config, RstIsStoredMinusOne) {
    EXPECT_EQ(parsed(document({{"AV", 1}, {"IV", 1}, {"RST", 5}})).RST, 4);
    EXPECT_EQ(parsed(document({{"AV", 1}, {"IV", 1}, {"RST", 1}})).RST, 0);
    // The lowest int has nothing below it: it stays, rather than overflowing.
    EXPECT_EQ(parsed(document({{"AV", 1}, {"IV", 1}, {"RST", "-2147483648"}})).RST, std::numeric_limits<int>::min());
    // -2147483647 is the smallest value that can still be lowered by one; the result is exactly
    // the lowest int.
    EXPECT_EQ(parsed(document({{"AV", 1}, {"IV", 1}, {"RST", -2147483647}})).RST, std::numeric_limits<int>::min());
}

// The text "true" and the number 1 both leave the flag off; neither is converted to a boolean.
TEST(Config, MaintenanceFlagOnlyFromLiteralTrue) {
    EXPECT_FALSE(parsed(document({{"AV", 1}, {"IV", 1}, {"MMSFLAG", "true"}})).MMSFLAG);
    EXPECT_FALSE(parsed(document({{"AV", 1}, {"IV", 1}, {"MMSFLAG", 1}})).MMSFLAG);
}

TEST(Config, RejectedDocuments) {
    // AV and IV must both be present and numeric, so "x" and true are refused. The last three rows
    // have no config object at all: one lacks the key, one is an array and one is bare text.
    const json cases[] = {
        document({{"IV", 1}}),
        document({{"AV", 1}}),
        document({{"AV", "x"}, {"IV", 1}}),
        document({{"AV", 1}, {"IV", true}}),
        json{{"host", "h"}, {"port", "1"}},
        json::array({1, 2}),
        json("text"),
    };
    for (const auto& doc : cases) {
        std::string error;
        EXPECT_FALSE(Config::fromDocument(doc, error).has_value()) << doc.dump();
        // A refusal has to come with a reason, since parsed() prints that text when a test fails.
        EXPECT_FALSE(error.empty()) << doc.dump();
    }
}

TEST(Config, UpdateMaintenance) {
    Config c;
    c.MMSFLAG = true;
    // The date text contains its own quote characters inside the JSON string; they have to be
    // dropped before the date can be read.
    c.updateMMConfig(json{{"MMSD", "\"2031-05-06T07:08:09Z\""}, {"MMMSG", "Upgrade"}});
    EXPECT_EQ(c.MMSD, DateTime{sys_days{year{2031} / 5 / 6} + hours{7} + minutes{8} + seconds{9}});
    EXPECT_EQ(c.MMMSG, "Upgrade");
    EXPECT_TRUE(c.MMSFLAG);  // the flag is not part of a maintenance change
}

TEST(Config, UnreadableDateIsMinimum) {
    Config c;
    // updateMMConfig does not refuse a bad date: the word and the bare number both become the
    // minimum date.
    c.updateMMConfig(json{{"MMSD", "soon"}, {"MMED", 12}});
    EXPECT_EQ(c.MMSD, Config::minDateTime());
    EXPECT_EQ(c.MMED, Config::minDateTime());
}

// Start and end of the window counted from now, for near dates and for the farthest a document
// can give: the clock's nanoseconds reach only about 292 years either way.
TEST(Config, SecondsToTheWindowsStartAndEnd) {
    // The same instant is passed to both calls and used for the expected values, so time passing
    // during the test cannot shift the results.
    const auto now = system_clock::now();
    const double nowSeconds = duration<double>(now.time_since_epoch()).count();
    const double yearOne = -62135596800.0;  // 0001-01-01T00:00:00Z, what an unreadable date gives
    const double lastDay = 253402214400.0;  // 9999-12-31T00:00:00Z
    struct Case {
        double start, end;  // seconds since the epoch
    };
    // The first window starts in 90 s and lasts 7200 s. The others lie too far away for a
    // nanosecond count: 64 bits hold about 9.2e9 seconds, while year one is about 6.2e10 seconds
    // before 1970.
    for (const Case& w : {Case{nowSeconds + 90, nowSeconds + 7290}, Case{yearOne, yearOne}, Case{lastDay, lastDay},
                          Case{yearOne, lastDay}}) {
        Config c;
        c.MMSD = DateTime{milliseconds{static_cast<int64_t>(w.start * 1000)}};
        c.MMED = DateTime{milliseconds{static_cast<int64_t>(w.end * 1000)}};
        EXPECT_NEAR(c.secondsUntilMaintenance(now), w.start - nowSeconds, 0.01) << w.start;
        EXPECT_NEAR(c.secondsUntilMaintenanceEnds(now), w.end - nowSeconds, 0.01) << w.end;
    }
    EXPECT_EQ(Config::minDateTime(), DateTime{seconds{static_cast<int64_t>(yearOne)}});
}

struct DateCase {
    const char* text;
    bool ok;
    int64_t utcSeconds;  // when ok, for texts with an explicit zone
};

TEST(Config, DateTimeFormatsWithZone) {
    const int64_t base = 1893553445;  // 2030-01-02T03:04:05Z
    // The offset rows name the same instant as base: 05:04:05 at +02:00 and 01:04:05 at -0200 are
    // both 03:04:05 UTC, with or without a colon in the offset. February 30, hour 25 and the zone
    // letter Q are refused rather than rolled over or ignored.
    const DateCase cases[] = {
        {"2030-01-02T03:04:05Z", true, base},
        {"2030-01-02T03:04:05.250Z", true, base},
        {"2030-01-02T05:04:05+02:00", true, base},
        {"2030-01-02T01:04:05-0200", true, base},
        {"2030-02-30T00:00:00Z", false, 0},
        {"2030-01-02T25:00:00Z", false, 0},
        {"2030-01-02T03:04:05Q", false, 0},
        {"", false, 0},
        {"tomorrow", false, 0},
        {"12/32/2030", false, 0},
    };
    for (const auto& c : cases) {
        auto t = Config::parseDateTime(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        if (t && c.ok) {
            // Rounding down to whole seconds lets the row with .250 match base.
            EXPECT_EQ(floor<seconds>(*t).time_since_epoch().count(), c.utcSeconds) << c.text;
        }
    }
}

TEST(Config, DateTimeLocalForms) {
    // Without a zone the text is the device's local time; pin the zone for a stable answer.
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read TZ again; changing the variable alone need not affect local time
    // conversion.
    tzset();
    const int64_t base = 1893553445;
    // Slash dates put the month first. PM moves 3:04:05 on by 12 hours, a date alone means
    // midnight, which is 11045 s before base, and hour 13 together with PM is refused.
    const DateCase cases[] = {
        {"2030-01-02T03:04:05", true, base},
        {"2030-01-02 03:04:05", true, base},
        {"1/2/2030 3:04:05 AM", true, base},
        {"01/02/2030 03:04:05", true, base},
        {"1/2/2030 3:04:05 PM", true, base + 12 * 3600},
        {"2030-01-02", true, base - 3 * 3600 - 4 * 60 - 5},
        {"1/2/2030 13:04:05 PM", false, 0},
    };
    for (const auto& c : cases) {
        auto t = Config::parseDateTime(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        if (t && c.ok) {
            EXPECT_EQ(floor<seconds>(*t).time_since_epoch().count(), c.utcSeconds) << c.text;
        }
    }
    // The old pointer only tells whether TZ was set; its value comes from the saved copy.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
