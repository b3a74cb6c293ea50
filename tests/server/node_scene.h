#pragma once
// Runs one scene of sio_client.js (the reference socket.io client) against a local server and
// returns the JSON it printed. Bounded: the script has its own watchdog and is killed past `limit`.
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace server::test {

struct SceneResult {
    int exitCode = -1;
    nlohmann::json output;  // null when the script printed no JSON
    std::string raw;
};

SceneResult runNodeScene(const std::string& scene, const nlohmann::json& options,
                         std::chrono::seconds limit = std::chrono::seconds(60));

std::string sourceDir();

}  // namespace server::test
