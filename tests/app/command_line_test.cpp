/*
 * Hands argument lists to app::parseCommandLine and checks the struct it returns. An accepted list
 * leaves `error` empty, while a refused one puts a text there that names the offending argument or
 * the rule it broke. The tests share no state, since each builds its own lists. The last one runs
 * a table of refusals and matches a piece of each message, so rewording a message in the parser
 * can break a row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ReadsEveryOption) {
    auto cl = app::parseCommandLine({"--settings", "s.json", "--prefs-dir", "p", "--gallery", "--screenshot", "g.png",
                                     "--after", "2.5", "--log-file", "l.txt"});
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.settingsFile, "s.json");
    EXPECT_EQ(cl.prefsDir, "p");
    EXPECT_TRUE(cl.gallery);
    EXPECT_EQ(cl.screenshot, "g.png");
    // An assertion that stops the test, because the next line dereferences `after`, which may be
    // empty.
    ASSERT_TRUE(cl.after);
    EXPECT_DOUBLE_EQ(*cl.after, 2.5);
    EXPECT_EQ(cl.logFile, "l.txt");
    EXPECT_FALSE(cl.headless);
    EXPECT_FALSE(cl.help);
}

TEST(CommandLine, TheTableDemonstrationTakesTwoOrFourSeats) {
    EXPECT_EQ(app::parseCommandLine({"--table-demo", "4"}).tableDemo, 4);
    EXPECT_EQ(app::parseCommandLine({"--table-demo", "2"}).tableDemo, 2);
    EXPECT_EQ(app::parseCommandLine({}).tableDemo, 0);
    const auto crowded = app::parseCommandLine({"--table-demo", "crowded"});
    // "crowded" is a variant of the four-seat table: it sets the same 4 as "4" does, and only the
    // extra flag tells the two apart.
    EXPECT_EQ(crowded.tableDemo, 4);
    EXPECT_TRUE(crowded.tableDemoCrowded);
    EXPECT_FALSE(app::parseCommandLine({"--table-demo", "4"}).tableDemoCrowded);
}

TEST(CommandLine, TheBotPlaysOnOrForSomeGames) {
    auto cl = app::parseCommandLine({"--bot", "--headless", "--games", "2"});
    EXPECT_EQ(cl.error, "");
    EXPECT_TRUE(cl.bot);
    EXPECT_EQ(cl.games, 2);
    // 0 means that no number of games was given. It can't be confused with a request, as an
    // explicit "--games 0" is refused in the table of nonsense below.
    EXPECT_EQ(app::parseCommandLine({"--bot"}).games, 0);
    EXPECT_FALSE(app::parseCommandLine({"--bot"}).botThink);
    EXPECT_DOUBLE_EQ(app::parseCommandLine({"--bot", "--bot-think", "2.5"}).botThink.value_or(0), 2.5);
    EXPECT_FALSE(app::parseCommandLine({}).bot);
}

TEST(CommandLine, TheScreenshotMayWaitForAServerEvent) {
    auto cl = app::parseCommandLine({"--screenshot", "r.png", "--after", "1.5", "--after-event", "roundResult"});
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.afterEvent, "roundResult");
    EXPECT_DOUBLE_EQ(cl.after.value_or(0), 1.5);
    EXPECT_TRUE(app::parseCommandLine({}).afterEvent.empty());
}

TEST(CommandLine, NothingGivenMeansDefaults) {
    auto cl = app::parseCommandLine({});
    EXPECT_EQ(cl.error, "");
    EXPECT_TRUE(cl.settingsFile.empty());
    EXPECT_FALSE(cl.after);
}

TEST(CommandLine, ScreenshotWithoutAfterWaitsOneSecond) {
    auto cl = app::parseCommandLine({"--screenshot", "a.png"});
    ASSERT_TRUE(cl.after);
    EXPECT_DOUBLE_EQ(*cl.after, 1.0);
}

TEST(CommandLine, HelpAndHeadless) {
    EXPECT_TRUE(app::parseCommandLine({"--help"}).help);
    EXPECT_TRUE(app::parseCommandLine({"-h"}).help);
    // Zero is the lowest delay accepted here; "-1" is among the refusals below.
    auto cl = app::parseCommandLine({"--headless", "--after", "0"});
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.error, "");
}

TEST(CommandLine, NonsenseIsReported) {
    struct Case {
        Args args;
        const char* mentions;
    };
    // An empty value counts as a missing one, "1x" shows that a number must use up its whole
    // argument, and "nan" that a word number parsers often accept is refused. Other rows hold
    // options that are fine alone but not together, or not without a partner.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--settings"}, "--settings needs a value"},
        {{"--settings", ""}, "--settings needs a value"},
        {{"--after", "soon"}, "soon"},
        {{"--after", "-1"}, "-1"},
        {{"--after", "1x"}, "1x"},
        {{"--after", "nan"}, "nan"},
        {{"--headless", "--screenshot", "a.png"}, "needs a window"},
        {{"--table-demo", "3"}, "2 or 4"},
        {{"--table-demo"}, "--table-demo needs a value"},
        {{"--games", "3"}, "are for --bot"},
        {{"--bot-think", "1"}, "are for --bot"},
        {{"--bot", "--bot-think", "0"}, "0.05 to 10"},
        {{"--bot", "--bot-think", "fast"}, "fast"},
        {{"--bot", "--games", "0"}, "0"},
        {{"--bot", "--games", "two"}, "two"},
        {{"--bot", "--gallery"}, "leave out --gallery"},
        {{"--after-event", "WD"}, "needs --after or --screenshot"},
        {{"--after-event"}, "--after-event needs a value"},
    };
    for (const auto& c : cases) {
        auto cl = app::parseCommandLine(c.args);
        // An accepted list fails here too: its error is empty, and searching an empty text for a
        // non-empty piece gives npos.
        EXPECT_NE(cl.error.find(c.mentions), std::string::npos) << c.args[0] << " -> " << cl.error;
    }
}

}  // namespace
