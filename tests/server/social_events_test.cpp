// Buddies, invitations, table chat and the maintenance window on the game logic, with several
// players on recorded connections and a manual clock.
#include <gtest/gtest.h>

#include <set>

#include "server/game/game_server.h"
#include "server/game/held_outbox.h"
#include "server/game/player_bus.h"
#include "server/social/chat_text.h"
#include "server/social/player_levels.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

using nlohmann::json;

// Keeps the payload of each "res" event in order of arrival, one list per connection; other events
// are dropped and hang-ups ignored. Replies and pushes share a list, so the tests tell them apart
// by "en" and by position.
class Recorder final : public Outbox {
public:
    void emit(const std::string& sid, const std::string& event, const json& payload) override {
        if (event == "res") got[sid].push_back(payload);
    }
    void hangUp(const std::string&) override {}
    // Never cleared during a test, so checks on something new compare with a count taken earlier.
    std::map<std::string, std::vector<json>> got;
};

// The terms sent with "MPR" to open a private table; the reply carries the "joinCode" and "_id"
// that the tests pass on.
const json kPrivate = {{"bv", 10},    {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"},
                       {"isdrink", 0}};

// Game logic on a fresh database of the backend named by the test parameter, with no network and
// no real time. A player's name doubles as the connection id, while ids maps it to the player id
// that requests and replies use.
class SocialTest : public testing::TestWithParam<test::Backend> {
protected:
    // The members are built in the order they are declared: dir before the database inside it, and
    // game last, after the settings, store, outbox and clock it is given. Moving a member can
    // break that.
    SocialTest()
        : players(test::freshDatabase(GetParam(), dir, "social.db")),
          game(settings, players, out, clock, [](const std::string&) {}) {
        settings.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        settings.EncIvString = "NAMiiwF9wqgQsSH0";
    }

    // Logs a player in on its own connection (named like the player) and returns the id.
    std::string join(const std::string& who) {
        game.onConnect(who, "127.0.0.1");
        // The player id is made by the server, so it has to be read from the login reply before
        // another player can name this one.
        ids[who] = ask(who, "GL", {{"fid", "fb-" + who}, {"un", who}})["data"]["_id"];
        return ids[who];
    }
    // The reply to one request.
    json ask(const std::string& who, const std::string& en, const json& data = json::object()) {
        // Remembers where the list ended, so that an earlier reply with the same name is not taken
        // for this one.
        const size_t before = out.got[who].size();
        game.onEvent(who, "req", json::array({{{"en", en}, {"data", data}}}));
        // Takes the first new message named like the request, or "GT", which is how joining a
        // table is answered. Other pushes that arrive in between are passed over.
        for (size_t i = before; i < out.got[who].size(); ++i)
            if (out.got[who][i]["en"] == en || out.got[who][i]["en"] == "GT") return out.got[who][i];
        // A null value means that no reply came while onEvent ran; ask does not wait or advance
        // the clock.
        return json();
    }
    // Returns every message of that name since the test began, including replies to the player's
    // own requests of the same name.
    std::vector<json> pushes(const std::string& who, const std::string& en) {
        std::vector<json> found;
        for (const json& m : out.got[who])
            if (m["en"] == en) found.push_back(m);
        return found;
    }
    // Both players must have joined and b must be connected, because the request is read back from
    // what was pushed to b.
    void befriend(const std::string& a, const std::string& b) {
        ask(a, "addBuddy", {{"BuId", ids[b]}});
        const json req = pushes(b, "addBuddyReq").back()["data"];
        // ASSERT leaves just this helper, not the calling test, which goes on after a failure
        // here.
        ASSERT_EQ(ask(b, "handelBuddyReq", {{"accepted", 1}, {"s", req["s"]}, {"_id", req["_id"]}})["status"],
                  "success");
    }

    test::TempDir dir;
    ServerSettings settings;
    store::PlayerStore players;
    Recorder out;
    test::ManualScheduler clock;
    GameServer game;
    // Filled by join. Asking for a name that never joined adds an empty id instead of failing.
    std::map<std::string, std::string> ids;
};

TEST_P(SocialTest, ABuddyRequestAcceptedMakesBuddiesOnBothListsAndRemovingEndsIt) {
    join("ann");
    join("bob");
    // The link goes through three stages here: asked, accepted and removed. Both players look at
    // it along the way, and repeating a finished step must fail.
    json sent = ask("ann", "addBuddy", {{"BuId", ids["bob"]}});
    ASSERT_EQ(sent["status"], "success") << sent.dump();
    ASSERT_EQ(pushes("bob", "addBuddyReq").size(), 1u);
    const json req = pushes("bob", "addBuddyReq")[0]["data"];
    EXPECT_EQ(req["userName"], "ann");
    EXPECT_EQ(req["_id"], ids["ann"]);
    // Ann logged in without a picture, yet the field must still be a string.
    EXPECT_TRUE(req["pp"].is_string());
    // The open request can also be fetched later, and its "s" must equal the pushed one, since the
    // answer has to quote it.
    const json pending = ask("bob", "buddyNotification")["data"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["s"], req["s"]);
    EXPECT_EQ(pending[0]["io"], 1);

    ASSERT_EQ(ask("bob", "handelBuddyReq", {{"accepted", 1}, {"s", req["s"]}, {"_id", ids["ann"]}})["status"],
              "success");
    EXPECT_EQ(ask("bob", "handelBuddyReq", {{"accepted", 1}, {"s", req["s"]}, {"_id", ids["ann"]}})["status"], "error")
        << "an answered request is closed";
    const json annList = ask("ann", "buddyList")["data"];
    ASSERT_EQ(annList.size(), 1u);
    EXPECT_EQ(annList[0]["_id"], ids["bob"]);
    EXPECT_EQ(annList[0]["io"], 1);
    EXPECT_EQ(ask("bob", "buddyList")["data"][0]["un"], "ann");
    // Ann's view of Bob's profile marks him as a buddy too.
    EXPECT_EQ(ask("ann", "MP", {{"uid", ids["bob"]}})["data"]["if"], 1);
    game.onDisconnect("bob");
    // Going offline changes "io" from 1 to 0 but leaves Bob on the list.
    EXPECT_EQ(ask("ann", "buddyList")["data"][0]["io"], 0);

    EXPECT_EQ(ask("ann", "removeBuddy", {{"BuId", ids["bob"]}})["status"], "success");
    EXPECT_TRUE(ask("ann", "buddyList")["data"].empty());
    // With the link gone there is nothing left to remove, so the same request is now an error.
    EXPECT_EQ(ask("ann", "removeBuddy", {{"BuId", ids["bob"]}})["status"], "error");
}

TEST_P(SocialTest, BuddyRequestsThatCannotStandAreRefused) {
    join("ann");
    join("bob");
    befriend("ann", "bob");
    join("cid");
    // Cid's request stays unanswered, so the bad answers below are tried against one that is
    // really open.
    ask("cid", "addBuddy", {{"BuId", ids["ann"]}});
    const json fromCid = pushes("ann", "addBuddyReq").back()["data"];
    struct Case {
        std::string en;
        json data;
    };
    // The order matters: removeBuddy stands last because it withdraws the request that the
    // handelBuddyReq cases before it quote.
    const Case refused[] = {
        {"addBuddy", {{"BuId", ids["ann"]}}},  // oneself
        {"addBuddy", {{"BuId", ids["bob"]}}},  // already a buddy
        {"addBuddy", {{"BuId", "nobody"}}},
        {"addBuddy", {{"BuId", 7}}},
        {"addBuddy", json::object()},
        {"handelBuddyReq", {{"accepted", 2}, {"s", fromCid["s"]}, {"_id", ids["cid"]}}},
        {"handelBuddyReq", {{"accepted", 1}, {"s", "x"}, {"_id", ids["cid"]}}},
        {"handelBuddyReq", {{"accepted", 1}, {"s", fromCid["s"]}, {"_id", ids["bob"]}}},  // not Bob's request
        {"handelBuddyReq", {{"accepted", 1}, {"s", "99999"}, {"_id", ids["cid"]}}},
        {"removeBuddy", {{"BuId", ids["cid"]}, {"x", 1}}},  // cid's request is Ann's to answer...
    };
    for (const Case& c : refused) {
        const json r = ask("ann", c.en, c.data);
        // Success here also shows that the refused answers left Cid's request open, since removing
        // a link that does not exist is an error.
        if (c.en == "removeBuddy") {
            // ...but removing a pending link simply withdraws it.
            EXPECT_EQ(r["status"], "success");
            continue;
        }
        EXPECT_EQ(r["status"], "error") << c.en << " " << c.data.dump();
        EXPECT_FALSE(r["message"].get<std::string>().empty());
    }
    // The withdrawn request no longer waits for an answer.
    EXPECT_TRUE(ask("ann", "buddyNotification")["data"].empty());
}

TEST_P(SocialTest, AddingSomeoneWhoAskedFirstAcceptsTheirRequest) {
    join("ann");
    join("bob");
    ask("bob", "addBuddy", {{"BuId", ids["ann"]}});
    // Ann's request meets Bob's open one, so it completes the link instead of opening a second
    // request the other way.
    EXPECT_EQ(ask("ann", "addBuddy", {{"BuId", ids["bob"]}})["data"]["accepted"], 1);
    // Bob gets no request to answer, as he has already asked himself.
    EXPECT_EQ(pushes("bob", "addBuddyReq").size(), 0u);
    EXPECT_EQ(ask("bob", "buddyList")["data"].size(), 1u);
}

TEST_P(SocialTest, AnInvitationReachesOnlineBuddiesWhoJoinTheSameTable) {
    join("ann");
    join("bob");
    join("cid");  // not a buddy
    join("dan");  // a buddy, offline when invited
    befriend("ann", "bob");
    befriend("ann", "dan");
    // Dan leaves only now because befriend needs him connected to receive and answer the request.
    game.onDisconnect("dan");
    const json table = ask("ann", "MPR", kPrivate)["data"];
    const std::string code = table["joinCode"], tableId = table["_id"];
    // Five ids, one invitation: Bob counts once though listed twice, Cid is no buddy, Ann is the
    // sender and Dan is offline.
    json invite = {{"gameType", "Free Table"},
                   {"BuId", {ids["bob"], ids["bob"], ids["cid"], ids["ann"], ids["dan"]}},
                   {"tableId", tableId},
                   {"joinCode", code}};
    const json answer = ask("ann", "invitePrivateTable", invite);
    ASSERT_EQ(answer["status"], "success") << answer.dump();
    EXPECT_EQ(answer["data"]["invited"], 1);
    ASSERT_EQ(pushes("bob", "invitePrivateTableReq").size(), 1u) << "each buddy once";
    EXPECT_TRUE(pushes("cid", "invitePrivateTableReq").empty()) << "only buddies";
    const json card = pushes("bob", "invitePrivateTableReq")[0]["data"];
    EXPECT_EQ(card["joinCode"], code);
    EXPECT_EQ(card["un"], "ann");
    // The card says "Private Table" although the request said "Free Table": the text is not copied
    // from the sender.
    EXPECT_EQ(card["gameType"], "Private Table");

    // Bob joins with the code from the card, as a client would, and must land at Ann's table and
    // not a new one.
    const json joined = ask("bob", "JPR", {{"joinCode", card["joinCode"]}});
    ASSERT_EQ(joined["en"], "GT");
    EXPECT_EQ(joined["data"]["_id"], tableId);

    // Bob is seated now: inviting him again reaches nobody.
    EXPECT_EQ(ask("ann", "invitePrivateTable", invite)["status"], "error");
    const json wrong[] = {
        {{"gameType", "Free Table"}, {"BuId", {ids["bob"]}}, {"tableId", "other"}, {"joinCode", code}},
        {{"gameType", "Free Table"}, {"BuId", {ids["bob"]}}, {"tableId", tableId}, {"joinCode", "AAAAAA"}},
        {{"gameType", "Free Table"}, {"BuId", ids["bob"]}, {"tableId", tableId}, {"joinCode", code}},
        {{"gameType", "Free Table"}, {"BuId", {1, 2}}, {"tableId", tableId}, {"joinCode", code}},
        {{"BuId", {ids["bob"]}}, {"tableId", tableId}, {"joinCode", code}},
    };
    for (const json& w : wrong) EXPECT_EQ(ask("ann", "invitePrivateTable", w)["status"], "error") << w.dump();
    EXPECT_EQ(ask("cid", "invitePrivateTable", invite)["status"], "error") << "cid is not at the table";
}

TEST_P(SocialTest, AChatLineReachesEveryoneAtTheTableAndStaysInItsHistory) {
    join("ann");
    join("bob");
    join("cid");  // at another table
    const json table = ask("ann", "MPR", kPrivate)["data"];
    ask("bob", "JPR", {{"joinCode", table["joinCode"]}});
    // The same terms open a second table, so Cid differs from the others by table alone.
    ask("cid", "MPR", kPrivate);

    const json own = ask("ann", "sendMsg", {{"msg", "  good\nluck <b>all</b>  "}});
    ASSERT_EQ(own["status"], "success") << own.dump();
    const json line = own["data"];
    // Outer blanks are cut and the line break becomes a space, while the tags stay as typed; the
    // server does not escape them.
    EXPECT_EQ(line["msg"], "good luck <b>all</b>");
    EXPECT_EQ(line["userId"], ids["ann"]);
    EXPECT_EQ(line["userName"], "ann");
    EXPECT_FALSE(line["_id"].get<std::string>().empty());
    const std::string time = line["time"];
    // A UTC time with milliseconds, such as 2026-12-24T18:30:00.000Z: 10 characters of date, "T",
    // 8 of time, 4 for the fraction and "Z" make 24.
    ASSERT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time.back(), 'Z');
    ASSERT_EQ(pushes("bob", "sendMsg").size(), 1u);
    // Bob receives the very line that Ann got as her reply, with the same "_id" and "time".
    EXPECT_EQ(pushes("bob", "sendMsg")[0]["data"], line);
    EXPECT_TRUE(pushes("cid", "sendMsg").empty());

    ask("bob", "sendMsg", {{"msg", "thanks"}});
    const json history = ask("bob", "chatHistory", {{"lastId", ""}})["data"];
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["msg"], "good luck <b>all</b>") << "newest last";
    EXPECT_EQ(history[1]["msg"], "thanks");
    // "lastId" pages backwards: quoting the second line returns what came before it, without the
    // line itself.
    const json older = ask("bob", "chatHistory", {{"lastId", history[1]["_id"]}})["data"];
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0]["_id"], history[0]["_id"]);
    EXPECT_TRUE(ask("cid", "chatHistory", {{"lastId", ""}})["data"].empty()) << "each table its own chat";
}

