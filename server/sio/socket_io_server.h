#pragma once
// The network side of tonk-server: one port serving HTTP GETs and the socket.io endpoint
// (Engine.IO 4, WebSocket only), in the clear or, given a certificate, over TLS only. It runs its
// own threads; hooks are called on them, in order for each connection, and must hand the work to
// the game loop (which may run it right there).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/game/outbox.h"

namespace server::sio {

// A GET or HEAD outside /socket.io/, with the headers its answer may depend on.
struct HttpRequest {
    std::string path;   // the target up to '?', still percent-encoded
    std::string query;  // after the '?' ("" when none)
    std::string host;
    std::string acceptEncoding;
    std::string ifNoneMatch;
};

struct HttpReply {
    int status = 404;
    std::string contentType = "text/plain; charset=utf-8";
    // Shared, so a large file held in memory is written without a copy per request. A HEAD
    // request gets its length and none of it.
    std::shared_ptr<const std::string> body;
    std::string cacheControl = "no-store";
    std::vector<std::pair<std::string, std::string>> headers;  // beside those above

    static HttpReply text(int status, std::string body) {
        HttpReply reply;
        reply.status = status;
        reply.body = std::make_shared<const std::string>(std::move(body));
        return reply;
    }
};

struct SocketIoOptions {
    long pingIntervalMs = 25000;
    long pingTimeoutMs = 20000;
    size_t maxPayload = 1000000;
    int threads = 2;
    // Bounds on what one connection holds (ServerSettings says why): events handed to onEvent
    // and not yet answered by requestDone(), bytes waiting to be written, connections in all
    // (0: derived from the descriptor limit) and from one address, log lines a second each.
    int maxRequestsInFlight = 4;
    size_t maxWriteQueueBytes = 1 << 20;
    int maxConnections = 0;
    int maxConnectionsPerAddress = 256;
    int logLinesPerSecond = 5;
    // PEM files: the certificate chain and its private key. Both set: the port speaks TLS only
    // (https://, wss://); both empty: plain HTTP and WebSocket. Only the paths are ever logged.
    std::string tlsCertFile;
    std::string tlsKeyFile;
};

struct SocketIoHooks {
    // Answers a GET or HEAD for any path outside /socket.io/; called on a network thread.
    std::function<HttpReply(const HttpRequest& request)> http;
    // `address`: the peer's IP address, without the port.
    std::function<void(const std::string& sid, const std::string& address)> onConnect;
    std::function<void(const std::string& sid, const std::string& event, const nlohmann::json& args)> onEvent;
    std::function<void(const std::string& sid)> onDisconnect;
    std::function<void(const std::string& line)> log;
};

class SocketIoServer : public game::Outbox {
public:
    static std::unique_ptr<SocketIoServer> create(SocketIoOptions options, SocketIoHooks hooks);

    // Binds and starts serving; port 0 picks a free one. Returns the bound port. Throws
    // std::runtime_error when the address cannot be bound or the certificate or key is unusable.
    virtual uint16_t start(const std::string& host, uint16_t port) = 0;
    // Closes every connection and joins the threads. No hook runs after it returns.
    virtual void stop() = 0;
    // Each onEvent is answered by one call of this, from any thread, once the game has run the
    // event: a connection with maxRequestsInFlight events unanswered is not read meanwhile.
    virtual void requestDone(const std::string& sid) = 0;
    // Connections open now, HTTP and WebSocket alike; from any thread.
    virtual int connections() const = 0;
};

}  // namespace server::sio
