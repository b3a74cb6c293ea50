#include "net/socket_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/log.h"

#include "engine/main_queue.h"
#include "tests/interop/node_peer.h"
#include "tests/net/pump.h"
#include "tests/support/test_cert.h"

namespace transport {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using test::NodePeer;
using test::pumpFor;
using test::pumpUntil;

std::string address(int port, const std::string& scheme = "ws", const std::string& host = "127.0.0.1") {
    return scheme + "://" + host + ":" + std::to_string(port) + "/socket.io/?EIO=4&transport=websocket";
}

// Everything a client reported, in order; each report must arrive on the thread that drains the
// queue, never on the network thread.
struct Recorder {
    std::vector<std::pair<std::string, json>> events;
    std::thread::id mainThread = std::this_thread::get_id();

    void listen(SocketClient& client) {
        for (const char* name : {"open", "error", "close", "res", "hb"})
            client.on(name, [this, name](const json& payload) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread) << name;
                events.emplace_back(name, payload);
            });
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.first == name;
        return n;
    }
    int ends() const { return count("error") + count("close"); }
    const json& last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == name) return it->second;
        static const json none;
        return none;
    }
};

class SocketClientTest : public ::testing::Test {
protected:
    void TearDown() override { queue.clear(); }

    std::unique_ptr<SocketClient> connected(const NodePeer& peer, SocketOptions options = {}) {
        auto client = makeSocketClient(queue.poster(), options);
        rec.listen(*client);
        client->setAddress(address(peer.port()));
        client->connect();
        EXPECT_TRUE(pumpUntil(queue, [&] { return rec.count("open") > 0 || rec.ends() > 0; }));
        EXPECT_EQ(rec.count("open"), 1) << rec.last("error").dump();
        return client;
    }

    // Asks the peer for its counters through the ordinary request path.
    json stats(SocketClient& client) {
        const auto before = rec.count("res");
        client.emit("cmd", json{{"do", "stats"}});
        pumpUntil(queue, [&] { return rec.count("res") > before; });
        return rec.last("res");
    }

    engine::MainQueue queue;
    Recorder rec;
};

TEST_F(SocketClientTest, HandshakeJoinsTheNamespace) {
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    EXPECT_TRUE(client->isConnected());
    EXPECT_FALSE(rec.last("open").value("sid", "").empty());

    client->connect();  // already connected: nothing happens
    pumpFor(queue, 200ms);
    EXPECT_EQ(rec.count("open"), 1);
    EXPECT_TRUE(client->isConnected());
}

TEST_F(SocketClientTest, RequestOutReplyIn) {
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    const json data = {{"name", "Jörg ♠"}, {"chips", 1500}, {"list", {1, 2, 3}}};
    ASSERT_TRUE(client->emit("req", json{{"en", "GL"}, {"data", data}}));
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("res") > 0; }));
    EXPECT_EQ(rec.last("res"), (json{{"en", "GL"}, {"status", "success"}, {"data", data}}));

    ASSERT_TRUE(client->emit("hb", json::object()));
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("hb") > 0; }));
    EXPECT_EQ(rec.last("hb"), json::object());
}

TEST_F(SocketClientTest, OneHandlerPerEventTheLatestWins) {
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    int second = 0;
    client->on("res", [&](const json&) { ++second; });
    client->emit("req", json{{"en", "X"}});
    ASSERT_TRUE(pumpUntil(queue, [&] { return second > 0; }));
    EXPECT_EQ(rec.count("res"), 0);
}

TEST_F(SocketClientTest, NothingIsSentBeforeTheNamespaceIsJoined) {
    auto client = makeSocketClient(queue.poster());
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->emit("req", json::object()));
}

TEST_F(SocketClientTest, AnswersServerPings) {
    // The server drops a client that misses a pong within 500 ms; pings come every 100 ms.
    NodePeer peer("tests/net/sio_server.js", R"({"pingInterval":100,"pingTimeout":500})");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    ASSERT_TRUE(pumpUntil(queue, [&] { return stats(*client).value("pongs", 0) >= 5 || rec.ends() > 0; }));
    EXPECT_EQ(rec.ends(), 0) << rec.events.back().second.dump();
    EXPECT_TRUE(client->isConnected());
}

struct DropCase {
    std::string name;
    std::string serverOptions;
    json command;
    std::string reported;  // "close" for an orderly end, "error" for a failure
    std::string mentions;
    std::size_t maxIncoming = 16 * 1024 * 1024;
};

