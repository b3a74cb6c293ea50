// The operator's command against the server's database, on either engine: pending requests listed, approved and
// rejected once each (a deposit credited once, a withdrawal's chips returned once), grants, bans
// and the wallet history every movement is recorded in; and a running server that learns of a
// ban from the database: the player is signed out, their seat freed and their next login refused
// (and of a grant: the player's wallet is pushed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/main_queue.h"
#include "server/economy/economy_store.h"
#include "server/game/game_server.h"
#include "server/ops/admin_command.h"
#include "server/store/player_store.h"
#include "tests/server/local_server.h"
#include "tests/server/node_scene.h"
#include "tests/server/socket_player.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::ops {
namespace {

using nlohmann::json;

struct Ran {
    int status = 0;
    std::string out;
    std::string err;
};

Ran admin(const std::string& db, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", db});
    std::ostringstream out;
    std::ostringstream err;
    const int status = runAdmin(args, "/nowhere/server.db", out, err);
    return {status, out.str(), err.str()};
}

class OperatorTest : public testing::TestWithParam<test::Backend> {
protected:
    OperatorTest() : players(db), economy(players.database()) {
        ann = players.loginOrCreate({"fid-ann", "Ann", "", "1", 1000, 5}).id;
    }

    int64_t chips() { return economy.wallet(ann).chips; }
    json adminJson(std::vector<std::string> args) {
        args.push_back("--json");
        const Ran ran = admin(db, args);
        EXPECT_EQ(ran.status, 0) << ran.err;
        return json::parse(ran.out);
    }

