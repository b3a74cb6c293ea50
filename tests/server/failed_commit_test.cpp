// A group whose commit fails: nothing it produced goes out, the tables it wrote are back as the
// disk holds them, their players get them anew, each request of the group is refused, and the
// next group commits and plays on. The commit fails in SQLite as when the disk gives out, or
// because the PostgreSQL server under the store stops.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "server/game/game_server.h"
#include "server/game/held_outbox.h"
#include "tests/server/game_test_support.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

constexpr double kCountdown = 2;
const char* const kNotSaved = "The server could not save your data. Please try again.";
const char* const kUnavailable = "The game is unavailable, try again in a moment";

ServerSettings faultSettings() {
    ServerSettings s = testSettings();
    s.shuffleSeed = 11;
    s.dealCardSeconds = 0;
    s.config["RST"] = kCountdown;
    return s;
}

const json kChipTable = {{"bv", 100},   {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "chipsPlay"},
                         {"isdrink", 0}};

// The game thread's order of things: requests and timers run, then the group ends (committed,
// then sent), as the server's group-end hook does it.
// The store's database, made before the fixture's store opens it: an SQLite file, or a database on
// a PostgreSQL server of the test's own (to be stopped).
struct DatabaseUnderTest {
    explicit DatabaseUnderTest(test::Backend backend)
        : postgres(backend == test::Backend::Postgres ? std::make_unique<test::PostgresServer>() : nullptr),
          target(postgres ? postgres->freshDatabase() : dir.file("players.db")) {}
    // The order counts: members are built top down, and target asks both postgres and dir for its
    // value. Placed first, it would read objects not yet built.
    test::TempDir dir;
    std::unique_ptr<test::PostgresServer> postgres;
    const std::string target;
};

// DatabaseUnderTest is a base, not a member, so the database exists before store opens it and
// outlasts it at the end.
class FailedCommitTest : protected DatabaseUnderTest, public testing::Test {
protected:
    // TEST_F builds the fixture without arguments and gets SQLite; LostMove passes its parameter.
    // The commit hook is set only where there is an SQLite handle, and it gets the address of
    // commitsToFail, so a test arms it by changing that number.
    explicit FailedCommitTest(test::Backend backend = test::Backend::Sqlite) : DatabaseUnderTest(backend) {
        store.database().groupCommits(true);
        if (store.database().handle())
            sqlite3_commit_hook(store.database().handle(), &FailedCommitTest::refuse, &commitsToFail);
    }

    // SQLite turns the commit into a rollback, as it does when the disk gives out.
    static int refuse(void* toFail) {
        // A nonzero return makes SQLite roll back. With commitsToFail = 1 the next commit is
        // refused and the count falls to 0, so the one after goes through.
        int& left = *static_cast<int*>(toFail);
        return left > 0 ? (--left, 1) : 0;
    }

    // Only hands the request to the game; the group stays open until endGroup(). Several calls in
    // a row thus share one commit.
    void send(const std::string& sid, const std::string& en, const json& data = json::object()) {
        game.onEvent(sid, "req", json::array({{{"en", en}, {"data", data}}}));
    }
    void endGroup() {
        // Commit first, release after: answers wait in held until the outcome is known, so players
        // cannot hear of a move that is then lost.
        game.endGroup(held);
        held.release();
    }
    json request(const std::string& sid, const std::string& en, const json& data = json::object()) {
        const size_t before = network.sent.size();
        send(sid, en, data);
        endGroup();
        // Gives the first response to this connection in the group, whatever its code: a good JPR
        // is answered by GT. Null if there was none.
        for (size_t i = before; i < network.sent.size(); ++i)
            if (network.sent[i].sid == sid && network.sent[i].event == "res") return network.sent[i].payload;
        return json();
    }
    void wait(double seconds) {
        clock.advance(seconds);
        endGroup();
    }
    std::string login(const std::string& sid, const std::string& fid) {
        game.onConnect(sid, "127.0.0.1");
        json reply = request(sid, "GL", {{"fid", fid}, {"un", fid}});
        EXPECT_EQ(reply["status"], "success") << reply.dump();
        return reply["data"]["_id"];
    }
    // The codes `sid` was sent since message number `from`.
    std::vector<std::string> codesFor(const std::string& sid, size_t from) const {
        std::vector<std::string> codes;
        for (size_t i = from; i < network.sent.size(); ++i)
            if (network.sent[i].sid == sid && network.sent[i].event == "res")
                codes.push_back(network.sent[i].payload.value("en", ""));
        return codes;
    }
    const json& lastFor(const std::string& sid, const std::string& en) const {
        // Newest first, over everything sent since the start, not since a mark. The reference
        // points into network.sent and may not survive further sending, so copy what is needed
        // later.
        for (size_t i = network.sent.size(); i-- > 0;)
            if (network.sent[i].sid == sid && network.sent[i].payload.value("en", "") == en)
                return network.sent[i].payload;
        static const json none;
        return none;
    }
    json onDisk(const std::string& tableId) {
        // Loaded anew through a TableStore of its own, so this shows what the database holds and
        // not the game's table in memory. Null if no such table is stored.
        std::unique_ptr<Table> saved = TableStore(store.database()).load(tableId);
        return saved ? toJson(saved->game) : json();
    }

