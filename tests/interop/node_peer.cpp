/*
 * Spawns node with a script from the source tree and learns its port by reading the child's first
 * output line through a pipe. The constructor does all the work and never throws on a failed
 * start: it leaves a text in failure_ and port_ at 0, so callers check running() first. The
 * destructor ends whatever was spawned, whether or not a port was ever reported.
 */
#include "tests/interop/node_peer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace transport::test {

std::string sourceDir() {
    const char* dir = std::getenv("TONK_SOURCE_DIR");
    return dir ? dir : TONK_SOURCE_DIR_FALLBACK;
}

NodePeer::NodePeer(const std::string& script, const std::string& options) {
    const std::string root = sourceDir();
    const std::string path = root + "/" + script;
    const std::string nodePath = "NODE_PATH=" + root + "/tests/interop/node_modules";

    int out[2];
    if (pipe(out) != 0) {
        failure_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<std::string> env;
    // An inherited NODE_PATH is dropped so that the entry added below is the only one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
    env.push_back(nodePath);
    std::vector<char*> envp;
    // These pointers refer into the strings of env, so env must not change from here until the
    // spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string node = "node";
    std::vector<char*> argv{node.data(), const_cast<char*>(path.c_str()), const_cast<char*>(options.c_str()), nullptr};

    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read() returns 0 once node exits, instead of the loop
    // waiting out its deadline.
    close(out[1]);
    if (rc != 0) {
        // Keeps the destructor from signalling a process that was not started.
        pid_ = -1;
        close(out[0]);
        failure_ = "cannot start node (is Node.js installed?)";
        return;
    }

    // Read "PORT <n>\n", giving node a generous but bounded time to start.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The short poll brings the loop back to its deadline check even while node is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[128];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // "PORT 4321" is parsed from offset 5, giving 4321; text without a number gives 0 and counts
    // as a failure.
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    if (port_ <= 0) failure_ = "node " + script + " did not report a port (run `make interop` first?)";
}

NodePeer::~NodePeer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the killed child, so no zombie is left behind.
    waitpid(pid_, &status, 0);
}

}  // namespace transport::test