TEST_P(SocialTest, ChatLinesThatCannotBeSentAreRefusedWithAReason) {
    join("ann");
    // Ann has no table yet, so neither sending nor reading chat has anywhere to go.
    EXPECT_EQ(ask("ann", "sendMsg", {{"msg", "hello"}})["status"], "error") << "not at a table";
    EXPECT_EQ(ask("ann", "chatHistory")["status"], "error");
    ask("ann", "MPR", kPrivate);
    const std::string longest(social::kMaxChatCharacters, 'a');
    struct Case {
        json msg;
        bool ok;
    };
    // Length is counted in characters after trimming, so a full line plus three blanks still
    // passes. Text must be valid UTF-8: the five bytes of the fourth case are three characters,
    // while a lead byte without its follower is refused. Blanks alone and values that are not
    // strings are refused as well.
    const Case cases[] = {
        {longest, true},
        {longest + "a", false},
        {std::string(social::kMaxChatCharacters, 'a') + "   ", true},  // trailing spaces do not count
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xC3", false},
        {"\xED\xA0\x80", false},  // a lone surrogate
        {"", false},
        {" \n\t ", false},
        {42, false},
    };
    for (const Case& c : cases) {
        const json r = ask("ann", "sendMsg", {{"msg", c.msg}});
        EXPECT_EQ(r["status"], c.ok ? "success" : "error") << c.msg.dump() << " " << r.dump();
        // A refusal must come with a text that can be shown to the player.
        if (!c.ok) {
            EXPECT_FALSE(r["message"].get<std::string>().empty());
        }
    }
    // The limit is written out here, so a change of kMaxChatCharacters needs a change of this text
    // too.
    EXPECT_NE(ask("ann", "sendMsg", {{"msg", longest + "a"}})["message"].get<std::string>().find("200"),
              std::string::npos);
    // A "lastId" that names no line is an error, not an empty page.
    EXPECT_EQ(ask("ann", "chatHistory", {{"lastId", "x"}})["status"], "error");
}

