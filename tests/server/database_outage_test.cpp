// tonk-server on PostgreSQL while the server goes away and comes back: what must be written is
// refused with a clear message and the node keeps running, nothing it acknowledged is lost, and
// it plays on by itself once the database is back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/main_queue.h"
#include "server/store/database.h"
#include "server/store/player_store.h"
#include "tests/server/local_server.h"
#include "tests/server/postgres_server.h"
#include "tests/server/socket_player.h"

namespace server {
namespace {

using nlohmann::json;
using test::SocketPlayer;

constexpr const char* kUnavailable = "The game is unavailable, try again in a moment";
// A private two-seat table: nobody else comes, so no round moves chips behind the test's back.
const json kTable = {{"bv", 10},    {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"},
                     {"isdrink", 0}};

void unlimitedVideos(ServerSettings& s) {
    s.economy.videoRewardsPerDay = 1000;
    s.economy.videoRewardSpacingSeconds = 0;
}

TEST(DatabaseOutage, WritesAreRefusedWhileItIsDownNothingAcknowledgedIsLostAndPlayGoesOn) {
    test::PostgresServer postgres;
    const std::string database = postgres.freshDatabase();
    test::LocalServer server(unlimitedVideos, database);
    engine::MainQueue queue;
    SocketPlayer ann(queue, server.port());
    const std::string annId = ann.login("fb-ann", "Ann");
    json seated = ann.ask("MPR", kTable, "GT");
    ASSERT_EQ(seated["en"], "GT") << seated.dump();
    json bonus = ann.ask("videoBonus", json::object());
    ASSERT_EQ(bonus["status"], "success") << bonus.dump();
    const int64_t acknowledged = bonus["data"]["totalChips"].get<int64_t>();

    postgres.stop();
    // The first request may be the one that finds the connection gone; each one is refused.
    for (int i = 0; i < 3; ++i) {
        json refused = ann.ask("videoBonus", json::object());
        EXPECT_EQ(refused["status"], "error") << refused.dump();
        EXPECT_EQ(refused["message"], kUnavailable) << refused.dump();
    }
    // Leaving empties the table, which is then closed: refused, and the table stays as saved.
    json leaving = ann.ask("LT", json::object());
    EXPECT_EQ(leaving["status"], "error") << leaving.dump();
    EXPECT_EQ(leaving["message"], kUnavailable) << leaving.dump();
    SocketPlayer ben(queue, server.port());
    json login = ben.ask("GL", {{"fid", "fb-ben"}, {"un", "Ben"}, {"ult", "FB"}});
    EXPECT_EQ(login["status"], "error") << login.dump();
    EXPECT_EQ(login["message"], kUnavailable) << login.dump();
    EXPECT_TRUE(ann.client().isConnected()) << "the node stays up without its database";

    postgres.start();
    // Back within the connection's longest backoff and some.
    json again;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        again = ann.ask("videoBonus", json::object());
    } while (again["status"] != "success" && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(again["status"], "success") << again.dump();
    const int64_t credited = again["data"]["totalChips"].get<int64_t>();
    EXPECT_EQ(credited, acknowledged + server.settings().economy.videoBonusChips)
        << "the refused rewards paid nothing; the acknowledged one stayed";
    EXPECT_FALSE(ben.login("fb-ben", "Ben").empty());
    // Still at the table made before the outage, as saved.
    json left = ann.ask("LT", json::object());
    EXPECT_EQ(left["data"]["uid"], annId) << left.dump();

    store::PlayerStore check(database);
    ASSERT_TRUE(check.findById(annId));
    EXPECT_EQ(check.findById(annId)->chips, credited);
}

}  // namespace
}  // namespace server
