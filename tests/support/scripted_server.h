#pragma once
// A stand-in for the game server behind the socket interface: it records what the client emits
// and lets a test push replies, so a test reads like a play:
//   server.respond("GL", {{"chips", 5000}});   app.advance(0.1);
// Messages reach the client through engine::MainQueue, on the next frame, as with the real client.
#include "net/socket_client.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace support {

class ScriptedServer {
public:
    struct Emitted {
        std::string event;
        nlohmann::json payload;
    };

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // A socket for the client; every socket made talks to this server.
    std::unique_ptr<transport::SocketClient> makeSocket();

    // Whether connect() succeeds ("open") or fails ("error").
    bool acceptConnections = true;

    // Everything the client emitted while connected, in order.
    const std::vector<Emitted>& emitted() const { return emitted_; }
    // The "data" of every "req" whose "en" is code, in order.
    std::vector<nlohmann::json> requests(const std::string& code) const;
    // Codes ("en") of every "req", in order.
    std::vector<std::string> requestCodes() const;
    void clearEmitted() { emitted_.clear(); }

    // Pushes {"en": code, "status": status, "message": message, "data": data} as a "res" event.
    void respond(const std::string& code, const nlohmann::json& data = nlohmann::json::object(),
                 const std::string& status = "success", const std::string& message = "");
    // Pushes any event with any payload.
    void push(const std::string& event, const nlohmann::json& payload);
    // The server goes away: the connected socket reports "close" and is no longer connected.
    void drop(const std::string& reason = "transport close");

    bool clientConnected() const;
    std::string lastAddress() const { return lastAddress_; }
    int connectCount() const { return connects_; }

private:
    class Socket;
    friend class Socket;

    std::vector<Emitted> emitted_;
    std::vector<Socket*> sockets_;
    std::string lastAddress_;
    int connects_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace support
