/*
 * Finds and reads the settings file. Trouble is returned as text in error instead of being thrown,
 * and values then stays an empty object, so callers must look at error first.
 */
#include "app/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef TONK_SOURCE_DIR
#define TONK_SOURCE_DIR "."
#endif

namespace app {

SettingsFile loadSettings(const std::filesystem::path& file) {
    SettingsFile result;
    std::ifstream in(file);
    if (!in) {
        result.error = "cannot read the settings file " + file.string();
        return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off: damaged text gives a discarded value, tested next.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) {
        result.error = "the settings file " + file.string() + " is not valid JSON";
    } else if (!parsed.is_object()) {
        result.error = "the settings file " + file.string() + " must hold a JSON object";
    } else {
        result.values = std::move(parsed);
    }
    return result;
}

std::filesystem::path defaultSettingsPath() {
    namespace fs = std::filesystem;
    const fs::path relative = fs::path("app") / "settings.default.json";
    // With an error code, a folder that cannot be examined counts as having no file instead of
    // throwing.
    std::error_code ec;
    if (const char* dir = std::getenv("TONK_SOURCE_DIR")) {
        if (fs::is_regular_file(fs::path(dir) / relative, ec)) return fs::path(dir) / relative;
    }
    if (fs::is_regular_file(fs::path(TONK_SOURCE_DIR) / relative, ec)) return fs::path(TONK_SOURCE_DIR) / relative;
    // Returned unchecked; loadSettings reports it if it is not there.
    return relative;
}

}  // namespace app