TEST_P(SocialTest, AChangedMaintenanceWindowIsPushedToEveryoneOnline) {
    join("ann");
    join("bob");
    std::vector<social::MaintenanceWindow> told;
    // The server's own callback, told about a change beside the players.
    game.onMaintenanceChanged = [&](const social::MaintenanceWindow& w) { told.push_back(w); };
    // Looks at the stored window every 5 units of the manual clock, so nothing is noticed until
    // advance is called.
    game.watchMaintenance(5);
    clock.advance(5);
    EXPECT_TRUE(pushes("ann", "MMOF").empty()) << "nothing changed";

    // A second store on the same database plays the operator: the game is not called and has to
    // find the change by polling.
    social::MaintenanceStore operatorSide(players.database());
    operatorSide.announce("2026-12-24T18:30:00Z", "2026-12-24T20:00:00Z", "Back at eight");
    clock.advance(5);
    for (const char* who : {"ann", "bob"}) {
        ASSERT_EQ(pushes(who, "MMOF").size(), 1u) << who;
        const json keys = pushes(who, "MMOF")[0]["data"];
        EXPECT_EQ(keys["MMSFLAG"], true);
        EXPECT_EQ(keys["MMSD"], "2026-12-24T18:30:00Z");
        EXPECT_EQ(keys["MMED"], "2026-12-24T20:00:00Z");
        EXPECT_EQ(keys["MMMSG"], "Back at eight");
    }
    // One call for the change, though two players were told.
    ASSERT_EQ(told.size(), 1u);
    // Long enough for four more polls, none of which may repeat the push.
    clock.advance(20);
    EXPECT_EQ(pushes("ann", "MMOF").size(), 1u) << "one push per change";
    operatorSide.cancel();
    clock.advance(5);
    ASSERT_EQ(pushes("ann", "MMOF").size(), 2u);
    // Cancelling is a change like any other and is pushed with the flag off.
    EXPECT_EQ(pushes("ann", "MMOF")[1]["data"]["MMSFLAG"], false);
}

