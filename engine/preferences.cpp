/*
 * Keeps int and string settings in a map in memory and moves them to and from one JSON file.
 * open() sets the folder and replaces the map with what the file holds; getters and setters then
 * touch the map alone, and save() writes the whole map back. The JSON type of a value carries its
 * int or string type from one run to the next.
 */
#include "engine/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

Preferences& Preferences::instance() {
    static Preferences prefs;
    return prefs;
}

fs::path Preferences::defaultFolder() {
    // An empty variable counts as unset, so XDG_CONFIG_HOME="" falls through to HOME instead of
    // giving a relative path.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "tonk-table";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "tonk-table";
    return fs::path("tonk-table");
}

bool Preferences::open(const fs::path& folder) {
    values_.clear();
    folder_ = folder;
    std::error_code ec;
    fs::path file = filePath();
    if (!fs::exists(file, ec)) return true;

    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in && !in.eof()) {
        Log::warning("Preferences: cannot read ", file.string(), "; using defaults");
        return false;
    }
    // The last argument turns exceptions off: bad input, an empty file included, comes back as a
    // discarded value.
    auto doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::warning("Preferences: ", file.string(), " is damaged; using defaults");
        return false;
    }
    for (auto& [key, value] : doc.items()) {
        // Tested first because is_number_integer() is also true for unsigned numbers. 3000000000
        // does not fit an int, so its key is left out and reads as the default.
        if (value.is_number_unsigned()) {
            // Read as unsigned: a number past the signed range would wrap to a small negative one.
            if (auto v = value.get<unsigned long long>(); v <= std::numeric_limits<int>::max()) values_[key] = int(v);
        } else if (value.is_number_integer()) {
            auto v = value.get<long long>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) values_[key] = int(v);
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        }
        // Other kinds cannot come from us; they are dropped rather than guessed at.
    }
    return true;
}

int Preferences::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void Preferences::setInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }
// The new value replaces the old type too, and nothing converts: after setString("volume", "5"),
// getInt("volume", 3) returns 3.
void Preferences::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}
bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
void Preferences::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}
void Preferences::deleteAll() { values_.clear(); }

namespace {

// write() may take only part of the data, so the loop goes on from what was accepted: if 4 of 10
// bytes went out, the next call starts at offset 4 with 6 left. A call interrupted by a signal is
// repeated.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

// Temporary file, fsync, rename, fsync of the folder: a crash leaves the old file or the new one.
bool Preferences::save() {
    if (folder_.empty()) {
        Log::warning("Preferences: save() before open(); nothing written");
        return false;
    }
    std::error_code ec;
    // The error is not checked here; a folder that could not be made shows up when the temporary
    // file fails to open.
    fs::create_directories(folder_, ec);
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) std::visit([&, &k = key](const auto& v) { doc[k] = v; }, value);
    std::string text = doc.dump(2);
    text.push_back('\n');

    fs::path file = filePath();
    fs::path tmp = file;
    // += extends the file name, giving prefs.json.tmp in the same folder; rename() cannot replace
    // a file across file systems.
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::warning("Preferences: cannot write ", tmp.string(), ": ", std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is released even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        Log::warning("Preferences: saving ", file.string(), " failed: ", std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Makes the rename itself durable. The new file is already in place, so a failure here does
    // not change the result.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void Preferences::reset() {
    values_.clear();
    folder_.clear();
}

}  // namespace engine
