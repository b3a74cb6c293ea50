/*
 * Runs the server binary as a child process and controls it through pid_. The constructor spawns
 * it with stderr appended to the log file, then polls that file for the line that gives the port.
 * Once waitpid has reaped the child, pid_ goes back to -1, so no later call signals a number the
 * system may have given to another process.
 */
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace server::test {

ServerProcess::ServerProcess(const std::vector<std::string>& args, std::string logFile,
                             const std::vector<std::string>& environment)
    : logFile_(std::move(logFile)) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), TONK_SERVER_BINARY);
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** e = environ; *e; ++e) {
        const std::string_view inherited(*e);
        // The name keeps its "=", so a given "PATH=/x" replaces "PATH=" but leaves "PATHEXT="
        // alone.
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& v) { return v.rfind(name, 0) == 0; });
        if (!replaced) variables.emplace_back(inherited);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    // A file, not a pipe: nobody has to keep reading for the server to go on logging.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and after a failure pid_ holds nothing usable.
    if (rc != 0) {
        pid_ = -1;
        failure_ = "cannot start " + words[0];
        return;
    }

    // Each start appends; the newest "listening" line is this one's.
    static const std::regex listening("listening on https?://[^:]+:([0-9]+)");
    const std::string before = log();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = log().substr(before.size());
        std::smatch m;
        if (std::regex_search(text, m, listening)) {
            port_ = static_cast<uint16_t>(std::stoi(m[1].str()));
            return;
        }
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop can go on polling
        // the log.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "it ended before it listened";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ stays set here: the process may still be running, and the destructor has to end it.
    failure_ = "it did not listen within 20 s";
}

std::string ServerProcess::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return failure_.empty() ? text.str() : failure_ + "\n" + text.str();
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Reaps the child, so that on return it is gone and not left as a zombie.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool ServerProcess::terminate(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill9();
    return false;
}

long ServerProcess::residentKiB() const {
    if (pid_ <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // For "VmRSS:   5120 kB", substr(6) drops the label; stol skips the blanks and stops before
    // "kB", giving 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// SIGTERM lets the server run its own shutdown; after kill9 or terminate pid_ is -1 and nothing is
// sent.
ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace server::test