// Test bodies written with TEST_P run only once their suite is instantiated with parameters.
TONK_ON_BOTH_BACKENDS(SocialTest);

TEST(MaintenanceTimes, OperatorInstantsAreReadAsUtcOrRefused) {
    // A fixed present makes "now+90" exact: the number is minutes, so 08:00 becomes 09:30.
    const int64_t now = 1'800'000'000;  // 2027-01-15T08:00:00Z
    struct Case {
        const char* text;
        const char* iso;  // null: refused
    };
    // A blank may stand for the "T" and the "Z" may be left out; the result has both. Refused are
    // days that do not exist, hour 24, an offset other than "Z", a date without a time, and a
    // "now+" without a plain number after it.
    const Case cases[] = {
        {"2026-12-24T18:30:00Z", "2026-12-24T18:30:00Z"},
        {"2026-12-24 18:30:00", "2026-12-24T18:30:00Z"},
        {"now+90", "2027-01-15T09:30:00Z"},
        {"2026-02-31T10:00:00Z", nullptr},
        {"2026-12-24T24:00:00Z", nullptr},
        {"2026-12-24T18:30:00+02:00", nullptr},
        {"2026-12-24", nullptr},
        {"now+", nullptr},
        {"now+-5", nullptr},
        {"tomorrow", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = social::parseUtc(c.text, now);
        if (c.iso) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.iso) << c.text;
        } else {
            // The value is printed through value_or because this branch expects it to be empty.
            EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
        }
    }
}

