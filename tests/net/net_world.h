#pragma once
// A headless client for the connection tests: GsWorld plus SocketHandler over a scripted socket.
#include <string>
#include <tuple>
#include <vector>

#include "net/client_link.h"
#include "net/connection_settings.h"
#include "net/dispatcher.h"
#include "net/socket_handler.h"
#include "tests/net/fake_socket.h"
#include "tests/state/gs_world.h"

namespace nettest {

using statetest::kIv;
using statetest::kKey;

class NetWorld : public statetest::GsWorld {
public:
    // The scene goes first: the handler's socket refers to `sock` below.
    ~NetWorld() override { scene.reset(); }

    // GS with its dispatcher, then SocketHandler; its re-login sends a recognisable "GL".
    void build() {
        buildGs();
        dispatcher = net::addDispatcher(*gs).get();
        auto client = std::make_unique<FakeSocket>(sock);
        fake = client.get();
        handler = scene->root()->addChild<SocketHandler>("SocketHandler", std::move(client)).get();
        handler->loginUser = [this] { gs->SocketHandler_OnSocketEmit("GL", {{"fid", "f1"}}); };
    }

    // Events emitted under this name, payloads in order.
    std::vector<nlohmann::json> sent(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (const auto& [name, payload] : sock.emitted)
            if (name == event) out.push_back(payload);
        return out;
    }
    std::vector<std::string> sentCodes() const {
        std::vector<std::string> out;
        for (const auto& r : sent("req")) out.push_back(r.value("en", ""));
        return out;
    }
    // Link lost, reconnection started, re-login pending.
    std::tuple<bool, bool, bool> flags() const {
        const net::Reconnection& r = handler->reconnection;
        return {r.linkLost(), r.reconnectionStarted(), r.reloginPending()};
    }

    Dispatcher* dispatcher = nullptr;
    SocketHandler* handler = nullptr;
    FakeSocket::Shared sock;
    FakeSocket* fake = nullptr;
};

}  // namespace nettest
