// Two nodes on one database, each with its own connection and its own leases: a table is played
// by one of them at a time, a step of the other is refused with nothing written, and the table
// passes to the other once its lease ends, however it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "server/game/table.h"
#include "server/game/table_store.h"
#include "server/store/player_store.h"
#include "tests/server/store_backends.h"

namespace server::game {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kChips = 1000;

// One node: its connection to the shared database and its table store.
struct Node {
    Node(const std::string& target, const std::string& id, double leaseSeconds)
        : players(target), tables(players.database(), LeaseTerms{id, leaseSeconds}) {}
    store::PlayerStore players;
    TableStore tables;
};

class TableLeasesOn : public testing::TestWithParam<test::Backend> {
protected:
    // A new database with one player in it.
    void fresh(const std::string& name) {
        target = test::freshDatabase(GetParam(), dir, name + ".db");
        store::NewPlayer ann;
        ann.fid = "fb-ann";
        ann.name = "Ann";
        ann.chips = kChips;
        annId = store::PlayerStore(target).loginOrCreate(ann).id;
    }
    int64_t annChips(Node& node) { return node.players.findById(annId)->chips; }
    std::string savedPot(Node& node) {
        std::unique_ptr<Table> saved = node.tables.load(table.id());
        return saved ? std::to_string(saved->game.pot) : "none";
    }

    test::TempDir dir;
    std::string target;
    std::string annId;
    Table table{"t-lease", TableTerms{}, false, ""};
};

TEST_P(TableLeasesOn, OneNodePlaysATableAtATimeAndTheOtherTakesItOnceTheLeaseEnds) {
    struct Case {
        const char* name;
        double leaseSeconds;
        bool released;  // a clean stop; otherwise the lease runs out
    };
    for (const Case& c : {Case{"released", 60, true}, Case{"ran out", 1.5, false}}) {
        SCOPED_TRACE(c.name);
        fresh(c.released ? "released" : "ran-out");
        Node a(target, "aaaaaaaaaaaaaaaa", c.leaseSeconds);
        Node b(target, "bbbbbbbbbbbbbbbb", 60);
        table.game.pot = 10;
        a.tables.commit(table, {{annId, -10, "boot"}}, std::nullopt);

        // While a's lease lasts, b neither takes the table in nor writes a step of it.
        std::vector<std::string> errors;
        EXPECT_TRUE(b.tables.loadAll(errors).empty());
        table.game.pot = 20;
        EXPECT_THROW(b.tables.commit(table, {{annId, -10, "boot"}}, std::nullopt), LeaseLost);
        EXPECT_EQ(annChips(b), kChips - 10) << "the refused step moved no chips";
        EXPECT_EQ(savedPot(b), "10");

        if (c.released) a.tables.leases().releaseAll();
        else std::this_thread::sleep_for(2s);  // past the lease, by any clock
        std::vector<std::unique_ptr<Table>> taken = b.tables.loadAll(errors);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0]->game.pot, 10);

        // b plays it now; a, which still has it in memory, is refused and leaves it in place.
        table.game.pot = 30;
        b.tables.commit(table, {{annId, -20, "boot"}}, std::nullopt);
        table.game.pot = 40;
        EXPECT_THROW(a.tables.commit(table, {{annId, -10, "boot"}}, std::nullopt), LeaseLost);
        a.tables.erase(table.id());
        EXPECT_EQ(savedPot(a), "30");
        EXPECT_EQ(annChips(a), kChips - 30);
        EXPECT_TRUE(a.tables.loadAll(errors).empty()) << "b renews its lease with every step";

        // b closes the table: gone, with its lease.
        b.tables.erase(table.id());
        EXPECT_EQ(savedPot(a), "none");
        EXPECT_TRUE(a.tables.loadAll(errors).empty());
    }
}

TEST_P(TableLeasesOn, ARenewedLeaseStandsEvenPastItsEnd) {
    fresh("renewed");
    Node a(target, "aaaaaaaaaaaaaaaa", 2);
    Node b(target, "bbbbbbbbbbbbbbbb", 60);
    a.tables.commit(table, {}, std::nullopt);
    // Run out, but taken by nobody: a node that still plays the table keeps it by renewing.
    std::this_thread::sleep_for(2200ms);
    a.tables.leases().renewAll();
    std::vector<std::string> errors;
    EXPECT_TRUE(b.tables.loadAll(errors).empty());
    a.tables.commit(table, {}, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Backends, TableLeasesOn, testing::Values(test::Backend::Sqlite, test::Backend::Postgres),
                         test::backendName);

}  // namespace
}  // namespace server::game
