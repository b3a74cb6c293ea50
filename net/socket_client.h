#pragma once
// The socket.io client as the game sees it: one address, one handler per event name, emit, a
// connected flag and close. Handlers run on the main thread (through the PostToMain given). The real
// client lives behind makeSocketClient(); tests substitute a scripted fake through this interface.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "net/post_to_main.h"

namespace transport {

class SocketClient {
public:
    using Handler = std::function<void(const nlohmann::json& payload)>;

    virtual ~SocketClient() = default;

    // A full address, e.g. "ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket" or "wss://...".
    // Takes effect on the next connect().
    virtual void setAddress(const std::string& url) = 0;

    // One handler per event name; a second call replaces the first. Besides the server's events the
    // client raises "open" ({"sid": ...}, once the namespace is joined), "error" ({"message": ...})
    // and "close" ({"reason": ...}). Every connect() ends in exactly one "error" or "close".
    virtual void on(const std::string& event, Handler handler) = 0;

    // Starts a new session (new sid) unless one is connecting or connected. Never reconnects on
    // its own: after a drop, the caller decides when to call connect() again.
    virtual void connect() = 0;

    // Sends ["event", payload]. Returns false (and sends nothing) while not connected. A packet
    // larger than the server's maxPayload is not sent; the session ends with "error".
    virtual bool emit(const std::string& event, const nlohmann::json& payload) = 0;

    // True from the namespace CONNECT answer until the session ends.
    virtual bool isConnected() const = 0;

    // Leaves the namespace, closes the WebSocket, forgets the sid and reports "close" at once.
    // Safe to call in any state, also during a connect.
    virtual void close() = 0;
};

struct SocketOptions {
    // From connect() until the namespace is joined (DNS, TCP, TLS, WebSocket, Engine.IO handshake).
    std::chrono::milliseconds connectTimeout{10000};
    // Largest frame accepted from the server; a bigger one ends the session with "error".
    std::size_t maxIncomingMessage = 16 * 1024 * 1024;
    // Extra certificate authority (PEM file) trusted for wss:// besides the system store; for
    // self-hosted servers and tests. Verification of the chain and the host name stays on.
    std::string caFile;
};

// The real client: Boost.Beast WebSocket on its own worker thread. Events are handed to `post`.
std::unique_ptr<SocketClient> makeSocketClient(PostToMain post, SocketOptions options = {});

}  // namespace transport
