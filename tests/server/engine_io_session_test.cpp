/*
 * Feeds text frames to an EngineIoSession with no socket and checks the FrameOutcome that comes
 * back: replies to send, whether the client joined or left, whether to close, an event to pass on,
 * a problem to log. A frame starts with the Engine.IO digit, and after the message digit 4 comes
 * the Socket.IO digit, so 40 joins and 42 carries an event. The session remembers the join and the
 * unanswered ping, so the order of frames matters and an event needs a 40 before it.
 */
#include <gtest/gtest.h>

#include "protocol/engine_io.h"
#include "server/sio/engine_io_session.h"

namespace server::sio {
namespace {

TEST(EngineIoSession, OpenFrameAnnouncesTheHeartbeatAndPayloadLimit) {
    // Three different numbers, so a swap of interval, timeout and payload limit in the frame would
    // show.
    EngineIoSession session("abc", 300, 200, 5000);
    const std::string frame = session.openFrame();
    ASSERT_EQ(frame[0], '0');
    auto info = transport::eio::decodeOpen(frame.substr(1));
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->sid, "abc");
    EXPECT_TRUE(info->upgrades.empty());
    EXPECT_EQ(info->pingInterval, 300);
    EXPECT_EQ(info->pingTimeout, 200);
    EXPECT_EQ(info->maxPayload, 5000u);
}

// An event frame whose argument is `levels` arrays deep, so the whole EVENT array is one more.
std::string nestedEventFrame(std::size_t levels) {
    // With levels = 2 this gives 42["req",[[]]], which is 3 arrays deep counting the outer one. So
    // 63 reaches the limit of 64, and 64 goes one past it.
    return "42[\"req\"," + std::string(levels, '[') + std::string(levels, ']') + "]";
}

TEST(EngineIoSession, FramesAndWhatTheyDo) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // frames sent first
        std::string frame;
        std::string replyStartsWith;  // "" = no reply
        bool connected, disconnected, close, event, problem;
    };
    const std::vector<std::string> joined = {"40"};
    const Case cases[] = {
        {"connect main namespace", {}, "40", "40{\"sid\":", true, false, false, false, false},
        {"connect with auth", {}, "40{\"token\":1}", "40{\"sid\":", true, false, false, false, false},
        {"second connect is not a new join", joined, "40", "40{", false, false, false, false, false},
        {"other namespace refused", {}, "40/admin,", "44/admin,{\"message\":", false, false, false, false, false},
        {"event after join", joined, "42[\"req\",{\"en\":\"GL\"}]", "", false, false, false, true, false},
        {"event before join", {}, "42[\"req\",{}]", "", false, false, false, false, true},
        {"event that is no array", joined, "42{\"a\":1}", "", false, false, false, false, true},
        {"not json", joined, "42[\"req\",", "", false, false, false, false, true},
        {"leave namespace", joined, "41", "", false, true, true, false, false},
        {"engine close", joined, "1", "", false, true, true, false, false},
        {"empty frame", {}, "", "", false, false, false, false, true},
        {"unknown type", {}, "9", "", false, false, false, false, true},
        {"binary event refused", joined, "451-[\"req\",{\"_placeholder\":true,\"num\":0}]", "", false, false, false,
         false, true},
        {"nested to the limit", joined, nestedEventFrame(63), "", false, false, false, true, false},
        {"nested past the limit ends the connection", joined, nestedEventFrame(64), "", false, true, true, false, true},
        {"nested past the limit before join", {}, nestedEventFrame(64), "", false, false, true, false, true},
        {"the frame that crashed the server", joined, nestedEventFrame(131000), "", false, true, true, false, true},
    };
    for (const Case& c : cases) {
        // A new session for each case, so no case inherits a join or a close from the one before.
        EngineIoSession session("sid", 25000, 20000, 1000000);
        // These outcomes are dropped; only the last frame is judged. That is why a second 40
        // expects connected to be false though the session is joined.
        for (const std::string& f : c.before) session.onFrame(f);
        FrameOutcome out = session.onFrame(c.frame);
        SCOPED_TRACE(c.name);
        if (c.replyStartsWith.empty()) {
            EXPECT_TRUE(out.replies.empty());
        } else {
            ASSERT_EQ(out.replies.size(), 1u);
            // rfind with position 0 can match only at the start, so this tests a prefix; the rest
            // of the reply, such as the sid, is left open.
            EXPECT_EQ(out.replies[0].rfind(c.replyStartsWith, 0), 0u) << out.replies[0];
        }
        EXPECT_EQ(out.connected, c.connected);
        EXPECT_EQ(out.disconnected, c.disconnected);
        EXPECT_EQ(out.close, c.close);
        EXPECT_EQ(out.event.has_value(), c.event);
        EXPECT_EQ(!out.problem.empty(), c.problem) << out.problem;
    }
}

TEST(EngineIoSession, ARefusalForNestingSaysWhyInOneShortLine) {
    EngineIoSession session("sid", 25000, 20000, 1000000);
    session.onFrame("40");
    // The frame is 262010 characters long, well under the 1000000 given as payload limit, so depth
    // and not size is what gets it refused.
    FrameOutcome out = session.onFrame(nestedEventFrame(131000));
    EXPECT_TRUE(out.close);
    EXPECT_FALSE(session.isConnected());
    EXPECT_NE(out.problem.find("nested deeper than 64 levels"), std::string::npos) << out.problem;
    EXPECT_NE(out.problem.find("connection closed"), std::string::npos) << out.problem;
    EXPECT_LT(out.problem.size(), 120u) << "the log gets the reason, never the frame";
}

TEST(EngineIoSession, EventCarriesNameAndArguments) {
    EngineIoSession session("sid", 25000, 20000, 1000000);
    session.onFrame("40");
    FrameOutcome out = session.onFrame(R"(42["req",{"en":"LB","data":{"type":"global"}}])");
    ASSERT_TRUE(out.event);
    EXPECT_EQ(out.event->name, "req");
    // The name is taken off the array, so its two elements leave one argument.
    ASSERT_EQ(out.event->args.size(), 1u);
    EXPECT_EQ(out.event->args[0]["en"], "LB");
}

TEST(EngineIoSession, PongClearsTheOutstandingPing) {
    EngineIoSession session("sid", 25000, 20000, 1000000);
    EXPECT_FALSE(session.pongOverdue());
    EXPECT_EQ(session.ping(), "2");
    // No time has passed: this is true from the moment ping() returns until a pong arrives, so it
    // is for the caller to ask at the right time.
    EXPECT_TRUE(session.pongOverdue());
    EXPECT_TRUE(session.onFrame("3").pong) << "the answer to the ping (the next one is due from now)";
    EXPECT_FALSE(session.pongOverdue());
    EXPECT_FALSE(session.onFrame("3").pong) << "a pong nobody asked for schedules nothing";
}

}  // namespace
}  // namespace server::sio