// Empty, as it only carries the backend parameter; the test builds its own store and needs no
// game.
class ChatStoreKeeping : public testing::TestWithParam<test::Backend> {};

TEST_P(ChatStoreKeeping, OnlyTheNewestLinesOfATableAreKept) {
    test::TempDir dir;
    store::PlayerStore players(test::freshDatabase(GetParam(), dir, "chat.db"));
    social::ChatStore chat(players.database());
    for (int i = 0; i < social::ChatStore::kKeptPerTable + 5; ++i) chat.add("t1", "u", "U", std::to_string(i));
    // Written after the first table is full, to show that the limit counts per table.
    chat.add("t2", "u", "U", "other table");
    // The limit of 1000 must stay above kKeptPerTable, or the query and not the store would cut
    // the list.
    const auto kept = chat.recent("t1", 1000);
    ASSERT_EQ(kept.size(), static_cast<size_t>(social::ChatStore::kKeptPerTable));
    EXPECT_EQ(kept.front().msg, "5");
    EXPECT_EQ(kept.back().msg, std::to_string(social::ChatStore::kKeptPerTable + 4));
    EXPECT_EQ(chat.recent("t2", 10).size(), 1u);
}

TONK_ON_BOTH_BACKENDS(ChatStoreKeeping);

TEST(PlayerLevels, GamesClimbLevelsThatEachAskForMore) {
    struct Case {
        social::LevelProgress before;
        bool won;
        // Expected values after the game: the level, the points gathered within it, and the points
        // it asks for.
        int64_t lvc, ulp, tlp;
    };
    // A loss earns 10 points and a win 30, and each result here asks for 100 + 50 * level points.
    // A win at 95 of 100 gives 125, so level 1 with 25 left. A loss at 400 gives 410; taking off
    // 100 and then 150 leaves 160 at level 2. At level 999 the win would give 50070, which is held
    // at 50050.
    const Case cases[] = {
        {{0, 0, 0}, false, 0, 10, 100},  // a fresh player, "tlp" filled in
        {{0, 0, 0}, true, 0, 30, 100},
        {{0, 90, 100}, false, 1, 0, 150},  // exactly the points: the next level
        {{0, 95, 100}, true, 1, 25, 150},  // the rest carries over
        {{2, 190, 200}, true, 3, 20, 250},
        {{0, 400, 100}, false, 2, 160, 200},             // a stored count past several levels climbs them all
        {{-3, -50, 0}, false, 0, 10, 100},               // a damaged row starts again from nothing
        {{999, 50040, 50050}, true, 999, 50050, 50050},  // the top level keeps its points full
    };
    for (const Case& c : cases) {
        const social::LevelProgress after = social::afterGame(c.before, c.won);
        EXPECT_EQ(after.lvc, c.lvc) << c.before.lvc << "/" << c.before.ulp;
        EXPECT_EQ(after.ulp, c.ulp) << c.before.lvc << "/" << c.before.ulp;
        EXPECT_EQ(after.tlp, c.tlp) << c.before.lvc << "/" << c.before.ulp;
    }
}

