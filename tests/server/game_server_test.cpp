/*
 * Drives a GameServer from the outside, as its sockets would, and checks what it sends back. The
 * fixture wires the server to a player store on a temporary file, an outbox that records each
 * message, a clock that moves only when told, and a list that collects log lines. A test connects
 * a socket, logs a player in, sends requests by event code, then reads the reply, the messages
 * other sockets received, or the state of the tables. Two derived fixtures change only the
 * settings, one to limit wrong join codes and one to turn encryption on. The field readers are
 * also called directly, without a server.
 */
#include <gtest/gtest.h>

#include "protocol/cipher.h"
#include "server/game/game_server.h"
#include "server/game/request_fields.h"
#include "tests/server/game_test_support.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

using nlohmann::json;

// The client reads a refusal's message as text, which trims a double quote at either end: a
// message that starts or ends with one would lose it on screen.
void expectShownWhole(const json& message) {
    // A fatal assertion leaves only this helper, not the calling test. Both have to come before
    // the checks below, because front() and back() on an empty string are undefined.
    ASSERT_TRUE(message.is_string());
    const std::string text = message.get<std::string>();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), '"') << text;
    EXPECT_NE(text.back(), '"') << text;
}

// Shared state for the tests of the server. googletest builds a new fixture for each test, so
// players, tables, time and recorded messages start afresh every time.
class GameServerTest : public testing::Test {
protected:
    // Derived fixtures pass their own settings here. The store and the game are built in this
    // constructor, so a setting has to be chosen before it runs.
    explicit GameServerTest(ServerSettings s = testSettings())
        : settings(std::move(s)),
          store(dir.file("players.db")),
          game(settings, store, outbox, clock, [this](const std::string& l) { logs.push_back(l); }) {}

    // Sockets share one address unless a test names another, which matters where something is
    // counted per address.
    void connect(const std::string& sid, const std::string& address = "127.0.0.1") { game.onConnect(sid, address); }

    // Gives back one message, although a request may cause several: a join without enough chips
    // sends "CS" and also a refusal, and the second has to be read with received(). The result is
    // null when nothing was answered, as for a socket that never connected.
    json request(const std::string& sid, const std::string& en, const json& data = json::object()) {
        return sendRequest(game, outbox, sid, en, data);
    }

    // Connects the socket, logs in and returns the player's id, not the socket's. The same fid
    // gives the same player on any socket. If the login is refused, the status check fails first
    // and then get() throws on the null id, which ends the test.
    std::string login(const std::string& sid, const std::string& fid, const std::string& un = "P") {
        connect(sid);
        json reply = request(sid, "GL", {{"fid", fid}, {"un", un}, {"email", ""}, {"ult", "FB"}});
        EXPECT_EQ(reply["status"], "success") << reply.dump();
        return reply["data"]["_id"].get<std::string>();
    }

    // Looks through everything recorded so far without using it up, so counts grow during a test:
    // one "JT" after the first bot and three after the third, not two.
    std::vector<json> received(const std::string& sid, const std::string& en) const {
        return receivedBy(outbox, sid, en);
    }

    // Members are built in this order and destroyed in reverse. The directory must exist before
    // the store opens its file in it, and the game comes last because it is built from the others
    // and its log callback writes to logs.
    test::TempDir dir;
    ServerSettings settings;
    store::PlayerStore store;
    RecordingOutbox outbox;
    test::ManualScheduler clock;
    std::vector<std::string> logs;
    GameServer game;
};

