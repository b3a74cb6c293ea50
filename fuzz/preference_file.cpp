// The preference file as the client finds it at start, whatever another program, a full disk or
// a crash left there. A file that is not a JSON object gives the defaults; every int or string it
// holds reads back as written, survives save() and reads the same after a restart.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/preferences.h"
#include "fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// A private folder for the run, in memory when the machine has /dev/shm.
const fs::path& folder() {
    static const fs::path path = [] {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/tonk-fuzz-prefs-XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        return fs::path(pattern);
    }();
    return path;
}

// Every value the document holds that the store keeps reads back unchanged.
void checkValues(const engine::Preferences& prefs, const nlohmann::json& doc) {
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            const auto v = value.get<long long>();
            const bool fits = value.is_number_unsigned()
                                  ? value.get<unsigned long long>() <= std::numeric_limits<int>::max()
                                  : v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
            FUZZ_CHECK(prefs.hasKey(key) == fits);
            if (fits) FUZZ_CHECK(prefs.getInt(key, 7) == static_cast<int>(v));
        } else if (value.is_string()) {
            FUZZ_CHECK(prefs.getString(key, "default") == value.get<std::string>());
        } else {
            FUZZ_CHECK(!prefs.hasKey(key));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const fs::path& dir = folder();
    {
        std::ofstream out(dir / "prefs.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    const auto doc = nlohmann::json::parse(bytes, bytes + size, nullptr, false);
    const bool usable = !doc.is_discarded() && doc.is_object();

    auto& prefs = engine::Preferences::instance();
    FUZZ_CHECK(prefs.open(dir) == usable);
    if (usable) checkValues(prefs, doc);

    FUZZ_CHECK(prefs.save());
    FUZZ_CHECK(prefs.open(dir));
    if (usable) checkValues(prefs, doc);
    prefs.reset();
    return 0;
}
