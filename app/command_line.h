#pragma once
// tonk-client's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    std::filesystem::path settingsFile;  // empty: the shipped default
    std::filesystem::path prefsDir;      // empty: the user's config folder
    bool headless = false;
    std::filesystem::path screenshot;  // empty: none
    std::optional<double> after;       // seconds before the screenshot, or before quitting
    std::string afterEvent;            // non-empty: `after` counts from the first such event
    bool gallery = false;
    int tableDemo = 0;               // seats of a demonstration table (2 or 4); 0: the real game
    bool tableDemoCrowded = false;   // the demonstration opens on a crowded table late in a round
    bool bot = false;                // the local seat plays by itself
    int games = 0;                   // with --bot: finished games before it leaves; 0 plays on
    std::optional<double> botThink;  // with --bot: seconds between its moves
    std::filesystem::path logFile;
    bool help = false;
    std::string error;  // set when the arguments make no sense
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace app
