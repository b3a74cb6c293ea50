// tonk-server against our own socket.io client (net/transport), the one the game uses.
#include <gtest/gtest.h>

#include <thread>

#include "engine/main_queue.h"
#include "net/transport/socket_client.h"
#include "server/server_app.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

using nlohmann::json;

bool pumpUntil(engine::MainQueue& queue, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class OwnClientTest : public testing::Test {
protected:
    void SetUp() override {
        ServerSettings s;
        s.port = 0;
        s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        s.EncIvString = "NAMiiwF9wqgQsSH0";
        s.pingIntervalMs = 100;  // several heartbeats pass during the test
        s.pingTimeoutMs = 300;
        s.config = {{"AV", "0"}, {"IV", "0"}};
        app = std::make_unique<ServerApp>(s, dir.file("players.db"));
        const uint16_t port = app->start();
        client = transport::makeSocketClient(queue);
        client->setAddress("ws://127.0.0.1:" + std::to_string(port) +
                           "/socket.io/?EIO=4&transport=websocket");
        client->on("open", [this](const json&) { opened = true; });
        client->on("close", [this](const json&) { closed = true; });
        client->on("error", [this](const json&) { closed = true; });
        client->on("res", [this](const json& payload) { replies.push_back(payload); });
        client->on("hb", [this](const json&) { ++heartbeats; });
        client->connect();
        ASSERT_TRUE(pumpUntil(queue, [this] { return opened || closed; }));
        ASSERT_TRUE(opened);
    }
    void TearDown() override {
        if (client) client->close();
        queue.drain();
    }

    json ask(const std::string& en, const json& data, const std::string& answer) {
        const size_t before = replies.size();
        EXPECT_TRUE(client->emit("req", {{"en", en}, {"data", data}}));
        json found;
        pumpUntil(queue, [&] {
            for (size_t i = before; i < replies.size(); ++i)
                if (replies[i]["en"] == answer || replies[i]["en"] == en) {
                    found = replies[i];
                    return true;
                }
            return false;
        });
        return found;
    }

    test::TempDir dir;
    std::unique_ptr<ServerApp> app;
    engine::MainQueue queue;
    std::unique_ptr<transport::SocketClient> client;
    bool opened = false;
    bool closed = false;
    int heartbeats = 0;
    std::vector<json> replies;
};

TEST_F(OwnClientTest, LoginJoinLeaveAndHeartbeat) {
    json gl = ask("GL", {{"fid", "fb-own"}, {"un", "Own"}}, "GL");
    ASSERT_EQ(gl["status"], "success") << gl.dump();
    const std::string id = gl["data"]["_id"];

    json gt = ask("STAJ", {{"bv", 10}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51},
                           {"gameType", "freePlay"}, {"isdrink", 0}},
                  "GT");
    EXPECT_EQ(gt["en"], "GT");
    EXPECT_EQ(gt["data"]["pi"][0]["ui"]["_id"], id);

    json lt = ask("LT", json::object(), "LT");
    EXPECT_EQ(lt["data"]["uid"], id);

    ASSERT_TRUE(client->emit("hb", json::object()));
    EXPECT_TRUE(pumpUntil(queue, [this] { return heartbeats == 1; }));
}

TEST_F(OwnClientTest, StaysConnectedThroughManyServerPings) {
    // With a 100 ms ping interval, twenty round trips of requests span several heartbeats; a
    // client that failed to answer them would be dropped after the 0.3 s timeout.
    for (int i = 0; i < 20; ++i) {
        json lb = ask("LB", {{"type", "global"}}, "LB");
        EXPECT_EQ(lb["status"], "error");  // not logged in: still an answer
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(client->isConnected());
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace server
