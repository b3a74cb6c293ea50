#include <gtest/gtest.h>

#include "server/store/player_store.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::store {
namespace {

// Builds a login with fixed values for what a test does not care about; the email follows from the
// id, so "fb-1" gives "fb-1@mail".
NewPlayer fresh(const std::string& fid, const std::string& name, int64_t chips = 100) {
    NewPlayer p;
    p.fid = fid;
    p.name = name;
    p.email = fid + "@mail";
    p.pp = "3";
    p.chips = chips;
    p.diamonds = 5;
    return p;
}

class PlayerStoreTest : public testing::TestWithParam<test::Backend> {
protected:
    test::TempDir dir;
    const std::string target = test::freshDatabase(GetParam(), dir, "players.db");
};

TEST_P(PlayerStoreTest, LoginCreatesOnceThenFindsTheSamePlayerAfterReopening) {
    std::string id;
    {
        PlayerStore store(target);
        PlayerRecord created = store.loginOrCreate(fresh("fb-1", "Ann", 700));
        EXPECT_EQ(created.id.size(), 24u);
        EXPECT_EQ(created.chips, 700);
        EXPECT_EQ(created.diamonds, 5);
        EXPECT_EQ(created.pp, "3");
        id = created.id;
        EXPECT_EQ(store.loginOrCreate(fresh("fb-1", "Ann", 9999)).chips, 700);
    }
    PlayerStore reopened(target);
    PlayerRecord again = reopened.loginOrCreate(fresh("fb-1", "Ann B", 1));
    EXPECT_EQ(again.id, id);
    EXPECT_EQ(again.chips, 700);
    EXPECT_EQ(again.name, "Ann B");  // the social profile's new name is taken
    ASSERT_TRUE(reopened.findByFid("fb-1"));
    EXPECT_EQ(reopened.findById(id)->name, "Ann B");
}

TEST_P(PlayerStoreTest, EmptyNameBecomesGuestAndIsKeptOnLaterEmptyLogins) {
    PlayerStore store(target);
    EXPECT_EQ(store.loginOrCreate(fresh("fb-2", "")).name, "guest");
    EXPECT_EQ(store.loginOrCreate(fresh("fb-2", "Zed")).name, "Zed");
    EXPECT_EQ(store.loginOrCreate(fresh("fb-2", "")).name, "Zed");
}

TEST_P(PlayerStoreTest, OutsideTextIsStoredAsDataNeverAsSql) {
    PlayerStore store(target);
    const std::string nasty = "x'); DROP TABLE players; --";
    PlayerRecord p = store.loginOrCreate(fresh(nasty, nasty));
    EXPECT_EQ(store.findByFid(nasty)->name, nasty);
    EXPECT_EQ(store.findById(p.id)->fid, nasty);
    EXPECT_FALSE(store.findById("' OR '1'='1"));
}

TEST_P(PlayerStoreTest, UnknownPlayersAreNotFound) {
    PlayerStore store(target);
    EXPECT_FALSE(store.findById("nobody"));
    EXPECT_FALSE(store.findByFid("nobody"));
    EXPECT_EQ(store.chipsRank("nobody"), 0);
}

TEST_P(PlayerStoreTest, LeaderboardRanksByChipsAndTiesShareAPlace) {
    PlayerStore store(target);
    const std::string poor = store.loginOrCreate(fresh("a", "Poor", 10)).id;
    const std::string rich = store.loginOrCreate(fresh("b", "Rich", 900)).id;
    const std::string tied = store.loginOrCreate(fresh("c", "Tied", 900)).id;
    std::vector<PlayerRecord> top = store.richest(2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].id, rich);  // equal chips: the older account first
    EXPECT_EQ(top[1].id, tied);
    EXPECT_EQ(store.chipsRank(rich), 1);
    EXPECT_EQ(store.chipsRank(tied), 1);
    EXPECT_EQ(store.chipsRank(poor), 3);
}

TEST_P(PlayerStoreTest, BuddyRequestsBecomeMutualBuddiesWhenAccepted) {
    PlayerStore store(target);
    const std::string ann = store.loginOrCreate(fresh("a", "Ann")).id;
    const std::string bob = store.loginOrCreate(fresh("b", "Bob")).id;
    const std::string cid = store.loginOrCreate(fresh("c", "Cid")).id;

    EXPECT_EQ(store.requestBuddy(ann, ann), 0);
    EXPECT_EQ(store.requestBuddy(ann, "ghost"), 0);
    const int64_t request = store.requestBuddy(ann, bob);
    ASSERT_GT(request, 0);
    EXPECT_EQ(store.requestBuddy(ann, bob), request);  // asking twice changes nothing

    ASSERT_EQ(store.pendingRequestsTo(bob).size(), 1u);
    EXPECT_EQ(store.pendingRequestsTo(bob)[0].from.name, "Ann");
    EXPECT_TRUE(store.pendingRequestsTo(ann).empty());
    EXPECT_FALSE(store.areBuddies(ann, bob));

    EXPECT_FALSE(store.answerBuddyRequest(request, cid, true));  // not addressed to Cid
    EXPECT_TRUE(store.answerBuddyRequest(request, bob, true));
    EXPECT_FALSE(store.answerBuddyRequest(request, bob, true));  // already answered
    EXPECT_TRUE(store.areBuddies(bob, ann));
    ASSERT_EQ(store.buddiesOf(ann).size(), 1u);
    EXPECT_EQ(store.buddiesOf(ann)[0].id, bob);
    EXPECT_EQ(store.buddiesOf(bob)[0].id, ann);
    EXPECT_TRUE(store.pendingRequestsTo(bob).empty());

    const int64_t declined = store.requestBuddy(cid, ann);
    EXPECT_TRUE(store.answerBuddyRequest(declined, ann, false));
    EXPECT_FALSE(store.areBuddies(cid, ann));
    EXPECT_TRUE(store.pendingRequestsTo(ann).empty());
}

TONK_ON_BOTH_BACKENDS(PlayerStoreTest);

TEST(PlayerStore, UnusableDatabaseFileIsAClearError) {
    // The folder does not exist, so the file cannot be created, and the constructor itself must
    // throw.
    EXPECT_THROW(PlayerStore("/nonexistent-dir/players.db"), StoreError);
}

TEST(PlayerStore, AnUnreachablePostgresServerIsAClearErrorWithoutThePassword) {
    try {
        PlayerStore("postgresql://tonk:s3cret@127.0.0.1:1/none?connect_timeout=2");
        FAIL() << "a server that is not there was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("postgresql://tonk@127.0.0.1:1/none"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace server::store