class SocketDrops : public SocketClientTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(SocketDrops, EndInExactlyOneReportAndNoReconnect) {
    const auto& c = GetParam();
    NodePeer peer("tests/net/sio_server.js", c.serverOptions);
    ASSERT_TRUE(peer.running()) << peer.failure();
    SocketOptions options;
    options.maxIncomingMessage = c.maxIncoming;
    auto client = connected(peer, options);
    client->emit("cmd", c.command);
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.ends() > 0; }));
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->emit("req", json::object()));
    pumpFor(queue, 400ms);  // room for a second report or a reconnect, which must not come
    EXPECT_EQ(rec.ends(), 1);
    ASSERT_EQ(rec.count(c.reported), 1);
    EXPECT_EQ(rec.count("open"), 1);
    const auto& payload = rec.last(c.reported);
    const std::string text = payload.value("message", payload.value("reason", ""));
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SocketDrops,
    ::testing::Values(
        DropCase{"ServerDisconnects", "{}", {{"do", "drop"}}, "close", "disconnected"},
        DropCase{"ServerClosesEngineIo", "{}", {{"do", "closeEio"}}, "close", "Engine.IO"},
        DropCase{"ServerVanishes", "{}", {{"do", "kill"}}, "error", "connection lost"},
        DropCase{"ServerStopsPinging", R"({"pingInterval":100,"pingTimeout":100})", {{"do", "stopPing"}}, "error",
                 "no heartbeat"},
        DropCase{"HalfOpenConnection", R"({"pingInterval":100,"pingTimeout":100})", {{"do", "freeze"}, {"ms", 1500}},
                 "error", "no heartbeat"},
        DropCase{"NonJsonEvent", "{}", {{"do", "badJson"}}, "error", "not JSON"},
        // Nested deep enough to overflow the stack of whoever copies the tree.
        DropCase{"DeepArrayEvent", "{}", {{"do", "deep"}, {"levels", 131000}, {"open", "["}, {"close", "]"}}, "error",
                 "nested deeper than 64 levels"},
        DropCase{"DeepObjectEvent", "{}",
                 {{"do", "deep"}, {"levels", 53000}, {"open", "{\"a\":"}, {"inner", "1"}, {"close", "}"}}, "error",
                 "nested deeper than 64 levels"},
        DropCase{"FrameOverOurLimit", "{}", {{"do", "big"}, {"bytes", 5000}}, "error", "over 1000 bytes", 1000}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST_F(SocketClientTest, ReconnectingStartsANewSession) {
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    const auto firstSid = rec.last("open")["sid"];
    client->emit("cmd", json{{"do", "drop"}});
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.ends() == 1; }));
    client->connect();
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("open") == 2; }));
    EXPECT_NE(rec.last("open")["sid"], firstSid);
    EXPECT_EQ(stats(*client).value("en", ""), "stats");
}

TEST_F(SocketClientTest, PacketOverTheServersMaxPayloadIsNotSent) {
    NodePeer peer("tests/net/sio_server.js", R"({"maxPayload":1000})");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    EXPECT_FALSE(client->emit("req", json{{"en", "big"}, {"data", std::string(2000, 'z')}}));
    EXPECT_FALSE(client->isConnected());
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.ends() > 0; }));
    pumpFor(queue, 200ms);
    EXPECT_EQ(rec.count("error"), 1);
    EXPECT_NE(rec.last("error").value("message", "").find("maxPayload of 1000"), std::string::npos);

    client->connect();
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("open") == 2; }));
    EXPECT_EQ(stats(*client).value("received", -1), 0);
}

TEST_F(SocketClientTest, RefusedNamespaceReportsTheServersMessage) {
    NodePeer peer("tests/net/sio_server.js", R"({"refuse":"Not authorized"})");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = makeSocketClient(queue.poster());
    rec.listen(*client);
    client->setAddress(address(peer.port()));
    client->connect();
    ASSERT_TRUE(pumpUntil(queue, [&] { return rec.ends() > 0; }));
    pumpFor(queue, 200ms);
    EXPECT_EQ(rec.count("open"), 0);
    EXPECT_EQ(rec.count("error"), 1);
    EXPECT_EQ(rec.last("error")["message"], "Not authorized");
}

TEST_F(SocketClientTest, CloseWhileConnectedReportsCloseOnce) {
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    auto client = connected(peer);
    client->close();
    EXPECT_FALSE(client->isConnected());
    client->close();  // a second close has nothing left to close
    pumpFor(queue, 300ms);
    EXPECT_EQ(rec.count("close"), 1);
    EXPECT_EQ(rec.ends(), 1);
}

// A listener that accepts TCP connections (through the kernel backlog) but never answers.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(SocketClientTest, CloseDuringConnectReportsOnlyClose) {
    SilentListener silent;
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    for (int port : {silent.port(), peer.port()}) {
        rec.events.clear();
        auto client = makeSocketClient(queue.poster());
        rec.listen(*client);
        client->setAddress(address(port));
        client->connect();
        client->close();
        pumpFor(queue, 400ms);
        EXPECT_EQ(rec.count("open"), 0) << port;
        EXPECT_EQ(rec.count("close"), 1) << port;
        EXPECT_EQ(rec.ends(), 1) << port;
    }
}

