// Two tonk-server processes joined by the bus on a real redis-server, sharing one SQLite file (in
// WAL mode, as every file of the server is): pushes from one node reach a player on the other, a
// lost Redis is refused clearly and forgotten once it is back, and a node killed the hard way
// leaves no presence behind. The same two nodes on one PostgreSQL database: a table is played by
// one node at a time, and a killed node's table is taken in by the other and played on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/haproxy_process.h"
#include "tests/server/postgres_server.h"
#include "tests/server/raw_http.h"
#include "tests/server/raw_web_socket.h"
#include "tests/server/redis_process.h"
#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"

namespace server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kUnreachable =
    "That player is on another server, which cannot be reached right now. Try again in a moment.";
const json kPrivate = {{"bv", 10},    {"ms", 2}, {"mode", "express"}, {"manaa", 51}, {"gameType", "freePlay"},
                       {"isdrink", 0}};

// A player on a bare socket: sends requests and sorts out the "res" messages that arrive.
class WirePlayer {
public:
    explicit WirePlayer(uint16_t port) : socket_(port) { joined_ = socket_.open() && socket_.join(); }
    bool joined() const { return joined_; }

    // The answer comes with the request's code, or `answer`'s ("MPR" is answered with "GT").
    json ask(const std::string& en, const json& data, const std::string& answer = "") {
        EXPECT_TRUE(socket_.sendAll(RawWebSocket::request(en, data), Clock::now() + 5s));
        return next(answer.empty() ? en : answer);
    }
    // The next "res" with this code, or null after `limit`.
    json next(const std::string& en, std::chrono::milliseconds limit = 10s) {
        for (auto it = backlog_.begin(); it != backlog_.end(); ++it)
            if ((*it)["en"] == en) {
                json found = *it;
                backlog_.erase(it);
                return found;
            }
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            std::optional<std::string> text = socket_.readText(left);
            if (!text) break;
            if (text->rfind("42", 0) != 0) continue;
            const json event = json::parse(text->substr(2), nullptr, false);
            if (!event.is_array() || event.size() < 2 || event[0] != "res") continue;
            if (event[1]["en"] == en) return event[1];
            backlog_.push_back(event[1]);
        }
        return nullptr;
    }
    std::string login(const std::string& fid) {
        const json gl = ask("GL", {{"fid", fid}, {"un", fid}, {"ult", "FB"}});
        EXPECT_EQ(gl["status"], "success") << gl.dump();
        return gl["data"].value("_id", "");
    }

