// Redis's wire format as the bus reads it: replies cut anywhere by the network, and the bounds
// that keep a broken or hostile peer from costing more than a dropped connection.
#include <gtest/gtest.h>

#include "server/bus/resp.h"

namespace server::bus {
namespace {

using Kind = RespValue::Kind;

TEST(RespTest, CommandsAreArraysOfBulkStrings) {
    // The array's count comes first, then each argument behind its byte length; the empty one
    // still has its "$0" and its own line end.
    EXPECT_EQ(encodeCommand({"SET", "k", ""}), "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$0\r\n\r\n");
    // Binary-safe: the length, not a terminator, ends an argument.
    EXPECT_EQ(encodeCommand({std::string("a\r\nb\0", 5)}), std::string("*1\r\n$5\r\na\r\nb\0\r\n", 15));
}

// One reply on the wire and what it must parse to; `items` counts the outermost array only, and
// fields that a kind does not use stay empty or 0.
struct ReplyCase {
    const char* name;
    std::string wire;
    Kind kind;
    std::string text;
    int64_t integer;
    size_t items;
};

class RespReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RespReplies, ParseWholeAndCutAtEveryByte) {
    const ReplyCase& c = GetParam();
    // Both ends are included: cut 0 feeds nothing first, and a cut at the full size feeds the
    // reply whole. The five bytes of "+OK\r\n" make six rounds.
    for (size_t cut = 0; cut <= c.wire.size(); ++cut) {
        RespParser parser;
        ASSERT_TRUE(parser.feed(c.wire.substr(0, cut))) << parser.error();
        if (cut < c.wire.size()) {
            EXPECT_FALSE(parser.next()) << "a reply before its last byte, cut at " << cut;
            ASSERT_TRUE(parser.feed(c.wire.substr(cut))) << parser.error();
        }
        std::optional<RespValue> value = parser.next();
        ASSERT_TRUE(value) << "cut at " << cut;
        EXPECT_EQ(value->kind, c.kind);
        EXPECT_EQ(value->text, c.text);
        EXPECT_EQ(value->integer, c.integer);
        EXPECT_EQ(value->items.size(), c.items);
        // The reply was handed out once and left nothing behind.
        EXPECT_FALSE(parser.next());
    }
}

// The "bulk" payload holds a line break of its own, so a parser that looked for the terminator
// would end it after "a". "nested" counts 2 items, though its first item is an array with one more
// inside.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RespReplies,
    ::testing::Values(ReplyCase{"simple", "+OK\r\n", Kind::Simple, "OK", 0, 0},
                      ReplyCase{"error", "-ERR unknown command\r\n", Kind::Error, "ERR unknown command", 0, 0},
                      ReplyCase{"integer", ":-42\r\n", Kind::Integer, "", -42, 0},
                      ReplyCase{"bulk", "$5\r\na\r\nbc\r\n", Kind::Bulk, "a\r\nbc", 0, 0},
                      ReplyCase{"emptyBulk", "$0\r\n\r\n", Kind::Bulk, "", 0, 0},
                      ReplyCase{"nil", "$-1\r\n", Kind::Nil, "", 0, 0},
                      ReplyCase{"nilArray", "*-1\r\n", Kind::Nil, "", 0, 0},
                      ReplyCase{"message", "*3\r\n$7\r\nmessage\r\n$4\r\nchan\r\n$2\r\n{}\r\n", Kind::Array, "", 0, 3},
                      ReplyCase{"nested", "*2\r\n*1\r\n:1\r\n*0\r\n", Kind::Array, "", 0, 2}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(RespTest, RepliesComeOutInOrder) {
    RespParser parser;
    ASSERT_TRUE(parser.feed("+A\r\n:2\r\n$1\r\nC\r\n+D"));
    EXPECT_EQ(parser.next()->text, "A");
    EXPECT_EQ(parser.next()->integer, 2);
    EXPECT_EQ(parser.next()->text, "C");
    // "+D" has no line end yet, so it is held back until the next feed completes it.
    EXPECT_FALSE(parser.next());
    ASSERT_TRUE(parser.feed("\r\n"));
    EXPECT_EQ(parser.next()->text, "D");
}

TEST(RespTest, RepliesBeforeABreakAreGivenWhereverTheStreamWasCut) {
    RespParser parser;
    // feed reports the break at "$*3", whose length is not a number, yet the two whole replies in
    // front of it must still come out.
    EXPECT_FALSE(parser.feed("+OK\r\n:12\r\n$*3\r\n"));
    EXPECT_EQ(parser.next()->text, "OK");
    EXPECT_EQ(parser.next()->integer, 12);
    EXPECT_FALSE(parser.next());
}

TEST(RespTest, BrokenStreamsAreRefusedWithAReason) {
    std::string deep;
    // The loop runs to kMaxDepth inclusive, which opens one array more than that number.
    for (int i = 0; i <= RespParser::kMaxDepth; ++i) deep += "*1\r\n";
    const struct {
        std::string wire;
        const char* why;
    } cases[] = {
        {"?what\r\n", "unknown type"},
        {":12x\r\n", "not a number"},
        {"$-2\r\n", "no valid length"},
        {"$3\r\nabcd\r\n", "longer than it said"},
        {"$" + std::to_string(RespParser::kMaxBulkBytes + 1) + "\r\n", "bytes"},
        {"*" + std::to_string(RespParser::kMaxArrayItems + 1) + "\r\n", "items"},
        {deep, "nested"},
        {"+" + std::string(RespParser::kMaxLineBytes + 1, 'x'), "longer than"},
    };
    // The last case never ends its line: the limit has to act while the parser is still waiting
    // for the line break, or the line could grow without end.
    for (const auto& c : cases) {
        RespParser parser;
        EXPECT_FALSE(parser.feed(c.wire)) << c.wire.substr(0, 40);
        // Looks for a part of the reason only, so the rest of the wording may change.
        EXPECT_NE(parser.error().find(c.why), std::string::npos) << parser.error();
        // After a break there is no telling where the next reply starts, so even a well-formed one
        // is refused.
        EXPECT_FALSE(parser.feed("+OK\r\n")) << "a broken stream stays broken";
        EXPECT_FALSE(parser.next());
    }
}

}  // namespace
}  // namespace server::bus