TEST_F(SocketClientTest, ConnectFailuresReportOneError) {
    SilentListener silent;
    const int closedPort = [] {
        SilentListener gone;
        return gone.port();
    }();
    struct Case {
        std::string url;
        std::string mentions;
    };
    for (const auto& c : std::vector<Case>{{address(silent.port()), "timed out"},
                                           {address(closedPort), "cannot connect"},
                                           {"http://127.0.0.1/", "scheme"},
                                           {"", "socket address"}}) {
        rec.events.clear();
        SocketOptions options;
        options.connectTimeout = 300ms;
        auto client = makeSocketClient(queue.poster(), options);
        rec.listen(*client);
        client->setAddress(c.url);
        client->connect();
        ASSERT_TRUE(pumpUntil(queue, [&] { return rec.ends() > 0; })) << c.url;
        pumpFor(queue, 100ms);
        EXPECT_EQ(rec.count("error"), 1) << c.url;
        EXPECT_EQ(rec.ends(), 1) << c.url;
        EXPECT_NE(rec.last("error").value("message", "").find(c.mentions), std::string::npos)
            << c.url << ": " << rec.last("error").dump();
    }
}

TEST_F(SocketClientTest, DestroyingTheClientInAnyStateJoinsCleanly) {
    SilentListener silent;
    NodePeer peer("tests/net/sio_server.js");
    ASSERT_TRUE(peer.running()) << peer.failure();
    { auto idle = makeSocketClient(queue.poster()); }
    {
        auto connecting = makeSocketClient(queue.poster());
        connecting->setAddress(address(silent.port()));
        connecting->connect();
    }
    {
        auto live = connected(peer);
        live->emit("req", json{{"en", "X"}});
    }
    // Whatever the dead clients had posted reaches no handler.
    const auto seen = rec.events.size();
    queue.drain();
    EXPECT_EQ(rec.events.size(), seen);
    EXPECT_EQ(rec.ends(), 0);
}

// wss:// against a server with a certificate made for the test by the openssl tool.
class SecureSocketTest : public SocketClientTest {
protected:
    static void SetUpTestSuite() { certs_ = std::make_unique<test::TestCerts>(); }
    static void TearDownTestSuite() { certs_.reset(); }
    void SetUp() override { ASSERT_TRUE(certs_->made()) << "the openssl tool could not make a certificate"; }

    static inline std::unique_ptr<test::TestCerts> certs_;
};

// What the process logged while it lives; the socket logs from its worker thread.
class LogCapture {
public:
    LogCapture() {
        engine::Log::setSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::setSink(nullptr); }

    bool mentions(const std::string& text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(SecureSocketTest, VerifiesTheChainAndTheHostName) {
    struct Case {
        std::string cert, trusted, host;
        bool opens;
        std::string why;  // what the error and the log say of a refused certificate
    };
    LogCapture log;
    for (const auto& c : std::vector<Case>{{"good", "good", "127.0.0.1", true, ""},
                                           {"good", "good", "localhost", true, ""},
                                           {"good", "", "127.0.0.1", false, "self-signed certificate"},
                                           {"other", "other", "127.0.0.1", false, "IP address mismatch"},
                                           {"other", "other", "localhost", false, "hostname mismatch"}}) {
        SCOPED_TRACE(c.cert + " " + c.host);
        NodePeer peer("tests/net/sio_server.js", certs_->peerOptions(c.cert));
        ASSERT_TRUE(peer.running()) << peer.failure();
        rec.events.clear();
        log.clear();
        SocketOptions options;
        if (!c.trusted.empty()) options.caFile = certs_->pem(c.trusted);
        auto client = makeSocketClient(queue.poster(), options);
        rec.listen(*client);
        client->setAddress(address(peer.port(), "wss", c.host));
        client->connect();
        ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("open") + rec.ends() > 0; }));
        EXPECT_EQ(rec.count("open"), c.opens ? 1 : 0) << rec.last("error").dump();
        if (c.opens) {
            client->emit("req", json{{"en", "TLS"}});
            ASSERT_TRUE(pumpUntil(queue, [&] { return rec.count("res") > 0; }));
            EXPECT_EQ(rec.last("res")["en"], "TLS");
            EXPECT_FALSE(log.mentions("certificate problem"));
        } else {
            const std::string error = rec.last("error").value("message", "");
            EXPECT_NE(error.find("TLS"), std::string::npos) << error;
            // Worded as the configuration fetch's refusal is, so one search of the log finds both.
            EXPECT_NE(error.find("SSL certificate problem: " + c.why), std::string::npos) << error;
            EXPECT_TRUE(log.mentions("SSL certificate problem: " + c.why)) << "the refusal is logged with its reason";
        }
    }
}

}  // namespace
}  // namespace transport
