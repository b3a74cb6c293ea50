#pragma once
// What one run of tonk-server is configured with: read from a JSON file at start, checked whole,
// immutable afterwards (the network threads read it without locks).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 47600;
    // Host name the configuration document tells clients to connect to; empty means `host`.
    std::string publicHost;
    std::string proto = "http";

    bool isEncrypt = false;
    std::string EncKeyString;
    std::string EncIvString;

    int64_t newPlayerChips = 5000;
    int64_t newPlayerDiamonds = 0;
    int avatarCount = 12;
    double botWaitSeconds = 10;
    // How long a disconnected player keeps a seat, so a reconnecting client can rejoin.
    double seatHoldSeconds = 60;

    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    size_t maxPayload = 1000000;

    // The "config" object of the configuration document, passed on as written.
    nlohmann::json config = nlohmann::json::object();

    // The host name clients should dial.
    std::string advertisedHost() const;
};

struct SettingsResult {
    ServerSettings settings;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Parses and checks a settings document; every problem names the offending key.
SettingsResult parseSettings(const std::string& text);
SettingsResult loadSettingsFile(const std::string& path);

}  // namespace server
