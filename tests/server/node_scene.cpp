/*
 * Runs a socket.io scene in a child Node.js process, with the scene's name and its options as JSON
 * on the command line. The child's standard output comes back through a pipe until it closes or
 * the time is up; then the child is reaped and the text parsed. If the child cannot be started,
 * the result keeps its exit code of -1 and null output.
 */
#include "tests/server/node_scene.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace server::test {

// The environment variable wins over the path built in at compile time.
std::string sourceDir() {
    const char* dir = std::getenv("TONK_SOURCE_DIR");
    return dir ? dir : TONK_SOURCE_DIR_FALLBACK;
}

SceneResult runNodeScene(const std::string& scene, const nlohmann::json& options, std::chrono::seconds limit) {
    SceneResult result;
    const std::string root = sourceDir();
    std::string script = root + "/tests/server/sio_client.js";
    std::string sceneArg = scene;
    std::string optionsArg = options.dump();
    std::string node = "node";

    std::vector<std::string> env;
    // Drops an inherited NODE_PATH so that the one added below is the only one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
    env.push_back("NODE_PATH=" + root + "/tests/interop/node_modules");
    std::vector<char*> envp;
    // These pointers lead into the strings of `env`, which must not change until the child is
    // started.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{node.data(), script.data(), sceneArg.data(), optionsArg.data(), nullptr};

    int out[2];
    if (pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, read() would never report the end of the output.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        result.raw = "cannot start node";
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            result.raw += "\n(killed: scene ran too long)";
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Wakes every 100 ms so that a silent child still meets the deadline.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.raw.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Parses without exceptions; text that is not JSON, including output with the kill note
    // appended, becomes null.
    result.output = nlohmann::json::parse(result.raw, nullptr, false);
    if (result.output.is_discarded()) result.output = nullptr;
    return result;
}

}  // namespace server::test
