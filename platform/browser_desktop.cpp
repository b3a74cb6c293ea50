#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/browser.h"

extern char** environ;

namespace platform {

bool DesktopBrowser::open(const std::string& url) {
    if (!isWebAddress(url)) return false;
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the address to the browser and exits; reap it so no zombie is left.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace platform
