#pragma once
// A stranger's connection to tonk-server on loopback: a bare WebSocket that joins the namespace by
// hand and then sends frames no socket.io client would build. Bounded in time.
#include <chrono>
#include <cstdint>
#include <string>

namespace net::test {

struct StrangerOutcome {
    bool joined = false;          // the open packet came and the namespace was joined
    bool closedByServer = false;  // the server ended the connection after the frame
    std::string error;            // how the connection ended otherwise
};

// Joins, sends `frame`, then reads until the server closes the connection or `limit` passes.
StrangerOutcome sendAsStranger(std::uint16_t port, const std::string& frame,
                               std::chrono::seconds limit = std::chrono::seconds(10));

}  // namespace net::test