// The other nodes as the game sees them: what it announced, and the pushes it handed over.
class FakeBus final : public PlayerBus {
public:
    struct Push {
        std::string playerId;
        std::string en;
        json data;
        // Kept so that the test decides when, and with what outcome, the other nodes answer.
        Delivered done;
    };
    bool reachable() const override { return up; }
    // A set, so announcing a player twice leaves one entry.
    void announce(const std::string& playerId) override { here.insert(playerId); }
    void withdraw(const std::string& playerId) override { here.erase(playerId); }
    // Records the push without calling done, as a real answer would also come later.
    void push(const std::string& playerId, const std::string& en, const json& data, Delivered done) override {
        pushed.push_back({playerId, en, data, std::move(done)});
    }
    void whoIsOnline(std::vector<std::string> playerIds, std::function<void(std::set<std::string>)> done) override {
        asked.push_back(std::move(playerIds));
        // Holds the latest question's callback alone; a test answers one question before it causes
        // the next.
        answer = std::move(done);
    }
    // The handlers are dropped, since the tests hand incoming pushes to the game through
    // deliverFromBus.
    void onPush(PushHandler) override {}
    void onTaken(TakenHandler) override {}

    bool up = true;
    std::set<std::string> here;
    std::vector<Push> pushed;
    std::vector<std::vector<std::string>> asked;  // whoIsOnline's questions
    std::function<void(std::set<std::string>)> answer;
};

