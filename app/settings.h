#pragma once
// The deployment settings file: one JSON object read at start (servers, cipher, probe address,
// store page, ad units ...). A missing or damaged file is reported, never half-used.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct SettingsFile {
    nlohmann::json values = nlohmann::json::object();
    std::string error;  // empty when the file was read
};

SettingsFile loadSettings(const std::filesystem::path& file);

// The file shipped for local play: <source>/app/settings.default.json, found through
// $TONK_SOURCE_DIR, then next to the executable's build tree, then the working folder.
std::filesystem::path defaultSettingsPath();

}  // namespace app
