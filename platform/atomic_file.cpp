/*
 * Writes the content to a temporary file and renames it over the target only once write, fsync and
 * close have succeeded.
 */
#include "platform/atomic_file.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // In the same folder, because rename cannot cross file systems.
    const std::string tmp = file.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == content.size() && ::fsync(fd) == 0;
    // close stands first in the && so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