// The same fixture with the game joined to a fake bus. A player who disconnects can then be
// treated as being on another node, with the test answering for that node.
class ClusterSocialTest : public SocialTest {
protected:
    // Joins the bus before any player connects, so that each one is announced on arrival.
    ClusterSocialTest() { game.joinBus(bus); }
    // Closes the group of requests handled so far. Pushes meant for other nodes wait until this
    // point, so a test must call it before it looks at bus.pushed.
    void endGroup() {
        HeldOutbox held(out);
        game.endGroup(held);
        held.release();
    }
    FakeBus bus;
};

TEST_P(ClusterSocialTest, PlayersAreAnnouncedWhileConnectedAndPushesForOthersGoOutAfterTheCommit) {
    join("ann");
    join("bob");
    EXPECT_EQ(bus.here, (std::set<std::string>{ids["ann"], ids["bob"]}));
    game.onDisconnect("bob");  // bob is now on another node, or nowhere
    EXPECT_EQ(bus.here, std::set<std::string>{ids["ann"]});

    ASSERT_EQ(ask("ann", "addBuddy", {{"BuId", ids["bob"]}})["status"], "success");
    EXPECT_TRUE(bus.pushed.empty()) << "a push must wait for the commit of the request that made it";
    // Up to here the push was held back by the game, not lost.
    endGroup();
    ASSERT_EQ(bus.pushed.size(), 1u);
    EXPECT_EQ(bus.pushed[0].playerId, ids["bob"]);
    EXPECT_EQ(bus.pushed[0].en, "addBuddyReq");
    EXPECT_EQ(bus.pushed[0].data["_id"], ids["ann"]);

    // What another node sends for a player here reaches their connection; for anyone else, nothing.
    game.deliverFromBus(ids["ann"], "UC", {{"Chips", 12}});
    // Bob has no connection here, so this one must vanish without an entry in his list.
    game.deliverFromBus(ids["bob"], "UC", {{"Chips", 13}});
    ASSERT_EQ(pushes("ann", "UC").size(), 1u);
    EXPECT_EQ(pushes("ann", "UC")[0]["data"]["Chips"], 12);
    EXPECT_TRUE(pushes("bob", "UC").empty());
}

