#pragma once
// The protocol state of one socket.io connection on the server side, without any I/O: what each
// incoming WebSocket text frame means and what to answer. The network code does the rest.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/socket_io.h"

namespace server::sio {

struct FrameOutcome {
    std::vector<std::string> replies;  // frames to send back, in order
    bool close = false;                // end the connection after the replies (also for hostile input)
    bool connected = false;            // the main namespace was joined just now
    bool disconnected = false;         // the client left the namespace
    bool pong = false;                 // the client answered the outstanding ping
    std::optional<transport::sio::Event> event;
    std::string problem;  // why a frame was refused, for the log
};

class EngineIoSession {
public:
    EngineIoSession(std::string sid, long pingInterval, long pingTimeout, size_t maxPayload);

    const std::string& sid() const { return sid_; }
    bool isConnected() const { return connected_; }

    // The first frame of the connection.
    std::string openFrame() const;
    FrameOutcome onFrame(std::string_view frame);

    // Heartbeat bookkeeping: the server pings, the client must pong before the next check; the
    // next ping follows pingInterval after the pong, so the client, which waits pingInterval +
    // pingTimeout for a sign of life, hears one with pingTimeout to spare.
    std::string ping();
    bool pongOverdue() const { return awaitingPong_; }

private:
    FrameOutcome onMessage(std::string_view packet);

    std::string sid_;
    long pingInterval_;
    long pingTimeout_;
    size_t maxPayload_;
    bool connected_ = false;
    bool awaitingPong_ = false;
};

}  // namespace server::sio
