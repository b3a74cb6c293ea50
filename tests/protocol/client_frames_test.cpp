// The client's reading of a session's frames, shared by the desktop's and the browser's socket
// clients: each script of server frames and the calls it must make on the session.
#include "protocol/client_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace transport {
namespace {

// Writes every call down as one line; joined() also makes the session connected, fail() and
// finish() end it, as the real sessions do.
class Recorder : public ClientFrameSink {
public:
    // Calls in the order they were made; the tests compare the whole list, so an extra or missing
    // call fails as well.
    std::vector<std::string> calls;
    void send(std::string frame) override { calls.push_back("send " + frame); }
    void fail(std::string message) override {
        calls.push_back("fail " + message);
        connected_ = false;
    }
    void finish(std::string reason) override {
        calls.push_back("finish " + reason);
        connected_ = false;
    }
    // Only the session id and the payload limit are written down, so the scripts say nothing about
    // the ping times.
    void opened(const eio::OpenInfo& info) override {
        calls.push_back("opened " + info.sid + " " + std::to_string(info.maxPayload));
    }
    void joined(std::string sid) override {
        calls.push_back("joined " + sid);
        // From here on connected() answers true, which is how the sink tells a reader that the
        // namespace has been joined.
        connected_ = true;
    }
    // dump() writes compact JSON with sorted keys, and an event sent without an argument shows up
    // as null.
    void event(std::string name, nlohmann::json payload) override {
        calls.push_back("event " + name + " " + payload.dump());
    }
    bool connected() const override { return connected_; }

private:
    bool connected_ = false;
};

// The leading 0 is the Engine.IO packet type; the JSON after it supplies the "s1 1000" that the
// scripts expect.
const std::string kOpen = R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000})";

// The name doubles as the test's name, so it must be unique and free of spaces and punctuation.
struct Script {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> calls;
};

class ClientFramesTest : public testing::TestWithParam<Script> {};

TEST_P(ClientFramesTest, MakesTheSessionsCalls) {
    Recorder sink;
    // One reader takes the whole script because it remembers earlier frames: the same open packet
    // is right as the first frame and an error as the second.
    ClientFrameReader reader;
    for (const auto& frame : GetParam().frames) reader.read(frame, sink);
    EXPECT_EQ(sink.calls, GetParam().calls);
}

// In the first script the open packet yields "opened" and the reply "40", which asks to join the
// default namespace; the server's own 40 then yields "joined", and events pass from there. In the
// disconnect script both 41 and the later 1 call finish, so a session can be finished twice.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ClientFramesTest,
    testing::Values(
        Script{"OpenThenJoinThenEvent",
               {kOpen, R"(40{"sid":"n1"})", R"(42["GL",{"a":1}])", R"(42["TS"])"},
               {"opened s1 1000", "send 40", "joined n1", R"(event GL {"a":1})", "event TS null"}},
        Script{"PingIsAnsweredWithItsData", {kOpen, "2probe"}, {"opened s1 1000", "send 40", "send 3probe"}},
        Script{"AnythingBeforeTheOpenPacketFails", {"40"}, {"fail expected the Engine.IO open packet first"}},
        Script{"ASecondOpenPacketFails",
               {kOpen, kOpen},
               {"opened s1 1000", "send 40", "fail a second Engine.IO open packet"}},
        Script{"EventsBeforeTheNamespaceJoinsAreDropped", {kOpen, R"(42["GL",{}])"}, {"opened s1 1000", "send 40"}},
        Script{"ASecondConnectAnswerIsIgnored",
               {kOpen, R"(40{"sid":"n1"})", R"(40{"sid":"n2"})"},
               {"opened s1 1000", "send 40", "joined n1"}},
        Script{"ConnectErrorCarriesTheServersMessage",
               {kOpen, R"(44{"message":"full"})"},
               {"opened s1 1000", "send 40", "fail full"}},
        Script{"OtherNamespacesAreIgnored",
               {kOpen, R"(40{"sid":"n1"})", R"(42/admin,["GL",{}])"},
               {"opened s1 1000", "send 40", "joined n1"}},
        Script{"ServerDisconnectAndCloseFinish",
               {kOpen, R"(40{"sid":"n1"})", "41", "1"},
               {"opened s1 1000", "send 40", "joined n1", "finish the server disconnected the socket",
                "finish the server closed the Engine.IO session"}},
        Script{"GarbageFails", {kOpen, "9"}, {"opened s1 1000", "send 40", "fail engine.io: unknown packet type '9'"}}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transport
