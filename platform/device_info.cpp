#include "platform/device_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#ifndef TONK_VERSION
#error "TONK_VERSION must be set by the build"
#endif

namespace platform {

namespace {

// Each of the eight random values gives four digits, lowest four bits first: a value ending in
// 0x1a2b adds "b2a1".
std::string randomId() {
    std::random_device device;
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i) {
        unsigned value = device();
        for (int j = 0; j < 4; ++j) {
            id += digits[value & 0xf];
            value >>= 4;
        }
    }
    return id;
}

std::string readFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// Temporary file, fsync, rename: a crash leaves either the old file or the new one.
bool writeAtomically(const std::filesystem::path& file, const std::string& content) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, which keeps the rename inside one file system.
    auto temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // ok stands last here and in the next line so that fsync and close still run after a failed
    // write; otherwise the descriptor would stay open.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

}  // namespace

std::string buildVersion() { return TONK_VERSION; }

bool DesktopDeviceInfo::isValidId(const std::string& id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string DesktopDeviceInfo::deviceId() {
    if (!cached_.empty()) return cached_;
    auto file = folder_ / "device_id";
    std::string stored = readFirstLine(file);
    if (isValidId(stored)) {
        cached_ = stored;
        return cached_;
    }
    cached_ = randomId();
    // An unwritable folder still gives a stable identifier for this run.
    writeAtomically(file, cached_ + "\n");
    return cached_;
}

}  // namespace platform
