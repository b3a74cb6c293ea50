/*
 * Exercises the scripted server through its own sockets, without the rest of the client. A test
 * typically attaches a Listener, connects and drains the main queue by hand in place of a frame;
 * checks before and after a drain separate what happens at once from what is queued. The fixture
 * clears the shared queue after each test so that leftovers do not run in the next.
 */
#include "engine/main_queue.h"
#include "tests/support/headless_app.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Collects what a socket reports, the way SocketHandler listens.
struct Listener {
    std::vector<std::pair<std::string, json>> heard;
    void attach(transport::SocketClient& s) {
        for (const char* event : {"open", "error", "close", "res"}) {
            // The handler holds a pointer to this Listener, so the Listener must stay where it is
            // for as long as events can reach it.
            s.on(event, [this, event](const json& payload) { heard.emplace_back(event, payload); });
        }
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& [e, p] : heard) out.push_back(e);
        return out;
    }
};

class ScriptedServerTest : public ::testing::Test {
protected:
    void TearDown() override { engine::MainQueue::instance().clear(); }
    void runQueue() { engine::MainQueue::instance().drain(); }
};

TEST_F(ScriptedServerTest, ConnectOpensOnTheNextFrameAndRecordsEmits) {
    support::ScriptedServer server;
    auto socket = server.makeSocket();
    Listener listener;
    listener.attach(*socket);
    socket->setAddress("ws://127.0.0.1:47600/socket.io/?EIO=4&transport=websocket");
    EXPECT_FALSE(socket->emit("req", {{"en", "GL"}}));  // not connected yet: nothing sent
    socket->connect();
    // connect() only queues the open; the socket counts as connected once the queue has run.
    EXPECT_FALSE(socket->isConnected());
    runQueue();
    EXPECT_TRUE(socket->isConnected());
    EXPECT_EQ(listener.events(), std::vector<std::string>{"open"});
    EXPECT_EQ(server.lastAddress(), "ws://127.0.0.1:47600/socket.io/?EIO=4&transport=websocket");

    EXPECT_TRUE(socket->emit("req", {{"en", "GL"}, {"data", {{"un", "ann"}}}}));
    EXPECT_TRUE(socket->emit("hb", json::object()));
    EXPECT_TRUE(socket->emit("req", {{"en", "STAJ"}, {"data", {{"bv", 100}}}}));
    EXPECT_EQ(server.emitted().size(), 3u);
    // Three emits were recorded but only two codes come back, because hb is not a req event.
    EXPECT_EQ(server.requestCodes(), (std::vector<std::string>{"GL", "STAJ"}));
    ASSERT_EQ(server.requests("GL").size(), 1u);
    EXPECT_EQ(server.requests("GL")[0]["un"], "ann");
    EXPECT_TRUE(server.requests("PPC").empty());
}

TEST_F(ScriptedServerTest, RepliesArriveAsResEnvelopesInOrder) {
    support::ScriptedServer server;
    auto socket = server.makeSocket();
    Listener listener;
    listener.attach(*socket);
    socket->connect();
    runQueue();
    server.respond("GL", {{"chips", 5000}});
    server.respond("STAJ", json::object(), "error", "Not enough chips");
    // The one event heard is the open from the first drain; both replies are still queued.
    EXPECT_EQ(listener.heard.size(), 1u);  // nothing before the frame
    runQueue();
    ASSERT_EQ(listener.heard.size(), 3u);
    EXPECT_EQ(listener.heard[1].second,
              (json{{"en", "GL"}, {"status", "success"}, {"message", ""}, {"data", {{"chips", 5000}}}}));
    EXPECT_EQ(listener.heard[2].second["status"], "error");
    EXPECT_EQ(listener.heard[2].second["message"], "Not enough chips");
}

TEST_F(ScriptedServerTest, RefusedConnectionReportsOneError) {
    support::ScriptedServer server;
    server.acceptConnections = false;
    auto socket = server.makeSocket();
    Listener listener;
    listener.attach(*socket);
    socket->connect();
    runQueue();
    EXPECT_EQ(listener.events(), std::vector<std::string>{"error"});
    EXPECT_FALSE(socket->isConnected());
    // A refused attempt is counted like a successful one.
    EXPECT_EQ(server.connectCount(), 1);
}

TEST_F(ScriptedServerTest, DropReportsOneCloseAndStopsDelivery) {
    support::ScriptedServer server;
    auto socket = server.makeSocket();
    Listener listener;
    listener.attach(*socket);
    socket->connect();
    runQueue();
    server.drop();
    // The first drop already marked the socket as disconnected, so this one must not queue another
    // close.
    server.drop();
    EXPECT_FALSE(socket->isConnected());
    EXPECT_FALSE(server.clientConnected());
    // The socket is still registered and the reply is queued, but it is discarded when it runs
    // because the connection is down.
    server.respond("GL");
    runQueue();
    EXPECT_EQ(listener.events(), (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(socket->emit("req", {{"en", "GL"}}));
    socket->connect();  // the caller reconnects on its own schedule
    runQueue();
    EXPECT_TRUE(socket->isConnected());
    EXPECT_EQ(server.connectCount(), 2);
}

TEST_F(ScriptedServerTest, CloseReportsAtOnceAndPendingEventsAreDropped) {
    support::ScriptedServer server;
    auto socket = server.makeSocket();
    Listener listener;
    listener.attach(*socket);
    socket->connect();
    runQueue();
    server.respond("GL");
    socket->close();
    // The close is heard without draining the queue, while the GL reply is still waiting in it.
    EXPECT_EQ(listener.events(), (std::vector<std::string>{"open", "close"}));
    runQueue();
    // The drain ran the waiting reply, which found the socket disconnected and raised nothing.
    EXPECT_EQ(listener.events(), (std::vector<std::string>{"open", "close"}));
    socket->close();  // closing twice reports nothing more
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST_F(ScriptedServerTest, ASocketOutlivingItsServerOrDyingEarlyIsHarmless) {
    auto server = std::make_unique<support::ScriptedServer>();
    auto socket = server->makeSocket();
    socket->connect();
    server.reset();
    // The socket is still alive, so its queued open runs and marks it connected even though the
    // server is gone.
    runQueue();
    socket->connect();
    // The emit is refused because the server's flag is false, although the socket still counts
    // itself as connected.
    EXPECT_FALSE(socket->emit("req", json::object()));

    support::ScriptedServer other;
    auto early = other.makeSocket();
    early->connect();
    // Destroying the socket clears its own flag, so the queued open is skipped, and takes it off
    // the server's list, so the later GL reply has nobody to go to.
    early.reset();  // its "open" is still queued
    runQueue();
    other.respond("GL");
    runQueue();
}

}  // namespace
