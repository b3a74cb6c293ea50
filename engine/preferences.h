#pragma once
// Persistent key-value preferences with int and string values. Changes stay in memory until
// save(), which writes prefs.json in the folder given to open() atomically (temporary file,
// fsync, rename). A damaged file gives the defaults and a warning, never a crash. Main thread only.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
public:
    static Preferences& instance();

    // $XDG_CONFIG_HOME/tonk-table, else ~/.config/tonk-table, else ./tonk-table.
    static std::filesystem::path defaultFolder();

    // Loads <folder>/prefs.json (created on the first save). Unsaved changes are dropped.
    // Returns false when the file existed but could not be read or parsed (defaults are used).
    bool open(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path filePath() const { return folder_ / "prefs.json"; }

    // A key holding the other type reads as the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes every value; false (with a warning, the old file intact) on failure or before open().
    bool save();

    // Empties the store and forgets the folder (tests).
    void reset();

private:
    using Value = std::variant<int, std::string>;
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path folder_;
};

}  // namespace engine
