/*
 * Spawns the client binary with its output sent to files and follows it until it is reaped.
 * running() polls without blocking and records the end in status_ and ended_; wait() and kill9()
 * both go through it first, so a pid that was already reaped is not signalled or waited for again.
 * Destroying the object kills a client that still runs.
 */
#include "tests/server/client_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace server::test {

ClientProcess::ClientProcess(const std::vector<std::string>& args, const std::string& outFile,
                             const std::string& errFile) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), TONK_CLIENT_BINARY);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // A failed posix_spawn leaves the pid unspecified; -1 makes running() false, so the destructor
    // signals nothing.
    if (!started_) pid_ = -1;
}

ClientProcess::~ClientProcess() { kill9(); }

bool ClientProcess::running() {
    if (pid_ <= 0 || ended_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

int ClientProcess::wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill9();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended_) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ClientProcess::kill9() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    // Blocks until the killed child is reaped, which leaves no zombie behind.
    waitpid(pid_, &status_, 0);
    ended_ = true;
}

}  // namespace server::test
