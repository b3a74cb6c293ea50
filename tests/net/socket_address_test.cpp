#include "net/socket_address.h"

#include <gtest/gtest.h>

#include "state/config.h"

namespace {

struct AddressCase {
    const char* host;
    const char* port;
    const char* proto;
    const char* expected;
};

TEST(SocketAddress, Table) {
    const char* path = "/socket.io/?EIO=4&transport=websocket";
    const AddressCase cases[] = {
        {"127.0.0.1", "47600", "http", "ws://127.0.0.1:47600"},
        {"game.example", "443", "https", "wss://game.example:443"},
        {"game.example", "443", "wss", "wss://game.example:443"},
        {"game.example", "80", "", "wss://game.example:80"},
        {"game.example", "80", "HTTP", "wss://game.example:80"},
        {"[::1]", "3000", "http", "ws://[::1]:3000"},
        {"", "80", "http", ""},
        {"host", "", "http", ""},
        {"host", "0", "http", ""},
        {"host", "65536", "http", ""},
        {"host", "80a", "http", ""},
        {"evil.example/x?", "80", "http", ""},
        {"user@host", "80", "http", ""},
        {"ho st", "80", "http", ""},
        // A colon or bracket outside a whole bracketed literal would be read as a port or junk.
        {"[::ffff:127.0.0.1]", "80", "http", "ws://[::ffff:127.0.0.1]:80"},
        {"::1", "80", "http", ""},
        {"host:99", "80", "http", ""},
        {".[::1]", "443", "https", ""},
        {"[::1]:99", "80", "http", ""},
        {"[::1", "80", "http", ""},
        {"[]", "80", "http", ""},
        {"[host]", "80", "http", ""},
    };
    for (const auto& c : cases) {
        Config config;
        config.host = c.host;
        config.port = c.port;
        config.proto = c.proto;
        // An empty expectation means refusal: the result must then be wholly empty, not the bare
        // path.
        const std::string expected = *c.expected ? std::string(c.expected) + path : "";
        EXPECT_EQ(net::socketAddress(config), expected) << c.host << ":" << c.port;
    }
}

TEST(SocketAddress, DocumentWithoutProtoGivesWs) {
    std::string error;
    auto config =
        Config::fromDocument(nlohmann::json{{"host", "h"}, {"port", 1}, {"config", {{"AV", 1}, {"IV", 1}}}}, error);
    ASSERT_TRUE(config);
    EXPECT_EQ(net::socketAddress(*config), "ws://h:1/socket.io/?EIO=4&transport=websocket");
}

struct VersionCase {
    const char* app;
    float AV;
    bool allowed;
};

TEST(VersionGate, Table) {
    const VersionCase cases[] = {
        {"1.9", 2.0f, false}, {"2.0", 2.0f, true},  {"2.1", 2.0f, true}, {"0.1.0", 0.1f, true}, {"0.1.0", 0.2f, false},
        {"10", 9.5f, true},   {"abc", 0.0f, false}, {"", 0.0f, false},   {"3", 3.0f, true},     {"1.25", 1.3f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(net::versionAllowed(c.app, c.AV), c.allowed) << c.app << " vs " << c.AV;
}

TEST(Heartbeat, MissCounting) {
    struct Step {
        bool pong;
        int after;
    };
    // Three misses stay counted, the fourth starts again from 0, an answer always resets.
    const Step steps[] = {{false, 1}, {false, 2}, {false, 3}, {false, 0}, {false, 1},
                          {true, 0},  {false, 1}, {true, 0},  {true, 0}};
    // Carried from step to step, so the order of the rows matters.
    int counter = 0;
    for (const auto& s : steps) {
        counter = net::nextPingMissCount(counter, s.pong);
        EXPECT_EQ(counter, s.after);
    }
}

}  // namespace