    ServerSettings settings = faultSettings();
    store::PlayerStore store{target};
    RecordingOutbox network;
    HeldOutbox held{network};
    test::ManualScheduler clock;
    std::vector<std::string> logs;
    // Comes after store, held and clock because it is built from them, and so is destroyed before
    // them.
    GameServer game{settings, store, held, clock, [this](const std::string& l) { logs.push_back(l); }};
    int commitsToFail = 0;
};

// The same lost move on either engine: SQLite refuses one commit; PostgreSQL stops and comes back.
class LostMove : public FailedCommitTest, public testing::WithParamInterface<test::Backend> {
protected:
    LostMove() : FailedCommitTest(GetParam()) {}
    // On PostgreSQL the whole server is gone until databaseBack(), so a test must not read the
    // store in between; on SQLite a single commit fails.
    void loseTheNextGroup() {
        if (postgres) postgres->stop();
        else commitsToFail = 1;
    }
    const char* refusal() const { return postgres ? kUnavailable : kNotSaved; }
    // Started again, and the store's connection made again by itself (once its backoff is over).
    void databaseBack() {
        if (!postgres) return;
        postgres->start();
        for (int tries = 0; tries < 100; ++tries) {
            try {
                // The lookup is only a probe: if it returns at all, the connection is up. 100
                // tries with 100 ms after each failure allow at least 10 seconds before giving up.
                store.findById("");
                return;
            } catch (const store::StoreUnavailable&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        FAIL() << "the store did not reconnect";
    }
};

TEST_P(LostMove, ALostMoveIsNeverHeardTheTableIsAsSavedAndTheGamePlaysOn) {
    const std::string ann = login("a", "fb-a");
    login("b", "fb-b");
    const json made = request("a", "MPR", kChipTable);
    ASSERT_EQ(request("b", "JPR", {{"joinCode", made["data"]["joinCode"]}})["en"], "GT");
    wait(kCountdown);
    const Table* table = game.tables().tableOf(ann);
    ASSERT_NE(table, nullptr);
    // Kept by value, since the failed group may replace the Table object; table is looked up again
    // after it.
    const std::string tableId = table->id();
    // Whoever has the turn chooses to play, until the last choice moves the table on to Turns.
    while (table->game.phase == Phase::CheckPlay) {
        const std::string turn = table->player(table->game.turn)->id == ann ? "a" : "b";
        ASSERT_EQ(request(turn, "selectPlayCheck", {{"status", "play"}})["status"], "success");
    }
    ASSERT_EQ(table->game.phase, Phase::Turns);
    const std::string mover = table->player(table->game.turn)->id == ann ? "a" : "b";
    const json saved = toJson(table->game);
    const int64_t annsChips = store.findById(ann)->chips;

    // A copy, because the lost move changes the hand it comes from. The same card is discarded
    // again later, which works only if it is back in the hand.
    const std::string card = table->game.seats[static_cast<size_t>(table->game.turn)].hand.back();

    loseTheNextGroup();
    const size_t mark = network.sent.size();
    // The return value is ignored: it would be the first response, which may be the table sent
    // anew and not the refusal.
    request(mover, "TCD", {{"c", card}});
    const json refused = lastFor(mover, "TCD");
    EXPECT_EQ(refused["status"], "error");
    EXPECT_EQ(refused["message"], refusal());
    for (const char* sid : {"a", "b"}) {
        const std::vector<std::string> codes = codesFor(sid, mark);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "TCD"), sid == mover ? 1 : 0)
            << sid << ": only the refusal tells of the discard";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "UTS"), 0) << sid << ": no next turn";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "GT"), 1) << sid << " sees the table as saved";
    }
    table = game.tables().tableOf(ann);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->id(), tableId);
    EXPECT_EQ(toJson(table->game), saved) << "the table in play is the one on disk";
    EXPECT_EQ(lastFor(mover, "GT")["data"]["tst"], "RoundStarted");
    // The checks above look at memory and sent messages; those below read the database, so it must
    // be back first.
    databaseBack();
    EXPECT_EQ(onDisk(tableId), saved);
    EXPECT_EQ(store.findById(ann)->chips, annsChips);

    const size_t again = network.sent.size();
    ASSERT_EQ(request(mover, "TCD", {{"c", card}})["status"], "success");
    const std::string other = mover == "a" ? "b" : "a";
    const std::vector<std::string> heard = codesFor(other, again);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "TCD"), heard.end()) << "the next group is sent";
    table = game.tables().tableOf(ann);
    EXPECT_EQ(onDisk(tableId), toJson(table->game)) << "and saved";
    EXPECT_EQ(request(other, "PPC")["status"], "success");
    EXPECT_EQ(onDisk(tableId), toJson(game.tables().tableOf(ann)->game));
}