private:
    RawWebSocket socket_;
    bool joined_ = false;
    std::deque<json> backlog_;
};

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RedisProcess::available()) FAIL() << "redis-server is not installed: run scripts/install-deps.sh";
        ASSERT_TRUE(redis_.start()) << "redis-server did not start";
        std::ifstream shipped(std::string(std::getenv("TONK_SOURCE_DIR") ? std::getenv("TONK_SOURCE_DIR") : ".") +
                              "/server/settings.default.json");
        std::stringstream text;
        text << shipped.rdbuf();
        json settings = json::parse(text.str());
        settings["busPresenceSeconds"] = 1.5;  // a killed node's players are forgotten soon
        settings["tableLeaseSeconds"] = leaseSeconds();
        // A game goes straight to its first turn, which lasts while the table changes node.
        settings["choiceSeconds"] = 1;
        settings["dealCardSeconds"] = 0;
        settings["config"]["RST"] = 0;
        settings["config"]["STT"] = 60;
        std::ofstream(dir_.file("settings.json")) << settings.dump();
        database_ = databaseTarget();
        a_ = startNode("a");
        b_ = startNode("b");
        ASSERT_TRUE(a_->started()) << a_->log();
        ASSERT_TRUE(b_->started()) << b_->log();
    }
    void TearDown() override { dir_.keepIfFailed(); }
    virtual std::string databaseTarget() { return dir_.file("players.db"); }
    virtual double leaseSeconds() { return 1.5; }  // a killed node's tables are taken in soon

    std::unique_ptr<ServerProcess> startNode(const std::string& name) {
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--settings", dir_.file("settings.json"), "--db", database_, "--port", "0",
                                     "--bus", redis_.url()},
            dir_.file(name + ".log"));
    }
    std::string presence(const std::string& playerId) const {
        const bus::RespValue v = redis_.command({"GET", "tonk:presence:" + playerId});
        return v.kind == bus::RespValue::Kind::Bulk ? v.text : "";
    }
    static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // xena on node a and yann on node b (or both through the balancer: one on each), buddies
    // through the bus, yann at a private table of his node.
    void meet(uint16_t xenaPort = 0, uint16_t yannPort = 0) {
        xenaOnA_ = std::make_unique<WirePlayer>(xenaPort ? xenaPort : a_->port());
        yannOnB_ = std::make_unique<WirePlayer>(yannPort ? yannPort : b_->port());
        ASSERT_TRUE(xenaOnA_->joined() && yannOnB_->joined());
        xenaId_ = xenaOnA_->login("xena");
        yannId_ = yannOnB_->login("yann");
        ASSERT_TRUE(eventually([&] { return !presence(xenaId_).empty() && !presence(yannId_).empty(); }));
        EXPECT_NE(presence(xenaId_), presence(yannId_)) << "each node announces its own players";

        const json added = yannOnB_->ask("addBuddy", {{"BuId", xenaId_}});
        ASSERT_EQ(added["status"], "success") << added.dump();
        const json request = xenaOnA_->next("addBuddyReq");
        ASSERT_TRUE(request.is_object()) << "the buddy request did not reach the other node";
        EXPECT_EQ(request["data"]["_id"], yannId_);
        EXPECT_EQ(request["data"]["userName"], "yann");
        const json accepted =
            xenaOnA_->ask("handelBuddyReq", {{"accepted", 1}, {"s", request["data"]["s"]}, {"_id", yannId_}});
        ASSERT_EQ(accepted["status"], "success") << accepted.dump();
        const json buddies = yannOnB_->ask("buddyList", json::object());
        ASSERT_EQ(buddies["data"].size(), 1u) << buddies.dump();
        EXPECT_EQ(buddies["data"][0]["io"], 1) << "a buddy on the other node is online";

        const json table = yannOnB_->ask("MPR", kPrivate, "GT");
        ASSERT_EQ(table["status"], "success") << table.dump();
        invite_ = {{"gameType", "Private Table"},
                   {"BuId", {xenaId_}},
                   {"tableId", table["data"]["_id"]},
                   {"joinCode", table["data"]["joinCode"]}};
    }

    TempDir dir_;
    std::string database_;
    RedisProcess redis_{dir_.path()};
    std::unique_ptr<ServerProcess> a_;
    std::unique_ptr<ServerProcess> b_;
    std::unique_ptr<WirePlayer> xenaOnA_;
    std::unique_ptr<WirePlayer> yannOnB_;
    std::string xenaId_;
    std::string yannId_;
    json invite_;
};

TEST_F(ClusterTest, BuddyRequestAndInvitationReachAPlayerOnTheOtherNode) {
    ASSERT_NO_FATAL_FAILURE(meet());
    const json invited = yannOnB_->ask("invitePrivateTable", invite_);
    ASSERT_EQ(invited["status"], "success") << invited.dump();
    EXPECT_EQ(invited["data"]["invited"], 1);
    const json card = xenaOnA_->next("invitePrivateTableReq");
    ASSERT_TRUE(card.is_object()) << "the invitation did not reach the other node";
    EXPECT_EQ(card["data"]["joinCode"], invite_["joinCode"]);
    EXPECT_EQ(card["data"]["un"], "yann");
}

TEST_F(ClusterTest, PlayersBehindARoundRobinBalancerLandOnBothNodesAndMeet) {
    if (!HaproxyProcess::available()) FAIL() << "haproxy is not installed: run scripts/install-deps.sh";
    HaproxyProcess balancer(dir_.path(), {a_->port(), b_->port()});
    ASSERT_TRUE(balancer.start()) << "haproxy did not start";
    ASSERT_NO_FATAL_FAILURE(meet(balancer.port(), balancer.port()));
    const json invited = yannOnB_->ask("invitePrivateTable", invite_);
    ASSERT_EQ(invited["status"], "success") << invited.dump();
    EXPECT_TRUE(xenaOnA_->next("invitePrivateTableReq").is_object());
}