    test::TempDir dir;
    const std::string db = test::freshDatabase(GetParam(), dir, "players.db");
    store::PlayerStore players;
    economy::EconomyStore economy;
    std::string ann;
};

TEST_P(OperatorTest, ListsThePendingRequestsOnly) {
    const int64_t deposit = economy.addDeposit(ann, false, 300, "PAY-1", 100);
    const int64_t withdrawal = economy.addWithdrawal(ann, true, 200, "bc1qexample", 101).requestId;
    const json pending = adminJson({"payments"});
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["id"], deposit);
    EXPECT_EQ(pending[0]["code"], "PAY-1");
    EXPECT_EQ(pending[1]["id"], withdrawal);
    EXPECT_EQ(pending[1]["address"], "bc1qexample");
    ASSERT_EQ(admin(db, {"approve", std::to_string(deposit), "--reason", "paid"}).status, 0);
    const Ran listed = admin(db, {"payments"});
    EXPECT_EQ(listed.out.find("#" + std::to_string(deposit) + " "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("#" + std::to_string(withdrawal) + " "), std::string::npos) << listed.out;
}

// Each decision moves the chips it should once; any second decision on the request is refused
// and moves nothing.
TEST_P(OperatorTest, DecidesEachRequestOnce) {
    struct Case {
        const char* name;
        bool deposit;
        const char* first;
        int64_t movedByFirst;  // into the wallet, after the request itself
    };
    for (const Case& c :
         {Case{"approved deposit", true, "approve", 300}, Case{"rejected deposit", true, "reject", 0},
          Case{"approved withdrawal", false, "approve", 0}, Case{"rejected withdrawal", false, "reject", 300}}) {
        SCOPED_TRACE(c.name);
        const int64_t id = c.deposit ? economy.addDeposit(ann, false, 300, "PAY", 100)
                                     : economy.addWithdrawal(ann, false, 300, "+15550100", 100).requestId;
        const int64_t before = chips();
        const Ran first = admin(db, {c.first, std::to_string(id), "--reason", "checked the bank"});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(chips(), before + c.movedByFirst);
        for (const char* again : {"approve", "reject"}) {
            const Ran second = admin(db, {again, std::to_string(id), "--reason", "twice"});
            EXPECT_EQ(second.status, 1);
            EXPECT_NE(second.err.find("already"), std::string::npos) << second.err;
            EXPECT_EQ(chips(), before + c.movedByFirst);
        }
    }
}

// Operators deciding one request at the same moment, from processes of their own: one decision
// lands, every other is refused as "already" decided (not failed), and the chips move once.
TEST_P(OperatorTest, DecisionsAtTheSameMomentLandOnce) {
    constexpr int kOperators = 4;
    for (const char* verb : {"approve", "reject"}) {
        SCOPED_TRACE(verb);
        const bool approve = std::string(verb) == "approve";
        // An approved deposit and a rejected withdrawal are the decisions that move chips.
        const int64_t id = approve ? economy.addDeposit(ann, false, 300, "PAY", 100)
                                   : economy.addWithdrawal(ann, false, 300, "+15550100", 100).requestId;
        const int64_t before = chips();
        std::vector<Ran> ran(kOperators);
        std::vector<std::thread> operators;
        {
            // The request held by a writer of its own while the operators start, so that they
            // come to it together once it lets go.
            store::Database holder(db);
            store::Transaction hold(holder);
            holder.prepare("UPDATE payment_requests SET code = code WHERE id = ?1").bind(1, id).run();
            for (Ran& r : ran)
                operators.emplace_back([&, verb] { r = admin(db, {verb, std::to_string(id), "--reason", "at once"}); });
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            hold.commit();
        }
        for (std::thread& t : operators) t.join();
        int landed = 0;
        for (const Ran& r : ran) {
            if (r.status == 0) {
                ++landed;
                continue;
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("already"), std::string::npos) << r.err;
        }
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(chips(), before + 300);
    }
}

TEST_P(OperatorTest, RefusesDecisionsWithoutAReasonOrARequest) {
    const int64_t id = economy.addDeposit(ann, false, 300, "PAY", 100);
    EXPECT_EQ(admin(db, {"approve", std::to_string(id)}).status, 1);
    EXPECT_EQ(admin(db, {"approve", "999", "--reason", "x"}).status, 1);
    EXPECT_EQ(admin(db, {"approve", "first", "--reason", "x"}).status, 2);
    EXPECT_EQ(admin(db, {"grant", ann, "--chips", "5"}).status, 1);
    EXPECT_EQ(admin(db, {"grant", ann, "--chips", "-5000", "--reason", "too much"}).status, 1);
    EXPECT_EQ(chips(), 1000);
    // The command never makes a database of a mistyped path.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runAdmin({"payments"}, dir.file("missing.db"), out, err), 1);
    EXPECT_NE(err.str().find("no database at"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db")));
}

TEST_P(OperatorTest, GrantsAndRecordsEveryMovementInTheHistory) {
    const json grant = adminJson({"grant", "fid-ann", "--chips", "250", "--diamonds", "3", "--reason", "contest"});
    EXPECT_EQ(grant["player"], ann);
    EXPECT_EQ(grant["reason"], "contest");
    EXPECT_EQ(chips(), 1250);
    EXPECT_EQ(economy.wallet(ann).diamonds, 8);
    ASSERT_TRUE(economy.convert(ann, 2, 200, 200));
    const int64_t withdrawal = economy.addWithdrawal(ann, false, 100, "+15550100", 300).requestId;
    ASSERT_EQ(admin(db, {"reject", std::to_string(withdrawal), "--reason", "no"}).status, 0);

    const json history = adminJson({"history", ann});
    std::vector<std::string> kinds;
    int64_t chipSum = 0;
    int64_t diamondSum = 0;
    for (const json& m : history) {
        kinds.push_back(m["kind"]);
        chipSum += m["chips"].get<int64_t>();
        diamondSum += m["diamonds"].get<int64_t>();
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"withdrawal returned", "withdrawal", "conversion", "grant", "new account"}));
    // The history adds up to the wallet.
    EXPECT_EQ(chipSum, chips());
    EXPECT_EQ(diamondSum, economy.wallet(ann).diamonds);
    const Ran readable = admin(db, {"history", ann, "--limit", "1"});
    EXPECT_NE(readable.out.find("+100 chips"), std::string::npos) << readable.out;
    EXPECT_EQ(readable.out.find("grant"), std::string::npos) << readable.out;
}

TEST_P(OperatorTest, BansAndUnbansOnce) {
    EXPECT_EQ(admin(db, {"ban", ann}).status, 1);  // no reason
    EXPECT_EQ(admin(db, {"unban", ann, "--reason", "x"}).status, 1);
    EXPECT_EQ(admin(db, {"ban", ann, "--reason", "cheating"}).status, 0);
    const Ran twice = admin(db, {"ban", ann, "--reason", "cheating"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("banned already"), std::string::npos) << twice.err;
    EXPECT_EQ(admin(db, {"unban", "fid-ann", "--reason", "appeal"}).status, 0);
    EXPECT_EQ(admin(db, {"ban", "nobody", "--reason", "x"}).status, 1);
}

const json kPrivate = {{"bv", 10},    {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"},
                       {"isdrink", 0}};

// Without --db the command works on the database the server's settings name; --db still wins,
// and settings that do not load stop it before it touches anything.
TEST_P(OperatorTest, FindsTheDatabaseInTheServersSettings) {
    economy.addDeposit(ann, false, 300, "PAY-1", 100);
    std::ifstream shipped(test::sourceDir() + "/server/settings.default.json");
    json settings = json::parse(shipped);
    settings["database"] = db;
    std::ofstream(dir.file("server.json")) << settings.dump();
    std::ofstream(dir.file("broken.json")) << "{\"database\": ";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;  // in the output (status 0) or the error
    } cases[] = {
        {"the settings' database", {"--settings", dir.file("server.json"), "payments"}, 0, "PAY-1"},
        {"--db wins",
         {"--settings", dir.file("server.json"), "--db", dir.file("none.db"), "payments"},
         1,
         "no database at"},
        {"settings that do not load", {"--settings", dir.file("broken.json"), "payments"}, 2, "broken.json"},
        {"no settings, no --db: the default", {"payments"}, 1, "/nowhere/server.db"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runAdmin(c.args, "/nowhere/server.db", out, err), c.status) << c.name << ": " << err.str();
        EXPECT_NE((c.status == 0 ? out.str() : err.str()).find(c.says), std::string::npos)
            << c.name << ": " << out.str() << err.str();
    }
}

class OperatorOnRunningServer : public testing::TestWithParam<test::Backend> {
protected:
    test::TempDir dir;
    test::LocalServer server{nullptr, test::freshDatabase(GetParam(), dir, "players.db")};
};

TEST_P(OperatorOnRunningServer, AGrantReachesThePlayerAndABanSignsOutFreesTheSeatAndRefusesLogins) {
    engine::MainQueue queue;
    auto ann = std::make_unique<test::SocketPlayer>(queue, server.port());
    test::SocketPlayer bob(queue, server.port());
    const std::string annId = ann->login("fid-ann", "Ann");
    bob.login("fid-bob", "Bob");
    const json table = ann->ask("MPR", kPrivate, "GT");
    ASSERT_EQ(table["status"], "success") << table.dump();
    const json joined = bob.ask("JPR", {{"joinCode", table["data"]["joinCode"]}}, "GT");
    ASSERT_EQ(joined["status"], "success") << joined.dump();

    // A grant reaches the wallet of a player online at once, and their table.
    const size_t beforeGrant = bob.seen.size();
    ASSERT_EQ(admin(server.databasePath(), {"grant", "fid-bob", "--chips", "70", "--reason", "welcome back"}).status,
              0);
    const json uc = bob.waitFor([](const json& m) { return m["en"] == "UC"; }, beforeGrant);
    EXPECT_EQ(uc["data"]["Chips"], server.settings().newPlayerChips + 70) << uc.dump();

    const size_t seenByBob = bob.seen.size();
    const Ran ban = admin(server.databasePath(), {"ban", annId, "--reason", "abuse"});
    ASSERT_EQ(ban.status, 0) << ban.err;
    // The running server finds the ban in the database: Ann is told and let go, Bob sees her leave.
    const json told = ann->waitFor([](const json& m) { return m["en"] == "GL" && m["status"] == "error"; });
    EXPECT_EQ(told["message"], game::kBannedMessage) << told.dump();
    const json left =
        bob.waitFor([&](const json& m) { return m["en"] == "LT" && m["data"]["uid"] == annId; }, seenByBob);
    EXPECT_EQ(left["data"]["ap"], 1) << left.dump();
    EXPECT_TRUE(test::pumpUntil(queue, [&] { return ann->closed; }));

    test::SocketPlayer again(queue, server.port());
    const json refused = again.ask("GL", {{"fid", "fid-ann"}, {"un", "Ann"}, {"ult", "FB"}});
    EXPECT_EQ(refused["status"], "error");
    EXPECT_EQ(refused["message"], game::kBannedMessage);

    ASSERT_EQ(admin(server.databasePath(), {"unban", annId, "--reason", "appeal"}).status, 0);
    EXPECT_EQ(again.login("fid-ann", "Ann"), annId);
}

// The command and the server write the same wallet at the same moment: every grant, every
// withdrawal and every decision lands, and the history still adds up to the wallet.
TEST_P(OperatorOnRunningServer, TheCommandAndTheServerWritingAtOnceLoseNothing) {
    engine::MainQueue queue;
    test::SocketPlayer ann(queue, server.port());
    const std::string annId = ann.login("fid-ann", "Ann");
    constexpr int kEach = 12;
    int granted = 0;
    std::thread operatorThread([&] {
        for (int i = 0; i < kEach; ++i)
            granted += admin(server.databasePath(), {"grant", annId, "--chips", "7", "--reason", "race"}).status == 0;
    });
    int withdrawn = 0;
    for (int i = 0; i < kEach; ++i) {
        const json answer = ann.ask("withdraw", {{"crypto", 0}, {"mobilenumber", "+254700333444"}, {"amount", "100"}});
        withdrawn += answer["status"] == "success";
    }
    operatorThread.join();
    EXPECT_EQ(granted, kEach);
    EXPECT_EQ(withdrawn, kEach);
    // Every withdrawal rejected while the server runs: each one's chips come back once.
    const Ran listed = admin(server.databasePath(), {"payments", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    int rejected = 0;
    for (const json& r : json::parse(listed.out))
        rejected += admin(server.databasePath(), {"reject", std::to_string(r["id"].get<int64_t>()), "--reason", "race"})
                        .status == 0;
    EXPECT_EQ(rejected, kEach);

    store::PlayerStore reader(server.databasePath());
    const int64_t chips = reader.findById(annId)->chips;
    EXPECT_EQ(chips, server.settings().newPlayerChips + 7 * kEach);
    int64_t sum = 0;
    for (const store::WalletMovement& m : store::walletHistory(reader.database(), annId, 1000)) sum += m.chips;
    EXPECT_EQ(sum, chips);
}

TONK_ON_BOTH_BACKENDS(OperatorTest);
TONK_ON_BOTH_BACKENDS(OperatorOnRunningServer);

}  // namespace
}  // namespace server::ops