TONK_ON_BOTH_BACKENDS(LostMove);

TEST_F(FailedCommitTest, AGroupOfSeveralRequestsIsLostWholeAndEachAskerIsToldSo) {
    const std::string ann = login("a", "fb-a");
    const std::string ben = login("b", "fb-b");
    const json made = request("a", "MPR", kChipTable);
    const std::string tableId = game.tables().tableOf(ann)->id();
    const json savedTable = onDisk(tableId);

    commitsToFail = 1;
    const size_t mark = network.sent.size();
    game.onConnect("c", "127.0.0.1");
    send("c", "GL", {{"fid", "fb-c"}, {"un", "Cy"}});            // a new account
    send("b", "JPR", {{"joinCode", made["data"]["joinCode"]}});  // a seat at Ann's table
    game.onEvent("a", "hb", json::array());
    endGroup();

    // codesFor counts "res" messages only, so the heartbeat answer to a does not appear here; it
    // is looked for on its own below.
    EXPECT_EQ(codesFor("a", mark), std::vector<std::string>{"GT"}) << "no \"JT\": Ben never sat down";
    // The order is checked too: b is first shown where it stands, still signed in as Ben, and then
    // gets the refusal.
    EXPECT_EQ(codesFor("b", mark), (std::vector<std::string>{"LT", "JPR"}));
    EXPECT_EQ(lastFor("b", "JPR")["message"], kNotSaved);
    EXPECT_EQ(lastFor("b", "LT")["data"]["uid"], ben);
    EXPECT_EQ(codesFor("c", mark), std::vector<std::string>{"GL"});
    EXPECT_EQ(lastFor("c", "GL")["message"], kNotSaved);
    EXPECT_TRUE(std::any_of(network.sent.begin() + static_cast<std::ptrdiff_t>(mark), network.sent.end(),
                            [](const Sent& s) { return s.sid == "a" && s.event == "hb"; }))
        << "a heartbeat is answered all the same";
    EXPECT_EQ(game.tables().tableOf(ben), nullptr);
    EXPECT_EQ(game.tables().tableOf(ann)->humanCount(), 1);
    EXPECT_EQ(onDisk(tableId), savedTable);
    EXPECT_FALSE(store.findByFid("fb-c")) << "the account was never made";
    EXPECT_EQ(request("c", "STAJ", kChipTable)["message"], "Please log in first.")
        << "the connection is signed out with the account it lost";

    // The same fid now makes the account for good, and the old join code still leads to Ann's
    // table, so the failed group left nothing behind that blocks a retry.
    login("c", "fb-c");
    EXPECT_EQ(request("b", "JPR", {{"joinCode", made["data"]["joinCode"]}})["en"], "GT");
    EXPECT_EQ(game.tables().tableOf(ann)->humanCount(), 2);
    EXPECT_EQ(TableStore(store.database()).load(tableId)->humanCount(), 2);
}

}  // namespace
}  // namespace server::game