TEST_F(ClusterTest, WithoutRedisTheOtherNodeIsRefusedAndLocalPlayGoesOn) {
    ASSERT_NO_FATAL_FAILURE(meet());
    EXPECT_TRUE(eventually([&] { return rawGet(b_->port(), "/readyz").status == 200; }));
    redis_.stop();
    // Not ready for new players while the bus is away, though alive and playing.
    RawHttpReply unready;
    EXPECT_TRUE(eventually([&] {
        unready = rawGet(b_->port(), "/readyz");
        return unready.status == 503;
    }));
    EXPECT_EQ(unready.body, "not ready: the bus cannot be reached\n");
    EXPECT_EQ(rawGet(b_->port(), "/healthz").status, 200);
    json refused;
    ASSERT_TRUE(eventually([&] {
        refused = yannOnB_->ask("invitePrivateTable", invite_);
        return refused["status"] == "error";
    })) << refused.dump();
    EXPECT_EQ(refused["message"], kUnreachable);
    // What needs no other node goes on: the table, the lobby, the buddies.
    EXPECT_EQ(yannOnB_->ask("buddyList", json::object())["status"], "success");
    EXPECT_EQ(yannOnB_->ask("LT", json::object())["status"], "success");
    const json table = yannOnB_->ask("MPR", kPrivate, "GT");
    ASSERT_EQ(table["status"], "success") << table.dump();
    invite_["tableId"] = table["data"]["_id"];
    invite_["joinCode"] = table["data"]["joinCode"];

    // Redis comes back empty: the nodes announce their players again, and the invitation goes.
    ASSERT_TRUE(redis_.start());
    json invited;
    ASSERT_TRUE(eventually([&] {
        invited = yannOnB_->ask("invitePrivateTable", invite_);
        return invited["status"] == "success";
    })) << invited.dump();
    EXPECT_EQ(invited["data"]["invited"], 1);
    EXPECT_FALSE(presence(xenaId_).empty());
    EXPECT_TRUE(xenaOnA_->next("invitePrivateTableReq").is_object());
    EXPECT_EQ(rawGet(b_->port(), "/readyz").status, 200);
}

TEST_F(ClusterTest, ALoginOnTheOtherNodeTakesThePlayerOver) {
    ASSERT_NO_FATAL_FAILURE(meet());
    const std::string nodeA = presence(xenaId_);
    WirePlayer xenaOnB(b_->port());
    ASSERT_TRUE(xenaOnB.joined());
    EXPECT_EQ(xenaOnB.login("xena"), xenaId_);
    ASSERT_TRUE(eventually([&] { return presence(xenaId_) == presence(yannId_); }));
    // Node a let her go: its connection is signed out, and it renews her presence no more.
    json signedOut;
    EXPECT_TRUE(eventually([&] {
        signedOut = xenaOnA_->ask("buddyList", json::object());
        return signedOut["status"] == "error";
    })) << signedOut.dump();
    EXPECT_EQ(signedOut["message"], "Please log in first.");
    std::this_thread::sleep_for(2s);
    EXPECT_NE(presence(xenaId_), nodeA);
    EXPECT_EQ(presence(xenaId_), presence(yannId_));
}

TEST_F(ClusterTest, AKilledNodesPlayersAreForgottenByThemselves) {
    ASSERT_NO_FATAL_FAILURE(meet());
    a_->kill9();
    EXPECT_TRUE(eventually([&] { return presence(xenaId_).empty(); })) << "the presence outlived its node";
    const json refused = yannOnB_->ask("invitePrivateTable", invite_);
    EXPECT_EQ(refused["status"], "error");
    EXPECT_EQ(refused["message"], "None of these buddies is online now.");
}

class ClusterOnPostgresTest : public ClusterTest {
protected:
    std::string databaseTarget() override { return PostgresServer::shared().freshDatabase(); }

    // The table as the player sees it after "RJT"; null when it is refused.
    static json rejoin(WirePlayer& player, const std::string& tableId) {
        const json gt = player.ask("RJT", {{"tbid", tableId}}, "GT");
        return gt.is_object() && gt["status"] == "success" ? gt["data"] : json();
    }
    // The player's own cards in a "GT", sorted, and their seat.
    static std::pair<int, std::vector<std::string>> ownHand(const json& gt, const std::string& playerId) {
        for (const json& e : gt["pi"])
            if (e["ui"]["_id"] == playerId) {
                std::vector<std::string> cards = e["cards"].get<std::vector<std::string>>();
                std::sort(cards.begin(), cards.end());
                return {e["ui"]["si"].get<int>(), cards};
            }
        return {-1, {}};
    }
    // yann opens a private table of chips (the boots go into a pot) and xena joins it; its id.
    static std::string seatBoth(WirePlayer& yann, WirePlayer& xena) {
        json chipsTable = kPrivate;
        chipsTable["gameType"] = "chipsPlay";
        const json made = yann.ask("MPR", chipsTable, "GT");
        EXPECT_EQ(made["status"], "success") << made.dump();
        const json joined = xena.ask("JPR", {{"joinCode", made["data"]["joinCode"]}}, "GT");
        EXPECT_EQ(joined["status"], "success") << joined.dump();
        return made["data"].value("_id", "");
    }
    // Logged in on a node, a player is sent back to the table ("tbid") once the node has it.
    static bool backAt(WirePlayer& player, const std::string& fid, const std::string& tableId) {
        return eventually([&] {
            const json gl = player.ask("GL", {{"fid", fid}, {"un", fid}, {"ult", "FB"}});
            return gl["data"].value("tbid", "") == tableId;
        });
    }
};