TEST_F(GameServerTest, LoginCreatesThePlayerThenFindsTheSameOne) {
    connect("s1");
    json first = request("s1", "GL", {{"fid", "fb-7"}, {"un", "Ann"}});
    ASSERT_EQ(first["status"], "success");
    const json& d = first["data"];
    for (const char* key :
         {"_id", "fid", "un", "Chips", "Coins", "lvc", "ulp", "tlp", "tonkcount", "pp", "hw", "thp", "dsbc", "spinOut"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_FALSE(d.contains("tbid"));
    EXPECT_EQ(d["un"], "Ann");
    EXPECT_EQ(d["fid"], "fb-7");
    EXPECT_EQ(d["Chips"], 1000);
    EXPECT_EQ(d["Coins"], 7);
    // The avatar travels as text holding a number, so it is converted before its range is checked.
    const int avatar = std::stoi(d["pp"].get<std::string>());
    EXPECT_GE(avatar, 1);
    EXPECT_LE(avatar, settings.avatarCount);

    game.onDisconnect("s1");
    // This login sends the default name "P" instead of "Ann" and still has to reach the same id,
    // so the fid alone decides who the player is.
    EXPECT_EQ(login("s2", "fb-7"), d["_id"]);
}

// Works through two groups of bad requests on one socket, first without a login and then with one.
// The closing requests show that neither group left a table behind or ended the session.
TEST_F(GameServerTest, BadRequestsGetErrorRepliesAndTheSessionGoesOn) {
    connect("s");
    struct Case {
        json arg;
        std::string en;
        std::string message;
    };
    // Each case holds the raw argument, the event code the error must echo and a telling part of
    // the message. The echoed code is empty when none could be read. A fid of blanks counts as
    // missing, while a number in its place is a wrong type. An unknown code is named as such even
    // before login.
    const Case beforeLogin[] = {
        {"text", "", "not a JSON object"},
        {json::object(), "", "no event code"},
        {{{"en", ""}}, "", "no event code"},
        {{{"en", "GL"}, {"data", "x"}}, "GL", "must be an object"},
        {{{"en", "GL"}, {"data", json::object()}}, "GL", "The field fid is missing."},
        {{{"en", "GL"}, {"data", {{"fid", "   "}}}}, "GL", "The field fid is missing."},
        {{{"en", "GL"}, {"data", {{"fid", 12}}}}, "GL", "The field fid must be a text."},
        {{{"en", "STAJ"}, {"data", kJoin}}, "STAJ", "log in first"},
        {{{"en", "NOPE"}, {"data", json::object()}}, "NOPE", "Unknown request"},
        {{{"en", "PPC"}, {"data", json::object()}}, "PPC", "log in first"},
    };
    for (const Case& c : beforeLogin) {
        // Clearing first makes sent[0] this case's reply and lets the size check prove that there
        // was exactly one.
        outbox.sent.clear();
        // Goes straight to onEvent because several of these arguments are not well-formed
        // envelopes, which request() could not express.
        game.onEvent("s", "req", json::array({c.arg}));
        ASSERT_EQ(outbox.sent.size(), 1u) << c.arg.dump();
        const json& reply = outbox.sent[0].payload;
        EXPECT_EQ(reply["status"], "error") << c.arg.dump();
        EXPECT_EQ(reply["en"], c.en) << c.arg.dump();
        EXPECT_NE(reply["message"].get<std::string>().find(c.message), std::string::npos)
            << c.arg.dump() << " -> " << reply["message"];
        expectShownWhole(reply["message"]);
    }

    login("s", "fb-1");
    // Most joins differ from a valid one in a single field. The numeric ones probe the reader: 1.5
    // is not whole, 5.5e104 and -1e19 lie far outside 64 bits, and 9223372036854775808.0 is 2^63,
    // just one past the largest signed 64-bit value.
    const std::pair<std::string, json> afterLogin[] = {
        {"STAJ", json::object()},
        {"STAJ", {{"bv", 10}, {"ms", 3}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"STAJ", {{"bv", 0}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"STAJ", {{"bv", 10}, {"ms", 2}, {"mode", "slow"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"STAJ", {{"bv", 10}, {"ms", 2}, {"mode", "normal"}, {"manaa", 60}, {"gameType", "freePlay"}}},
        {"MPR", {{"bv", 1.5}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"MPR", {{"bv", 5.5e104}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"STAJ", {{"bv", 10}, {"ms", -1e19}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"STAJ",
         {{"bv", 9223372036854775808.0}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}}},
        {"MPR", {{"bv", 10}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "x"}}},
        {"JPR", {{"joinCode", "ZZZZZZ"}}},
        {"JPR", {{"joinCode", 5}}},
        {"RJT", {{"tbid", "none"}}},
        {"MP", {{"uid", "ghost"}}},
        {"MP", json::object()},
        {"LB", {{"type", "weekly-gold"}}},
    };
    for (const auto& [en, data] : afterLogin) {
        json reply = request("s", en, data);
        EXPECT_EQ(reply["status"], "error") << en << " " << data.dump();
        EXPECT_EQ(reply["en"], en);
        EXPECT_FALSE(reply["message"].get<std::string>().empty());
        expectShownWhole(reply["message"]);
    }
    // A refused join or create must not leave an empty table behind.
    EXPECT_EQ(game.tables().size(), 0u);
    EXPECT_EQ(request("s", "LB", {{"type", "global"}})["status"], "success");
}

TEST_F(GameServerTest, LongNamesAreCutOnACharacterBoundaryAndLongIdsRefused) {
    connect("s");
    std::string name;
    // With the leading "x" the name has 1 + 30 * 2 = 61 bytes, so each two-byte character starts
    // at an odd offset and a plain cut at 48 bytes would split one.
    for (int i = 0; i < 30; ++i) name += "\xC3\xA9";  // 60 bytes of two-byte characters
    json reply = request("s", "GL", {{"fid", "fb-long"}, {"un", "x" + name}});
    const std::string shown = reply["data"]["un"];
    EXPECT_LE(shown.size(), 48u);
    // One byte for "x" plus whole two-byte characters is always odd. The longest name that fits is
    // 1 + 23 * 2 = 47 bytes; an even size would mean half a character was kept.
    EXPECT_EQ(shown.size() % 2, 1u) << "no character split";
    // An id is refused instead of cut, since cutting would turn two long ids with the same
    // beginning into one player.
    EXPECT_EQ(request("s", "GL", {{"fid", std::string(200, 'f')}})["status"], "error");
}

// A "GT" reply means that the text "10" and "2" passed as numbers and the player got a seat.
TEST_F(GameServerTest, NumbersSentAsTextAreAccepted) {
    login("s", "fb-1");
    json data = kJoin;
    data["bv"] = "10";
    data["ms"] = "2";
    EXPECT_EQ(request("s", "STAJ", data)["en"], "GT");
}

// The message a field refusal carries, or "" when the reader took the value.
template <class Read>
std::string refusalOf(Read read) {
    // Only RequestError becomes a message. Any other exception passes through and fails the test,
    // so a reader that breaks in another way is not taken for a refusal.
    try {
        read();
        return "";
    } catch (const RequestError& e) {
        return e.what();
    }
}

TEST(RequestFields, NumbersOutsideTheFieldsRangeAreRefusedNotWrapped) {
    const std::string range = "The field hitIndex must be a whole number from 0 to 2147483647.";
    const std::string notWhole = "The field hitIndex must be a whole number.";
    struct Case {
        json value;
        int expected;         // when taken
        std::string refusal;  // "" when taken
    };
    // The cases separate two refusals. A whole number outside the range gets the range message,
    // however large and whether sent as a number or as text; a fraction, empty text, a boolean or
    // an array is not a whole number at all. 12.0 is taken, having no fraction. 4294967296.0 is
    // 2^32, which would become a valid-looking 0 if cut to 32 bits.
    const Case cases[] = {
        {0, 0, ""},
        {2147483647, 2147483647, ""},
        {"12", 12, ""},
        {12.0, 12, ""},
        {2147483648, 0, range},
        {-1, 0, range},
        {"-1", 0, range},
        {json(9223372036854776000ULL), 0, range},  // was read as spread 192
        {json(18446744073709551615ULL), 0, range},
        {"9223372036854775808", 0, range},
        {"99999999999999999999999", 0, range},
        {1e19, 0, range},
        {-1e19, 0, range},
        {4294967296.0, 0, range},
        {1.5, 0, notWhole},
        {"1.5", 0, notWhole},
        {"", 0, notWhole},
        {true, 0, notWhole},
        {json::array({1}), 0, notWhole},
    };
    for (const Case& c : cases) {
        const json data = {{"hitIndex", c.value}};
        // Starts at -1, which lies outside the accepted range, so a reader that returned without
        // giving a value could not match an expected one.
        int got = -1;
        EXPECT_EQ(refusalOf([&] { got = requireIntWithin(data, "hitIndex", 0, 2147483647); }), c.refusal)
            << c.value.dump();
        // A refused read throws before the assignment, so got means something only when no refusal
        // was expected.
        if (c.refusal.empty()) {
            EXPECT_EQ(got, c.expected) << c.value.dump();
        }
    }
    // A missing field has its own message, distinct from a wrong type or a bad range.
    EXPECT_EQ(refusalOf([] { requireIntWithin(json::object(), "hitIndex", 0, 1); }), "The field hitIndex is missing.");

    // The 64-bit readers take the whole signed range and refuse what lies past it.
    const std::string wide = "The field bv must be a whole number from -9223372036854775808 to 9223372036854775807.";
    // clang-format off
    const std::pair<json, std::string> wideCases[] = {
        {json(9223372036854775807LL), ""},
        {json(-9223372036854775807LL - 1), ""},
        {json(9223372036854775808ULL), wide},  // wrapped to the most negative number before
        {"-9223372036854775809", wide},
        {9223372036854775808.0, wide},
    };
    // clang-format on
    for (const auto& [value, refusal] : wideCases)
        EXPECT_EQ(refusalOf([&] { requireInt(json{{"bv", value}}, "bv"); }), refusal) << value.dump();
}

TEST_F(GameServerTest, PlayNumbersOutsideTheirRangeGetAnErrorReply) {
    login("s", "fb-1");
    // The player has to sit at a table before sending plays. Nobody else has joined it, yet the
    // replies below name the field's range, so a bad number is reported ahead of any complaint
    // about the state of the game.
    ASSERT_EQ(request("s", "STAJ", kJoin)["en"], "GT");
    struct Case {
        std::string en;
        json data;
        std::string message;
    };
    const Case cases[] = {
        {"HIT",
         {{"c", "AS"}, {"hitIndex", json(9223372036854776000ULL)}},
         "The field hitIndex must be a whole number from 0 to 2147483647."},
        {"HIT", {{"c", "AS"}, {"hitIndex", -3}}, "The field hitIndex must be a whole number from 0 to 2147483647."},
        // 2^32 + 15 cut to 32 bits is a claim of 15 points.
        {"SPRD",
         {{"meld", {"AS", "2S", "3S"}}, {"points", 4294967311LL}},
         "The field points must be a whole number from 0 to 2147483647."},
        {"SPRD",
         {{"meld", {"AS", "2S", "3S"}}, {"points", "-15"}},
         "The field points must be a whole number from 0 to 2147483647."},
    };
    for (const Case& c : cases) {
        json reply = request("s", c.en, c.data);
        EXPECT_EQ(reply["status"], "error") << c.data.dump();
        // Compares the whole message, unlike the substring checks elsewhere, so that an error for
        // some other reason cannot pass.
        EXPECT_EQ(reply["message"], c.message) << c.data.dump();
        expectShownWhole(reply["message"]);
    }
}

// The heartbeat works before login. Its answer goes out under its own event name and is a bare
// object without status or code.
TEST_F(GameServerTest, HeartbeatIsAnsweredWithAnEmptyObject) {
    connect("s");
    game.onEvent("s", "hb", json::array({json::object()}));
    ASSERT_EQ(outbox.sent.size(), 1u);
    EXPECT_EQ(outbox.sent[0].event, "hb");
    EXPECT_EQ(outbox.sent[0].payload, json::object());
}

TEST_F(GameServerTest, OtherSocketEventsAreLoggedNotAnswered) {
    connect("s");
    game.onEvent("s", "chat", json::array({1}));
    EXPECT_TRUE(outbox.sent.empty());
    // Exactly one line also shows that connecting by itself logs nothing.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("chat"), std::string::npos);
}

TEST_F(GameServerTest, PublicJoinSharesATableAndTellsTheOthers) {
    const std::string a = login("a", "fb-a", "Ann");
    const std::string b = login("b", "fb-b", "Bob");
    json gtA = request("a", "STAJ", kJoin);
    // Fatal, because the later comparisons mean nothing if the first player got no table.
    ASSERT_EQ(gtA["en"], "GT");
    EXPECT_EQ(gtA["data"]["_ip"], 0);
    EXPECT_EQ(gtA["data"]["pi"].size(), 1u);
    json gtB = request("b", "STAJ", kJoin);
    EXPECT_EQ(gtB["data"]["_id"], gtA["data"]["_id"]);
    // The size is asserted before index 1 is read. The second player's entry comes second in the
    // list and carries seat 1, since seats count from 0.
    ASSERT_EQ(gtB["data"]["pi"].size(), 2u);
    EXPECT_EQ(gtB["data"]["pi"][1]["ui"]["_id"], b);
    EXPECT_EQ(gtB["data"]["pi"][1]["ui"]["si"], 1);

    // The joiner learns the whole table from "GT", while the player already seated gets only the
    // newcomer through "JT". The newcomer must not be told of its own arrival.
    std::vector<json> jt = received("a", "JT");
    ASSERT_EQ(jt.size(), 1u);
    EXPECT_EQ(jt[0]["data"]["_id"], b);
    EXPECT_EQ(jt[0]["data"]["un"], "Bob");
    EXPECT_TRUE(jt[0]["data"].contains("s"));
    EXPECT_TRUE(received("b", "JT").empty());

    // A third player with the same terms gets a new table: this one is full.
    login("c", "fb-c");
    EXPECT_NE(request("c", "STAJ", kJoin)["data"]["_id"], gtA["data"]["_id"]);
    (void)a;
}

TEST_F(GameServerTest, ABotTakesAnEmptyPublicSeatAfterTheWait) {
    login("a", "fb-a");
    json data = kJoin;
    // Four seats leave three for bots, so that the spacing of their arrivals can be seen.
    data["ms"] = 4;
    request("a", "STAJ", data);
    // Stops half a second short of the wait and then covers the rest, which pins the first bot to
    // the exact moment the wait ends.
    clock.advance(settings.botWaitSeconds - 0.5);
    EXPECT_TRUE(received("a", "JT").empty());
    clock.advance(0.5);
    std::vector<json> jt = received("a", "JT");
    ASSERT_EQ(jt.size(), 1u);
    EXPECT_EQ(jt[0]["data"]["isBot"], 1);
    EXPECT_EQ(jt[0]["data"]["si"], 1);
    // Two further waits bring one bot each: one player and three bots fill the four seats.
    clock.advance(settings.botWaitSeconds * 2);
    EXPECT_EQ(received("a", "JT").size(), 3u);
    EXPECT_EQ(received("a", "RTS").size(), 1u) << "a full table starts its game";
    clock.advance(settings.botWaitSeconds * 4);
    EXPECT_EQ(received("a", "JT").size(), 3u) << "a full table takes no more bots";

    // The bot's profile can be opened from the table.
    const std::string botId = jt[0]["data"]["_id"];
    // jt was copied after the first bot sat down, so its first entry still describes that bot
    // although more have joined since.
    json profile = request("a", "MP", {{"uid", botId}});
    EXPECT_EQ(profile["status"], "success");
    EXPECT_EQ(profile["data"]["un"], jt[0]["data"]["un"]);
}

TEST_F(GameServerTest, PrivateTablesAreJoinedByCodeAndNeverGetBots) {
    const std::string a = login("a", "fb-a");
    login("b", "fb-b");
    json made = request("a", "MPR", kJoin);
    ASSERT_EQ(made["en"], "GT");
    EXPECT_EQ(made["data"]["_ip"], 1);
    const std::string code = made["data"]["joinCode"];
    EXPECT_EQ(code.size(), 6u);
    // No "JT" after this long pause means that the seat is kept for someone with the code.
    clock.advance(1000);
    EXPECT_TRUE(received("a", "JT").empty());

    // One extra character is enough for a refusal: the code has to match as a whole, not just at
    // its start.
    EXPECT_EQ(request("b", "JPR", {{"joinCode", code + "1"}})["status"], "error");
    json joined = request("b", "JPR", {{"joinCode", code}});
    EXPECT_EQ(joined["en"], "GT");
    EXPECT_EQ(joined["data"]["_id"], made["data"]["_id"]);
    EXPECT_EQ(received("a", "JT").size(), 1u);

    // The first two players have taken both seats, so even the right code is turned down, and with
    // a message that says why.
    login("c", "fb-c");
    json full = request("c", "JPR", {{"joinCode", code}});
    EXPECT_EQ(full["status"], "error");
    EXPECT_NE(full["message"].get<std::string>().find("full"), std::string::npos);
    (void)a;
}

TEST_F(GameServerTest, LeavingTellsEveryoneAtTheTableAndTheLastOneClosesIt) {
    const std::string a = login("a", "fb-a");
    const std::string b = login("b", "fb-b");
    json data = kJoin;
    // With four seats the table is still waiting for players after two joins, so both leave before
    // it is full.
    data["ms"] = 4;
    request("a", "STAJ", data);
    request("b", "STAJ", data);
    // The leaver and the player who stays both get "LT", each naming the leaver's id.
    json left = request("b", "LT");
    EXPECT_EQ(left["en"], "LT");
    EXPECT_EQ(left["data"]["uid"], b);
    EXPECT_EQ(left["data"]["ap"], 1);
    ASSERT_EQ(received("a", "LT").size(), 1u);
    EXPECT_EQ(received("a", "LT")[0]["data"]["uid"], b);

    EXPECT_EQ(request("a", "LT")["data"]["uid"], a);
    EXPECT_EQ(game.tables().size(), 0u);
    // A timer that outlived its table would still be waiting on the clock here.
    EXPECT_EQ(clock.pending(), 0u) << "the closed table's bot timer is gone";
    // Leaving again still answers, so the client can get back to the dashboard.
    EXPECT_EQ(request("a", "LT")["status"], "success");
}

TEST_F(GameServerTest, JoiningAnotherTableLeavesTheFirst) {
    login("a", "fb-a");
    const std::string b = login("b", "fb-b");
    request("a", "STAJ", kJoin);
    request("b", "STAJ", kJoin);
    // No "LT" was sent by the second player: making a private table gives up the public seat by
    // itself, and the first player is told.
    request("b", "MPR", kJoin);
    ASSERT_EQ(received("a", "LT").size(), 1u);
    EXPECT_EQ(received("a", "LT")[0]["data"]["uid"], b);
    // The table the first player still sits at and the new private one.
    EXPECT_EQ(game.tables().size(), 2u);
}

TEST_F(GameServerTest, ADroppedPlayerKeepsTheSeatForARejoin) {
    login("a", "fb-a");
    login("b", "fb-b");
    json gt = request("a", "STAJ", kJoin);
    request("b", "STAJ", kJoin);
    const std::string tableId = gt["data"]["_id"];

    game.onDisconnect("a");
    // One second before the hold runs out the seat is still taken, so the new login reply carries
    // the table's id for the rejoin.
    clock.advance(settings.seatHoldSeconds - 1);
    connect("a2");
    json relogin = request("a2", "GL", {{"fid", "fb-a"}});
    EXPECT_EQ(relogin["data"]["tbid"], tableId);
    json back = request("a2", "RJT", {{"_id", relogin["data"]["_id"]}, {"tbid", tableId}});
    EXPECT_EQ(back["en"], "GT");
    EXPECT_EQ(back["data"]["pi"].size(), 2u);
    // Goes well past the moment the first hold would have ended; a hold still running would have
    // sent the other player an "LT".
    clock.advance(settings.seatHoldSeconds * 2);
    EXPECT_TRUE(received("b", "LT").empty()) << "the hold ended with the re-login";

    game.onDisconnect("a2");
    // The second drop starts a full hold of its own. Nobody returns this time, so the seat is
    // given up once that time has passed.
    clock.advance(settings.seatHoldSeconds);
    ASSERT_EQ(received("b", "LT").size(), 1u);
    EXPECT_EQ(received("b", "LT")[0]["data"]["uid"], relogin["data"]["_id"]);
}

TEST_F(GameServerTest, ASecondLoginTakesThePlayerOverFromTheFirstSocket) {
    login("old", "fb-a");
    login("new", "fb-a");
    // The first socket is never disconnected here. It merely stops counting as logged in, which
    // keeps one player from acting through two sockets.
    EXPECT_EQ(request("old", "LB", {{"type", "global"}})["message"], "Please log in first.");
    EXPECT_EQ(request("new", "LB", {{"type", "global"}})["status"], "success");
}

TEST_F(GameServerTest, ChipTablesNeedTheStake) {
    login("a", "fb-a");
    json data = kJoin;
    data["gameType"] = "chipsPlay";
    // One chip more than a new player owns, so the refusal comes right at the edge.
    data["bv"] = settings.newPlayerChips + 1;
    // The refusal takes two messages: "CS" is what request() returns, and the "STAJ" error is read
    // from the record below.
    EXPECT_EQ(request("a", "STAJ", data)["en"], "CS") << "the chip store comes first";
    const std::vector<json> refusals = received("a", "STAJ");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0]["status"], "error");
    EXPECT_NE(refusals[0]["message"].get<std::string>().find("chips"), std::string::npos);
    // A stake equal to the whole balance is enough.
    data["bv"] = settings.newPlayerChips;
    EXPECT_EQ(request("a", "STAJ", data)["en"], "GT");
}

TEST_F(GameServerTest, ProfilesBuddiesAndLeaderboard) {
    const std::string a = login("a", "fb-a", "Ann");
    const std::string b = login("b", "fb-b", "Bob");
    const std::string c = login("c", "fb-c", "Cid");
    // Leaves the third player offline, which the pending request below has to show as "io" 0.
    game.onDisconnect("c");
    // Buddy ties are set up directly in the store. requestBuddy(from, to) returns the request's
    // id, which the asked player then uses to accept. The second request stays open.
    store.answerBuddyRequest(store.requestBuddy(a, b), b, true);
    const int64_t pending = store.requestBuddy(c, a);

    json own = request("a", "MP", {{"uid", a}});
    EXPECT_EQ(own["data"]["if"], 0);
    EXPECT_EQ(own["data"]["rank"], 1);
    for (const char* key : {"_id", "un", "Chips", "hw", "thp", "pp", "if", "rank", "tonkcount"})
        EXPECT_TRUE(own["data"].contains(key)) << key;
    EXPECT_EQ(request("a", "MP", {{"uid", b}})["data"]["if"], 1);
    // An open request does not yet make the two buddies.
    EXPECT_EQ(request("a", "MP", {{"uid", c}})["data"]["if"], 0);

    json buddies = request("a", "buddyList");
    ASSERT_EQ(buddies["data"].size(), 1u);
    EXPECT_EQ(buddies["data"][0]["_id"], b);
    EXPECT_EQ(buddies["data"][0]["un"], "Bob");
    EXPECT_EQ(buddies["data"][0]["io"], 1);

    json requests = request("a", "buddyNotification");
    ASSERT_EQ(requests["data"].size(), 1u);
    EXPECT_EQ(requests["data"][0]["_id"], c);
    // The request's id is sent as text, although the store returns it as a number.
    EXPECT_EQ(requests["data"][0]["s"], std::to_string(pending));
    EXPECT_EQ(requests["data"][0]["io"], 0);
    EXPECT_TRUE(request("c2", "buddyList").is_null());  // unknown socket: dropped, no crash

    login("c2", "fb-c");
    // The asker's own list stays empty too while the request is unanswered, and comes as an empty
    // array, not null.
    EXPECT_EQ(request("c2", "buddyList")["data"], json::array());

    json global = request("a", "LB", {{"type", "global"}});
    ASSERT_EQ(global["data"].size(), 3u);
    for (const char* key : {"_id", "un", "rank", "lvc", "Chips", "pp"})
        EXPECT_TRUE(global["data"][0].contains(key)) << key;
    // The leaderboard's rank is a title in text, unlike the number under the same key in a
    // profile.
    EXPECT_EQ(global["data"][0]["rank"], "student");
    json friends = request("a", "LB", {{"type", "friends"}});
    // Two entries with only one accepted buddy: the list includes the player who asks.
    EXPECT_EQ(friends["data"].size(), 2u);
}

// Join codes cannot be tried one after another: a few wrong ones per player and per address,
// then "JPR" waits for the window, the right code included.
class JoinCodeLimitTest : public GameServerTest {
protected:
    // Static because it runs as an argument to the base constructor, before any member of this
    // object exists.
    static ServerSettings limited() {
        ServerSettings s = testSettings();
        s.joinCodeFailures = 3;
        s.joinCodeWindowSeconds = 60;
        return s;
    }
    JoinCodeLimitTest() : GameServerTest(limited()) {}

    // Returns void because the fatal assertion needs it. A failed login leaves only this helper.
    void loginFrom(const std::string& sid, const std::string& fid, const std::string& address) {
        connect(sid, address);
        ASSERT_EQ(request(sid, "GL", {{"fid", fid}, {"un", fid}})["status"], "success");
    }
    // The message of a refused "JPR", or "joined" when it seated the player.
    std::string join(const std::string& sid, const std::string& code) {
        const json reply = request(sid, "JPR", {{"joinCode", code}});
        if (reply["en"] == "GT") return "joined";
        EXPECT_EQ(reply["status"], "error") << reply.dump();
        return reply.value("message", "");
    }
};

TEST_F(JoinCodeLimitTest, WrongCodesArePerPlayerAndPerAddressUntilTheWindowPasses) {
    const std::string wrong = "No private table has this join code.";
    const std::string wait = "Too many wrong codes. Try again in a minute.";
    login("a", "fb-a");
    json four = kJoin;
    // Four seats, because the player who makes the table and the three who finally join with the
    // code all have to fit.
    four["ms"] = 4;
    const std::string code = request("a", "MPR", four)["data"]["joinCode"];
    std::string other = code;
    // Changing the first character guarantees a code that differs from the real one and keeps its
    // length.
    other[0] = other[0] == 'A' ? 'B' : 'A';

    loginFrom("b", "fb-b", "10.0.0.2");
    // With a limit of 3, the first three wrong codes still get the ordinary refusal. The next try
    // is held back whatever it contains.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(join("b", other), wrong) << i;
    EXPECT_EQ(join("b", code), wait) << "the right code waits too";
    // The same player on a new connection from elsewhere is still the same player.
    loginFrom("b2", "fb-b", "10.0.0.9");
    // The new address has no wrong codes of its own, so the wait can only come from the player's
    // count.
    EXPECT_EQ(join("b2", code), wait);

    // Two players behind one address share its count; a third address is not held up.
    loginFrom("c", "fb-c", "10.0.0.3");
    loginFrom("d", "fb-d", "10.0.0.3");
    EXPECT_EQ(join("c", other), wrong);
    EXPECT_EQ(join("c", other), wrong);
    // Two wrong codes from one player and one from the other reach the address's limit of 3,
    // though neither player has reached it alone.
    EXPECT_EQ(join("d", other), wrong);
    EXPECT_EQ(join("d", code), wait);
    loginFrom("e", "fb-e", "10.0.0.4");
    EXPECT_EQ(join("e", code), "joined");

    // The clock has not moved until now, so every wrong code fell at time 0. At 59.5 seconds the
    // 60-second window is still open, and at 60 it is over. The tries refused while waiting do not
    // extend it, or the one at 59.5 would block the join that follows.
    clock.advance(59.5);
    EXPECT_EQ(join("b2", code), wait) << "the window runs from the first wrong code";
    clock.advance(0.5);
    EXPECT_EQ(join("b2", code), "joined");
    EXPECT_EQ(join("d", code), "joined");
}

class EncryptedGameServerTest : public GameServerTest {
protected:
    // Static for the same reason as in the fixture above: the base needs the settings before this
    // object is built.
    static ServerSettings encrypted() {
        ServerSettings s = testSettings();
        s.isEncrypt = true;
        return s;
    }
    EncryptedGameServerTest() : GameServerTest(encrypted()) {}

    // Decrypts a reply's "data" and parses it. error() is evaluated only when the check fails, as
    // googletest streams the message just then. In that case the result is null, so the caller's
    // own checks fail as well instead of crashing.
    json open(const json& payload) const {
        auto plain =
            transport::aesDecrypt(payload["data"].get<std::string>(), settings.EncKeyString, settings.EncIvString);
        EXPECT_TRUE(plain) << plain.error();
        return plain ? json::parse(plain.value()) : json();
    }
};

TEST_F(EncryptedGameServerTest, RequestsAndRepliesTravelEncrypted) {
    connect("s");
    // The same envelope a plain request uses. Encryption wraps it whole, event code included, as
    // text under a single "data" key.
    const json envelope = {{"en", "GL"}, {"data", {{"fid", "fb-x"}, {"un", "Xi"}}}};
    auto cipherText = transport::aesEncrypt(envelope.dump(), settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(cipherText);
    game.onEvent("s", "req", json::array({{{"data", cipherText.value()}}}));
    ASSERT_EQ(outbox.sent.size(), 1u);
    json reply = open(outbox.sent[0].payload);
    EXPECT_EQ(reply["en"], "GL");
    EXPECT_EQ(reply["status"], "success");
    EXPECT_EQ(reply["data"]["un"], "Xi");

    // The first is the plain envelope, which must not be accepted while encryption is on. The
    // others have text in "data" that does not open into a request.
    const json refused[] = {envelope, {{"data", "bm90IGNpcGhlcg=="}}, {{"data", "%%%"}}};
    for (const json& arg : refused) {
        outbox.sent.clear();
        game.onEvent("s", "req", json::array({arg}));
        ASSERT_EQ(outbox.sent.size(), 1u);
        // open() has to succeed here, so refusals are encrypted like any other reply.
        EXPECT_EQ(open(outbox.sent[0].payload)["status"], "error") << arg.dump();
    }
    EXPECT_TRUE(outbox.hungUp.empty()) << "an envelope that does not open keeps its connection";
}

TEST_F(EncryptedGameServerTest, ARequestNestedPastTheLimitIsRefusedBeforeItIsReadAndItsConnectionEnds) {
    connect("s");
    // Inside the cipher text, where the codec's own limit never looked.
    const std::string deep =
        R"({"en":"GL","data":{"fid":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    // The brackets are balanced, so the text is well-formed JSON and its 100000 levels are the
    // only reason to refuse it. Encrypted, it is just one long string to whatever checks the outer
    // message.
    auto cipherText = transport::aesEncrypt(deep, settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(cipherText);
    game.onEvent("s", "req", json::array({{{"data", cipherText.value()}}}));
    ASSERT_EQ(outbox.sent.size(), 1u);
    const json reply = open(outbox.sent[0].payload);
    EXPECT_EQ(reply["status"], "error");
    // The exact text tells this refusal apart from the one for a missing or wrongly typed fid.
    EXPECT_EQ(reply["message"], "The request is nested too deeply.");
    EXPECT_EQ(outbox.hungUp, std::vector<std::string>{"s"}) << "told why, then the connection ends";
}

}  // namespace
}  // namespace server::game
