#pragma once
// A player of tonk-server on our own socket.io client (net/, the one the game uses),
// driven by a test: it logs in, asks and waits for what arrives, on its own main queue.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/main_queue.h"
#include "net/socket_client.h"

namespace server::test {

using nlohmann::json;

// Drains the queue until the condition holds, for at most `limit` of real time.
inline bool pumpUntil(engine::MainQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One player on our socket client, with everything it received.
class SocketPlayer {
public:
    SocketPlayer(engine::MainQueue& queue, uint16_t port)
        : SocketPlayer(queue, "ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=4&transport=websocket") {}
    // Any address (wss:// too), with the client's options.
    SocketPlayer(engine::MainQueue& queue, const std::string& address, transport::SocketOptions options = {})
        : queue_(queue) {
        client_ = transport::makeSocketClient(queue.poster(), std::move(options));
        client_->setAddress(address);
        client_->on("open", [this](const json&) { opened = true; });
        client_->on("close", [this](const json&) { closed = true; });
        client_->on("error", [this](const json& e) {
            closed = true;
            error = e.value("message", "");
        });
        client_->on("res", [this](const json& payload) { seen.push_back(payload); });
        client_->on("hb", [this](const json&) { ++heartbeats; });
        client_->connect();
        pumpUntil(queue_, [this] { return opened || closed; });
    }
    ~SocketPlayer() {
        client_->close();
        queue_.drain();
    }

    // The first message with code `en` (or `answer`) that arrives after it is sent.
    json ask(const std::string& en, const json& data, const std::string& answer = "") {
        const size_t before = seen.size();
        EXPECT_TRUE(client_->emit("req", {{"en", en}, {"data", data}}));
        return waitFor([&](const json& m) { return m["en"] == en || m["en"] == answer; }, before);
    }
    json waitFor(const std::function<bool(const json&)>& test, size_t from = 0) {
        json found;
        pumpUntil(queue_, [&] {
            for (size_t i = from; i < seen.size(); ++i)
                if (test(seen[i])) {
                    found = seen[i];
                    return true;
                }
            return false;
        });
        return found;
    }
    std::string login(const std::string& fid, const std::string& name) {
        json gl = ask("GL", {{"fid", fid}, {"un", name}, {"ult", "FB"}});
        EXPECT_EQ(gl["status"], "success") << gl.dump();
        return gl["data"].value("_id", "");
    }
    transport::SocketClient& client() { return *client_; }

    bool opened = false;
    bool closed = false;
    int heartbeats = 0;
    std::string error;  // what the client reported when the session ended in "error"
    std::vector<json> seen;

private:
    engine::MainQueue& queue_;
    std::unique_ptr<transport::SocketClient> client_;
};

}  // namespace server::test
