#pragma once
// A bare WebSocket to tonk-server on a POSIX socket, for the tests that misbehave on purpose: it
// connects from any loopback address, pipelines frames without waiting for answers, and reads
// only when told to (or never).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server::test {

using Deadline = std::chrono::steady_clock::time_point;

// A TCP connection to 127.0.0.1:port from `from` (127.0.0.2 and on are loopback too on Linux);
// -1 when it cannot be made.
int connectFrom(uint16_t port, const std::string& from);

class RawWebSocket {
public:
    // Connects and asks for the socket.io WebSocket; open() says whether the server took it.
    explicit RawWebSocket(uint16_t port, const std::string& from = "127.0.0.1");
    ~RawWebSocket();
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    bool open() const { return open_; }
    // Reads the Engine.IO open packet and joins the main namespace; false when the server does
    // not answer within a few seconds.
    bool join();

    // A client's text frame (masked, as a client's must be).
    static std::string frame(std::string_view text);
    // The frame of a socket.io event with one argument.
    static std::string event(const std::string& name, const nlohmann::json& arg);
    // A "req" event as the game's client sends it.
    static std::string request(const std::string& en, const nlohmann::json& data);

    // Sends all of `bytes`, or as much as the server takes before `until` (it may stop reading).
    bool sendAll(std::string_view bytes, Deadline until);
    // The next text frame's payload, or nothing once `timeout` passes or the connection ends.
    std::optional<std::string> readText(std::chrono::milliseconds timeout);
    // Reads and throws away what arrives until `until`; false when the server closed meanwhile
    // (its close frame or the end of the stream).
    // Safe beside sendAll on another thread.
    bool discardUntil(Deadline until);
    // Whether the server ends the connection within `timeout` (what it had sent is thrown away).
    bool closedByServer(std::chrono::milliseconds timeout) {
        return !discardUntil(std::chrono::steady_clock::now() + timeout);
    }

private:
    // Waits for bytes and appends them to buffer_; false at the end of the connection or timeout.
    bool receive(Deadline until);

    int fd_ = -1;
    bool open_ = false;
    std::string buffer_;  // what arrived and is not yet taken apart
};

}  // namespace server::test