TEST_P(ClusterSocialTest, BuddyListsMarkBuddiesOnlineOnAnotherNode) {
    join("ann");
    join("bob");
    join("cid");
    befriend("ann", "bob");
    befriend("ann", "cid");
    // They leave after befriend, which needs both of them connected.
    game.onDisconnect("bob");
    game.onDisconnect("cid");
    // Reduces a reply to name and "io", so the order of the list does not matter.
    const auto online = [](const json& list) {
        std::map<std::string, int> io;
        for (const json& entry : list["data"]) io[entry["un"]] = entry["io"];
        return io;
    };
    bus.up = false;  // Redis away: what this node knows, at once
    EXPECT_EQ(online(ask("ann", "buddyList")), (std::map<std::string, int>{{"bob", 0}, {"cid", 0}}));
    // With the bus down no question may go out, or the reply would wait for an answer that cannot
    // come.
    EXPECT_TRUE(bus.asked.empty());

    bus.up = true;
    const size_t before = pushes("ann", "buddyList").size();
    // Sent directly and not through ask, which expects the reply at once; here it comes after the
    // bus has answered.
    game.onEvent("ann", "req", json::array({{{"en", "buddyList"}, {"data", json::object()}}}));
    ASSERT_EQ(bus.asked.size(), 1u);
    // Compared as a set because the order of the ids in the question is not fixed.
    EXPECT_EQ(std::set<std::string>(bus.asked[0].begin(), bus.asked[0].end()),
              (std::set<std::string>{ids["bob"], ids["cid"]}));
    EXPECT_EQ(pushes("ann", "buddyList").size(), before) << "answered before Redis said who is online";
    // The bus names just the players it found; Bob is missing from the answer and so counts as
    // offline.
    bus.answer({ids["cid"]});
    ASSERT_EQ(pushes("ann", "buddyList").size(), before + 1);
    EXPECT_EQ(online(pushes("ann", "buddyList").back()), (std::map<std::string, int>{{"bob", 0}, {"cid", 1}}));
}

TEST_P(ClusterSocialTest, AnInvitationToAnotherNodeIsAnsweredWhenTheNodesHave) {
    join("ann");
    join("bob");
    join("cid");
    befriend("ann", "bob");
    befriend("ann", "cid");
    game.onDisconnect("bob");
    game.onDisconnect("cid");
    // One table serves all the cases: nobody joins it, so the invitation stays valid throughout.
    const json table = ask("ann", "MPR", kPrivate)["data"];
    const json invite = {{"gameType", "Private Table"},
                         {"BuId", {ids["bob"], ids["cid"]}},
                         {"tableId", table["_id"]},
                         {"joinCode", table["joinCode"]}};
    const struct {
        const char* name;
        bool up;
        // One entry per expected push, in the order of the ids in the invitation. With Redis away
        // it is empty, as nothing may be sent.
        std::vector<bool> reached;  // bob's, cid's
        std::string status;
        std::string message;
        int invited;
    } cases[] = {
        {"Redis away", false, {}, "error", kOtherNodeUnreachable, 0},
        {"one reached", true, {false, true}, "success", "", 1},
        {"both reached", true, {true, true}, "success", "", 2},
        {"nobody holds them", true, {false, false}, "error", "None of these buddies is online now.", 0},
    };
    for (const auto& c : cases) {
        bus.up = c.up;
        // Drops the pushes of the case before, so that index i below belongs to this one.
        bus.pushed.clear();
        const size_t before = pushes("ann", "invitePrivateTable").size();
        game.onEvent("ann", "req", json::array({{{"en", "invitePrivateTable"}, {"data", invite}}}));
        endGroup();
        ASSERT_EQ(bus.pushed.size(), c.reached.size()) << c.name;
        for (size_t i = 0; i < c.reached.size(); ++i) {
            // Checked before each answer: with two nodes asked, one answer must not yet bring the
            // reply, even if it is a success.
            EXPECT_EQ(pushes("ann", "invitePrivateTable").size(), before) << c.name << ": answered before the nodes";
            EXPECT_EQ(bus.pushed[i].en, "invitePrivateTableReq");
            bus.pushed[i].done(c.reached[i]);
        }
        const std::vector<json> answers = pushes("ann", "invitePrivateTable");
        // Exactly one reply per invitation, however many nodes were asked.
        ASSERT_EQ(answers.size(), before + 1) << c.name;
        EXPECT_EQ(answers.back()["status"], c.status) << c.name << answers.back().dump();
        // A refusal is judged by its message and a success by its count, which includes just the
        // buddies reached: false and true give 1.
        if (!c.message.empty()) EXPECT_EQ(answers.back()["message"], c.message) << c.name;
        else EXPECT_EQ(answers.back()["data"]["invited"], c.invited) << c.name;
    }
}

TONK_ON_BOTH_BACKENDS(ClusterSocialTest);

}  // namespace
}  // namespace server::game
