/*
 * Runs the three layers that turn a frame into an event: JSON parsing with a depth limit,
 * Engine.IO packets, and the Socket.IO packets carried inside Engine.IO messages. Each layer is
 * checked for what it reads, what it writes back and what it refuses. Results tell two kinds of
 * refusal apart: garbled text merely fails, while text nested past the limit is also marked
 * hostile, and that mark must survive from the parser up to the packet decoders.
 */
#include <gtest/gtest.h>

#include "protocol/engine_io.h"
#include "protocol/json_input.h"
#include "protocol/socket_io.h"

namespace transport {
namespace {

using nlohmann::json;

// Text nested `levels` deep: `open` that many times, then `inner`, then `close` as often. Built as
// text, since a tree that deep is what the parser must never build.
std::string nested(std::size_t levels, std::string_view open, std::string_view inner, std::string_view close) {
    std::string text;
    // The exact final size, so even the deepest texts below are built without reallocating.
    text.reserve(levels * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// The innermost pair is itself a level: 3 levels give "[[[]]]".
std::string nestedArrays(std::size_t levels) { return nested(levels, "[", "", "]"); }
// The innermost value is a plain number and adds no level: 2 levels give {"a":{"a":1}}.
std::string nestedObjects(std::size_t levels) { return nested(levels, R"({"a":)", "1", "}"); }

TEST(JsonInput, NestingUpToTheLimitIsReadAndOneLevelMoreIsRefused) {
    struct Case {
        std::string name;
        std::string text;
        bool ok;
        // Set for too much depth alone; the garbled rows fail with this left false.
        bool hostile;
    };
    const std::size_t limit = kMaxJsonDepth;
    // More brackets than the limit allows, so the two string cases fail if brackets inside quotes
    // are counted.
    const std::string brackets(200, '[');
    // The mixed rows open two levels per repeat: 32 repeats make 64 and pass, and one more bracket
    // around them makes 65. In the last row the text is both too deep and malformed, and the depth
    // decides, so a sender cannot lose the hostile mark by adding a stray comma.
    for (const auto& c : std::vector<Case>{
             {"arrays at the limit", nestedArrays(limit), true, false},
             {"objects at the limit", nestedObjects(limit), true, false},
             {"mixed at the limit", nested(limit / 2, R"([{"k":)", "null", "}]"), true, false},
             {"arrays one past", nestedArrays(limit + 1), false, true},
             {"objects one past", nestedObjects(limit + 1), false, true},
             {"mixed one past", "[" + nested(limit / 2, R"({"k":[)", "", "]}") + "]", false, true},
             {"brackets inside a string do not count", "[\"" + brackets + "\"]", true, false},
             {"an escaped quote does not end the string", R"(["\")" + brackets + "\"]", true, false},
             // The parser stops at a NUL byte; what follows it is never built, however deep.
             {"a NUL byte ends the text", std::string("[1]") + '\0' + nestedArrays(limit + 1), true, false},
             {"garbled text", "[1,", false, false},
             {"two documents", "{} {}", false, false},
             {"deep and garbled", nestedArrays(limit + 1) + ",", false, true},
         }) {
        SCOPED_TRACE(c.name);
        auto parsed = parseJsonInput(c.text);
        EXPECT_EQ(parsed.ok(), c.ok) << parsed.error();
        EXPECT_EQ(parsed.hostile(), c.hostile);
        if (c.hostile) {
            // The number is written out here rather than taken from kMaxJsonDepth, so a change of
            // the limit has to be made in this text too.
            EXPECT_EQ(parsed.error(), "nested deeper than 64 levels");
        }
    }
}

// Just the first character is the packet type; the rest is data, left as it is. In 42["x"] the 4
// means message and 2["x"] is handed on for the Socket.IO decoder. Encoding the result must give
// the same frame again.
TEST(EngineIo, DecodesEveryPacketType) {
    struct Case {
        std::string frame;
        eio::PacketType type;
        std::string data;
    };
    for (const auto& c : std::vector<Case>{{"0{\"sid\":\"a\"}", eio::PacketType::Open, "{\"sid\":\"a\"}"},
                                           {"1", eio::PacketType::Close, ""},
                                           {"2", eio::PacketType::Ping, ""},
                                           {"2probe", eio::PacketType::Ping, "probe"},
                                           {"3", eio::PacketType::Pong, ""},
                                           {"42[\"x\"]", eio::PacketType::Message, "2[\"x\"]"},
                                           {"6", eio::PacketType::Noop, ""}}) {
        auto p = eio::decode(c.frame);
        ASSERT_TRUE(p) << c.frame << ": " << p.error();
        EXPECT_EQ(p->type, c.type) << c.frame;
        EXPECT_EQ(p->data, c.data) << c.frame;
        EXPECT_EQ(eio::encode(p.value()), c.frame);
    }
}

TEST(EngineIo, RefusesEmptyAndUnknownFrames) {
    // "/" is the character just before '0' and "7" comes just after the highest type, so both ends
    // of the digit check are tried.
    for (const char* bad : {"", "7", "x", "/"}) EXPECT_FALSE(eio::decode(bad)) << bad;
}

TEST(EngineIo, OpenPacketRoundTrips) {
    // Three different numbers, so a value that comes back in another field's place breaks the
    // comparison.
    eio::OpenInfo info{"abc", {}, 300, 200, 5000};
    auto back = eio::decodeOpen(eio::encodeOpen(info));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), info);
}

TEST(EngineIo, ReadsTheServersOpenPacket) {
    // decodeOpen takes the JSON alone; the leading 0 of the frame has already been removed by
    // eio::decode.
    auto info = eio::decodeOpen(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(info->pingInterval, 25000);
    EXPECT_EQ(info->pingTimeout, 20000);
    EXPECT_EQ(info->maxPayload, 1000000u);
}

TEST(EngineIo, RefusesBadOpenPackets) {
    // Covers text that is not a JSON object, a missing or empty sid, missing numbers, and numbers
    // given as a string, a negative or a fraction. The session's timing and size limits rest on
    // these fields, so none is replaced by a default.
    for (const char* bad : {
             "",
             "[]",
             "{not json",
             R"({"upgrades":[],"pingInterval":1,"pingTimeout":1,"maxPayload":1})",
             R"({"sid":"","pingInterval":1,"pingTimeout":1,"maxPayload":1})",
             R"({"sid":"a","pingTimeout":1,"maxPayload":1})",
             R"({"sid":"a","pingInterval":"25000","pingTimeout":1,"maxPayload":1})",
             R"({"sid":"a","pingInterval":-1,"pingTimeout":1,"maxPayload":1})",
             R"({"sid":"a","pingInterval":1,"pingTimeout":1.5,"maxPayload":1})",
             R"({"sid":"a","pingInterval":1,"pingTimeout":1})",
         })
        EXPECT_FALSE(eio::decodeOpen(bad)) << bad;
}

struct SioCase {
    std::string text;
    // Type, namespace, acknowledgement id and payload, in that order; empty braces mean no id or
    // no payload.
    sio::Packet packet;
};

class SocketIoPackets : public ::testing::TestWithParam<SioCase> {};

// Both directions are compared with the table, so each text must be the exact form that encode
// writes, not merely one that decode accepts.
TEST_P(SocketIoPackets, DecodeAndEncodeAgree) {
    auto p = sio::decode(GetParam().text);
    ASSERT_TRUE(p) << GetParam().text << ": " << p.error();
    EXPECT_EQ(p.value(), GetParam().packet);
    EXPECT_EQ(sio::encode(GetParam().packet), GetParam().text);
}

using sio::PacketType;
// After the type digit come the namespace, closed by a comma, then the id, then the JSON.
// 2/chat,12["a",1] is an event for /chat with id 12, and 27["hb",{}] is an event with id 7, not
// type 27. The default namespace "/" is left out of the text, whereas "/admin," keeps its comma
// even with nothing behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketIoPackets,
    ::testing::Values(SioCase{"0", {PacketType::Connect, "/", {}, {}}},
                      SioCase{"0{\"token\":\"t\"}", {PacketType::Connect, "/", {}, json{{"token", "t"}}}},
                      SioCase{"0{\"sid\":\"s1\"}", {PacketType::Connect, "/", {}, json{{"sid", "s1"}}}},
                      SioCase{"0/admin,", {PacketType::Connect, "/admin", {}, {}}},
                      SioCase{"1", {PacketType::Disconnect, "/", {}, {}}},
                      SioCase{"1/admin,", {PacketType::Disconnect, "/admin", {}, {}}},
                      SioCase{"2[\"res\",{\"en\":\"GL\"}]",
                              {PacketType::Event, "/", {}, json::array({"res", {{"en", "GL"}}})}},
                      SioCase{"2/chat,12[\"a\",1]", {PacketType::Event, "/chat", 12, json::array({"a", 1})}},
                      SioCase{"27[\"hb\",{}]", {PacketType::Event, "/", 7, json::array({"hb", json::object()})}},
                      SioCase{"31[]", {PacketType::Ack, "/", 1, json::array()}},
                      SioCase{"3/chat,5[\"ok\"]", {PacketType::Ack, "/chat", 5, json::array({"ok"})}},
                      SioCase{"4{\"message\":\"Not authorized\"}",
                              {PacketType::ConnectError, "/", {}, json{{"message", "Not authorized"}}}},
                      SioCase{"4\"bad\"", {PacketType::ConnectError, "/", {}, json("bad")}}));

// An event needs a non-empty array that starts with a string, an acknowledgement needs an id and
// an array, and a connect payload must not be an array. Binary events, type 5, are refused as
// well. In the last text the id is too large for a 64-bit integer and must be refused, not wrapped
// round.
TEST(SocketIo, RefusesMalformedPackets) {
    for (const char* bad :
         {"", "7", "x[]", "2", "2{}", "2[]", "2[1,2]", "2not json", "2[\"a\"", "0[]", "1{}", "3[]", "31{}", "4[1]",
          "51-[\"a\",{\"_placeholder\":true,\"num\":0}]", "2999999999999999999999[\"a\"]"})
        EXPECT_FALSE(sio::decode(bad)) << bad;
}

// In "42" the 4 is the Engine.IO message type and the 2 the Socket.IO event type, so the result
// can go on the socket as it is. The JSON library sorts object keys, which is why "data" comes
// before "en" although it was given second.
TEST(SocketIo, EventFramesCarryTheEngineIoMessageDigit) {
    EXPECT_EQ(sio::eventFrame("req", json{{"en", "PPC"}, {"data", json::object()}}),
              R"(42["req",{"data":{},"en":"PPC"}])");
    EXPECT_EQ(sio::eventFrame("hb", json::object()), R"(42["hb",{}])");
    EXPECT_EQ(sio::eventFrame("a", 1, "/chat"), R"(42/chat,["a",1])");
    EXPECT_EQ(sio::connectFrame(), "40");
    EXPECT_EQ(sio::connectFrame(json{{"k", 1}}), R"(40{"k":1})");
}

TEST(SocketIo, InvalidUtf8IsReplacedNotThrown) {
    // The byte ff cannot occur in UTF-8 and the library's default dump() throws on it; here it
    // leaves as U+FFFD, the bytes ef bf bd. Reading is stricter: the same byte in a received
    // packet gets the packet refused.
    EXPECT_EQ(sio::eventFrame("req", json{{"pn", "a\xff"}}), "42[\"req\",{\"pn\":\"a\xef\xbf\xbd\"}]");
    EXPECT_FALSE(sio::decode("2[\"res\",\"a\xff\"]"));
}

TEST(SocketIo, PayloadsNestedPastTheLimitAreRefusedAsHostile) {
    struct Case {
        std::string name;
        std::string payload;  // what follows the event name in the EVENT array
        bool ok;
    };
    // The EVENT array itself is the first level.
    const std::size_t inside = kMaxJsonDepth - 1;
    for (const auto& c : std::vector<Case>{
             {"arrays at the limit", nestedArrays(inside), true},
             {"objects at the limit", nestedObjects(inside), true},
             {"arrays one past", nestedArrays(inside + 1), false},
             {"objects one past", nestedObjects(inside + 1), false},
             // What crashed the server: ~262 KB and ~320 KB, both under the 1 MB frame limit.
             {"131,000 arrays", nestedArrays(131000), false},
             {"53,000 objects", nestedObjects(53000), false},
         }) {
        SCOPED_TRACE(c.name);
        // The surrounding array uses up one level, so a payload of 63 levels brings the packet to
        // exactly 64.
        const std::string text = "2[\"hb\"," + c.payload + "]";
        auto packet = sio::decode(text);
        ASSERT_EQ(packet.ok(), c.ok) << packet.error();
        if (!c.ok) {
            EXPECT_TRUE(packet.hostile());
            // Searched for, not compared whole, so the packet decoder may add words of its own
            // around the parser's message.
            EXPECT_NE(packet.error().find("nested deeper than 64 levels"), std::string::npos) << packet.error();
            // A refused packet has no value to turn into an event or encode.
            continue;
        }
        auto event = sio::toEvent(packet.value());
        ASSERT_TRUE(event) << event.error();
        // Holds byte for byte because the payloads contain no spaces and their objects have a
        // single key, so sorting changes nothing.
        EXPECT_EQ(sio::encode(packet.value()), text);
    }
    EXPECT_FALSE(sio::decode("2not json").hostile()) << "a garbled packet is only refused";
}

TEST(EngineIo, OpenPacketNestedPastTheLimitIsRefusedAsHostile) {
    // The depth sits in a field of an otherwise well-formed open packet, so the limit must apply
    // to the whole text before its fields are looked at.
    auto info = eio::decodeOpen(R"({"sid":"a","upgrades":)" + nestedArrays(131000) +
                                R"(,"pingInterval":1,"pingTimeout":1,"maxPayload":1})");
    ASSERT_FALSE(info);
    EXPECT_TRUE(info.hostile());
    EXPECT_FALSE(eio::decodeOpen("{not json").hostile());
}

TEST(SocketIo, EventGivesNameAndArguments) {
    auto p = sio::decode(R"(2["res",{"a":1},2])");
    ASSERT_TRUE(p);
    auto e = sio::toEvent(p.value());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "res");
    // The name is taken off the front; what remains stays an array, even for a single argument.
    EXPECT_EQ(e->args, json::array({{{"a", 1}}, 2}));
    // Only an event has a name, so toEvent refuses a connect packet instead of returning an empty
    // one.
    EXPECT_FALSE(sio::toEvent(sio::Packet{PacketType::Connect, "/", {}, {}}));
}

}  // namespace
}  // namespace transport