// Leases that outlast the test: only a node's giving them up lets the other take its tables in.
class ClusterOnPostgresLongLeasesTest : public ClusterOnPostgresTest {
protected:
    double leaseSeconds() override { return 600; }
};

TEST_F(ClusterOnPostgresTest, AKilledNodesTableIsTakenInByTheOtherAndPlaysOnWithTheSameHands) {
    WirePlayer xena(a_->port());
    WirePlayer yann(a_->port());
    ASSERT_TRUE(xena.joined() && yann.joined());
    const json xenaLogin = xena.ask("GL", {{"fid", "xena"}, {"un", "xena"}, {"ult", "FB"}});
    const json yannLogin = yann.ask("GL", {{"fid", "yann"}, {"un", "yann"}, {"ult", "FB"}});
    const std::string xenaId = xenaLogin["data"]["_id"];
    const std::string yannId = yannLogin["data"]["_id"];
    const int64_t chipsAtStart = xenaLogin["data"]["Chips"].get<int64_t>() + yannLogin["data"]["Chips"].get<int64_t>();

    const std::string tableId = seatBoth(yann, xena);
    ASSERT_FALSE(tableId.empty());
    json before;
    ASSERT_TRUE(eventually([&] {
        before = rejoin(yann, tableId);
        return before.is_object() && before["tst"] == "RoundStarted";
    })) << before.dump();
    const auto [yannSeat, yannHand] = ownHand(before, yannId);
    const auto [xenaSeat, xenaHand] = ownHand(rejoin(xena, tableId), xenaId);
    ASSERT_FALSE(yannHand.empty());
    ASSERT_FALSE(xenaHand.empty());

    a_->kill9();
    WirePlayer xenaBack(b_->port());
    WirePlayer yannBack(b_->port());
    ASSERT_TRUE(xenaBack.joined() && yannBack.joined());
    ASSERT_TRUE(backAt(yannBack, "yann", tableId)) << "node b did not take the table in";
    ASSERT_TRUE(backAt(xenaBack, "xena", tableId));
    EXPECT_NE(rawGet(b_->port(), "/metrics").body.find("\ntonk_table_adoptions_total 1\n"), std::string::npos);
    const json after = rejoin(yannBack, tableId);
    const json xenaAfter = rejoin(xenaBack, tableId);
    ASSERT_TRUE(after.is_object());
    ASSERT_TRUE(xenaAfter.is_object());
    EXPECT_EQ(after["tst"], "RoundStarted");
    EXPECT_EQ(after["tos"], before["tos"]) << "the same turn";
    EXPECT_EQ(ownHand(after, yannId), std::make_pair(yannSeat, yannHand));
    EXPECT_EQ(ownHand(xenaAfter, xenaId), std::make_pair(xenaSeat, xenaHand));

    // Wallets plus the pot: every chip is where the game put it.
    const json xenaWallet = xenaBack.ask("GL", {{"fid", "xena"}, {"un", "xena"}, {"ult", "FB"}});
    const json yannWallet = yannBack.ask("GL", {{"fid", "yann"}, {"un", "yann"}, {"ult", "FB"}});
    EXPECT_EQ(xenaWallet["data"]["Chips"].get<int64_t>() + yannWallet["data"]["Chips"].get<int64_t>() +
                  after["pv"].get<int64_t>(),
              chipsAtStart);
    EXPECT_GT(after["pv"].get<int64_t>(), 0) << "the boots are in the pot";

    // The game plays on at node b: the player whose turn it is ends the first turn.
    const bool yannMoves = after["tos"] == yannSeat;
    WirePlayer& mover = yannMoves ? yannBack : xenaBack;
    const json played = mover.ask("TCD", {{"c", (yannMoves ? yannHand : xenaHand).front()}});
    EXPECT_EQ(played["status"], "success") << played.dump();
}

TEST_F(ClusterOnPostgresLongLeasesTest, AStoppedNodesTablesAreTakenInAtOnce) {
    WirePlayer xena(a_->port());
    WirePlayer yann(a_->port());
    ASSERT_TRUE(xena.joined() && yann.joined());
    ASSERT_FALSE(xena.login("xena").empty());
    ASSERT_FALSE(yann.login("yann").empty());
    const std::string tableId = seatBoth(yann, xena);
    ASSERT_FALSE(tableId.empty());
    ASSERT_TRUE(a_->terminate(10s)) << a_->log();
    WirePlayer yannBack(b_->port());
    ASSERT_TRUE(yannBack.joined());
    EXPECT_TRUE(backAt(yannBack, "yann", tableId)) << "the stopped node kept its lease";
}

}  // namespace
}  // namespace server::test
