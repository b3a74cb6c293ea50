#pragma once
// Pure helpers of the connection manager: the socket address built from the configuration, the
// app version gate and the heartbeat miss counter.
#include <optional>
#include <string>
#include <string_view>

struct Config;

namespace net {

// "ws://" for proto "http", "wss://" for anything else, then host:port and the Engine.IO 4
// WebSocket path. Empty when the host or port could not form an address (empty, spaces, a path
// or credentials smuggled into the host, a port that is not a number 1-65535).
std::string socketAddress(const Config& config);

// The leading decimal number of a version text: "2.0" -> 2.0, "0.1.0" -> 0.1, "abc" -> none.
std::optional<float> versionNumber(std::string_view version);

// True when the app's version is at least the configuration's minimum `AV`. A version text that
// is not a number counts as too old.
bool versionAllowed(std::string_view appVersion, float AV);

// The heartbeat count after one heartbeat round: an answer resets it, a miss adds one, and the
// count starts again from 0 after the fourth consecutive miss.
int nextPingMissCount(int pingMissCounter, bool isPongReceived);

}  // namespace net
