/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * options against each other. Nothing is thrown or printed for a bad argument: the first problem
 * is stored in error and parsing goes on, so the other fields may be partly filled and error has
 * to be looked at before they are used. The combination checks wait until after the loop, which
 * lets options come in any order.
 */
#include "app/command_line.h"

#include <cmath>
#include <cstdlib>

namespace app {

const char* const kUsage =
    "Usage: tonk-client [options]\n"
    "  --settings FILE     deployment settings (JSON); default: app/settings.default.json\n"
    "  --prefs-dir DIR     folder of the preference file; default: the user's config folder\n"
    "  --headless          no window: null renderer, real clock\n"
    "  --screenshot FILE   write the window as a PNG after --after seconds, then quit\n"
    "  --after SECONDS     when to take the screenshot; without --screenshot, when to quit\n"
    "  --after-event EN    --after counts from the first server event EN (roundResult, WD ...)\n"
    "  --gallery           show every generated picture and widget\n"
    "  --table-demo SEATS  play a demonstration table of 2 or 4 seats without a server (--bot plays it too);\n"
    "                      \"crowded\": 4 seats late in a round, twelve spreads, fifteen cards, chat and gifts\n"
    "  --bot               play the local seat by itself: sign in with the settings' profile, join, play\n"
    "  --games N           with --bot: leave after N finished games and exit\n"
    "  --bot-think SECONDS with --bot: the pause before each move (0.05 to 10; default 0.5)\n"
    "  --log-file FILE     also write the log to FILE\n"
    "  --help              this text\n";

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // Keeps the first message only, so a follow-on error can't hide the one that caused it.
    auto fail = [&cl](std::string message) {
        if (cl.error.empty()) cl.error = std::move(message);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            // An empty value counts as missing. Anything else is taken as it stands, even if it
            // looks like an option: "--settings --headless" names a file called --headless. On
            // success i moves past the value, so the loop doesn't read it again as an option.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                fail(a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--bot") {
            cl.bot = true;
        } else if (a == "--games") {
            if (auto v = value()) {
                char* end = nullptr;
                const long n = std::strtol(v->c_str(), &end, 10);
                // end shows whether any digits were read and whether something follows them, so ""
                // and "5x" both fail. A number too large for long comes back as LONG_MAX and fails
                // the upper limit, which also keeps the cast to int in range.
                if (end == v->c_str() || *end != '\0' || n < 1 || n > 1000000)
                    fail("--games needs a number of games from 1, not \"" + *v + "\"");
                else cl.games = static_cast<int>(n);
            }
        } else if (a == "--bot-think") {
            if (auto v = value()) {
                char* end = nullptr;
                const double seconds = std::strtod(v->c_str(), &end);
                // Written as a negated range so that "nan", which strtod accepts, is refused: its
                // comparisons are both false.
                if (end == v->c_str() || *end != '\0' || !(seconds >= 0.05 && seconds <= 10))
                    fail("--bot-think needs seconds from 0.05 to 10, not \"" + *v + "\"");
                else cl.botThink = seconds;
            }
        } else if (a == "--gallery") {
            cl.gallery = true;
        } else if (a == "--table-demo") {
            if (auto v = value()) {
                if (*v == "2" || *v == "4") cl.tableDemo = std::stoi(*v);
                else if (*v == "crowded") {
                    cl.tableDemo = 4;
                    cl.tableDemoCrowded = true;
                } else fail("--table-demo takes 2 or 4 seats, or crowded, not \"" + *v + "\"");
            }
        } else if (a == "--settings") {
            if (auto v = value()) cl.settingsFile = *v;
        } else if (a == "--prefs-dir") {
            if (auto v = value()) cl.prefsDir = *v;
        } else if (a == "--screenshot") {
            if (auto v = value()) cl.screenshot = *v;
        } else if (a == "--log-file") {
            if (auto v = value()) cl.logFile = *v;
        } else if (a == "--after-event") {
            if (auto v = value()) cl.afterEvent = *v;
        } else if (a == "--after") {
            if (auto v = value()) {
                char* end = nullptr;
                double seconds = std::strtod(v->c_str(), &end);
                // strtod also reads "inf" and "nan", hence the isfinite test. Zero is allowed.
                if (end == v->c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
                    fail("--after needs a number of seconds, not \"" + *v + "\"");
                } else {
                    cl.after = seconds;
                }
            }
        } else {
            fail("unknown option \"" + a + "\"");
        }
    }
    if (!cl.screenshot.empty() && cl.headless) fail("--screenshot needs a window; leave out --headless");
    // Tests whether a value was given, not whether it is zero, so "--after 0" stays 0. It has to
    // come before the next check: --screenshot with --after-event alone then passes, with 1 second
    // filled in.
    if (!cl.screenshot.empty() && !cl.after) cl.after = 1.0;
    if (!cl.afterEvent.empty() && !cl.after) fail("--after-event needs --after or --screenshot");
    // games is 0 only when the option gave no number, since parsing refuses anything below 1.
    if ((cl.games > 0 || cl.botThink) && !cl.bot) fail("--games and --bot-think are for --bot");
    if (cl.bot && cl.gallery) fail("--bot plays a table; leave out --gallery");
    return cl;
}

}  // namespace app
