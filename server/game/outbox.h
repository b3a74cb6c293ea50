#pragma once
// Where the game thread's messages go: one socket.io event to one connection. The network layer
// implements it; tests record what was sent.
#include <nlohmann/json.hpp>
#include <string>

namespace server::game {

class Outbox {
public:
    virtual ~Outbox() = default;
    // Thread-safe; never blocks on the network.
    virtual void emit(const std::string& sid, const std::string& event, const nlohmann::json& payload) = 0;
    // Thread-safe: ends the connection once what was emitted to it before has left (a peer that
    // sent what no honest client sends is not read any further).
    virtual void hangUp(const std::string& sid) = 0;
};

}  // namespace server::game
