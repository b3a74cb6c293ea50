// Ranks kept in memory against the plain COUNT they replace: the structure alone under random
// changes large enough to split and join its blocks, and the reader's ranks and kept board after
// every way chips move (wins, purchases, rewards, withdrawals, conversions, new players, a rename,
// a step rolled back, an operator's tool writing the file) and after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <random>

#include "server/economy/economy_store.h"
#include "server/game/table.h"
#include "server/game/table_store.h"
#include "server/store/chip_ranks.h"
#include "server/store/player_reader.h"
#include "server/store/player_store.h"
#include "tests/server/temp_dir.h"

namespace server::store {
namespace {

// Strictly more, so equal chips do not count against each other: of 50, 100 and 100, two are
// richer than 50 and none is richer than 100.
int64_t countRicher(const std::map<int64_t, int64_t>& chipsOf, int64_t chips) {
    return std::count_if(chipsOf.begin(), chipsOf.end(), [&](const auto& row) { return row.second > chips; });
}

// ChipRanks and a plain map take the same random changes, and the map, counted row by row, says
// what the ranks must answer.
TEST(ChipRanks, CountsWhatAPlainCountCountsUnderRandomChanges) {
    struct Case {
        const char* name;
        int64_t chipsRange;  // small: many ties; large: nearly every value its own
        int rows;
        int changes;
    };
    const Case cases[] = {
        {"ties", 6, 5000, 20000},
        {"spread", 1'000'000'000, 5000, 20000},
        {"few rows", 1000, 3, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed, so that a failure comes back at the same change on the next run.
        std::mt19937_64 rng(2025);
        std::uniform_int_distribution<int64_t> chips(0, c.chipsRange), row(1, c.rows);
        std::map<int64_t, int64_t> expected;
        std::vector<std::pair<int64_t, int64_t>> start;
        // The inner assignment fills the map and passes the same value on to `start`. Only the
        // lower half of the rows begins with chips (row 1 alone when there are 3), so a first
        // set() of the others adds a row.
        for (int64_t r = 1; r <= c.rows / 2; ++r) start.emplace_back(r, expected[r] = chips(rng));
        ChipRanks ranks;
        ranks.assign(start);
        for (int i = 0; i < c.changes; ++i) {
            const int64_t r = row(rng);
            // Mostly moves and new rows, a third removals: the blocks split and shrink in turn.
            if (rng() % 3 == 0) {
                ranks.erase(r);
                expected.erase(r);
            } else {
                const int64_t value = chips(rng);
                ranks.set(r, value);
                expected[r] = value;
            }
            // Counting walks the whole map, so the two are compared only at changes 0, 97, 194 and
            // so on: 4 times in the 300 changes of "few rows".
            if (i % 97 != 0) continue;
            ASSERT_EQ(ranks.size(), static_cast<int64_t>(expected.size())) << "after change " << i;
            for (int probe = 0; probe < 5; ++probe) {
                const int64_t at = chips(rng);
                ASSERT_EQ(ranks.richerThan(at), countRicher(expected, at)) << "after change " << i << ", " << at;
            }
            // The ends of the range: no value is below 0, so every row is richer than -1, and the
            // distribution includes chipsRange itself, so no row is above it.
            ASSERT_EQ(ranks.richerThan(-1), ranks.size());
            ASSERT_EQ(ranks.richerThan(c.chipsRange), 0);
        }
    }
}

TEST(ChipRanks, ARowErasedOrSetTwiceCountsOnce) {
    ChipRanks ranks;
    ranks.assign({{1, 100}, {2, 100}, {2, 300}, {3, 50}});  // a rowid twice: the first counts
    EXPECT_EQ(ranks.size(), 3);
    EXPECT_EQ(ranks.richerThan(99), 2);
    ranks.set(3, 50);
    // Setting a row to the chips it has, erasing a row never set and erasing one twice must not
    // shift the counts. Rows 2 (100) and 3 (50) are left: both are above 0, only row 2 is above
    // 50.
    ranks.erase(7);
    ranks.erase(1);
    ranks.erase(1);
    EXPECT_EQ(ranks.size(), 2);
    EXPECT_EQ(ranks.richerThan(0), 2);
    EXPECT_EQ(ranks.richerThan(50), 1);
}

// A change touches the richest if the row was among them before or is afterwards. A tie with the
// poorest of them counts too: row 2 moving to 40 meets row 4 at the border. So does a rich row
// written with the same chips, since a board also shows names.
TEST(ChipRanks, CountsTheChangesThatTouchTheWatchedRichest) {
    // Rows 1..6 hold 10, 20, ..., 60; the three richest are 40, 50 and 60.
    struct Case {
        const char* name;
        int64_t row;
        std::optional<int64_t> chips;  // none: erased
        bool touches;
    };
    const Case cases[] = {
        {"a poor row moves among the poor", 1, 15, false},
        {"a poor row climbs in", 1, 55, true},
        {"a poor row reaches the border", 2, 40, true},
        {"a rich row falls out", 6, 5, true},
        {"a rich row written, chips unchanged", 5, 50, true},
        {"a poor row written, chips unchanged", 3, 30, false},
        {"a poor row erased", 2, std::nullopt, false},
        {"a rich row erased", 4, std::nullopt, true},
        {"a new row among the poor", 9, 1, false},
        {"a new row among the rich", 9, 70, true},
        {"a row never set erased", 8, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRanks ranks;
        ranks.watchTop(3);
        ranks.assign({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}});
        // Read after assign(), so that filling the ranks does not count as a touch. Only a
        // difference is tested, not by how much the counter moves.
        const uint64_t before = ranks.topChanges();
        if (c.chips) ranks.set(c.row, *c.chips);
        else ranks.erase(c.row);
        EXPECT_EQ(ranks.topChanges() != before, c.touches);
    }
    ChipRanks few;
    few.watchTop(3);
    few.assign({{1, 10}});
    const uint64_t before = few.topChanges();
    few.set(2, 1);
    EXPECT_NE(few.topChanges(), before) << "with fewer rows than watched every new row is among them";
}

// Puts a question to a PlayerReader and blocks until the answer is there, so that a test can
// compare it like a plain return value.
class ReaderRanks {
public:
    // The second argument delivers finished answers; here it runs each one on the spot, so the
    // test needs no event loop.
    explicit ReaderRanks(const std::string& path) : reader_(path, [](PlayerReader::Task answer) { answer(); }) {}

    // Every player's rank, then the ids of the board's richest, as the reader answers them once
    // the ranks took in `written`.
    std::vector<std::string> of(const std::vector<std::string>& ids, WrittenPlayers written) {
        std::promise<std::vector<std::string>> answer;
        std::future<std::vector<std::string>> ranks = answer.get_future();
        reader_.ask([&](PlayerQueries& players) {
            return PlayerReader::Task([&answer, out = answers(players, ids)] { answer.set_value(out); });
        });
        reader_.startHeld(std::move(written));
        // A reader that does not answer in time gives an empty list, which differs from the
        // expected one and fails the comparison instead of hanging the test.
        if (ranks.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {};
        return ranks.get();
    }
    // Used for the reader's queries and for the store's own, so both lists have the same form and
    // a difference can only come from the data.
    static std::vector<std::string> answers(PlayerQueries& players, const std::vector<std::string>& ids) {
        std::vector<std::string> out;
        for (const std::string& id : ids) out.push_back(std::to_string(players.chipsRank(id)));
        for (const PlayerRecord& p : players.richest(kBoard)) out.push_back(p.id + " " + p.name);
        return out;
    }
    static constexpr int kBoard = 50;

private:
    PlayerReader reader_;
};

// Each step makes one random change, hands the reader the players the store says were written, and
// expects the same ranks and board as the store's own queries give. The store, the economy and the
// tables work on one database connection; `outside` has its own, so its writes go past the store.
TEST(ReaderRanks, EqualACountOverTheTableAfterEveryWayChipsMove) {
    test::TempDir dir;
    const std::string path = dir.file("players.db");
    PlayerStore store(path);
    economy::EconomyStore economy(store.database());
    game::TableStore tables(store.database());
    const game::Table table("t-ranks", game::TableTerms{}, false, "");
    std::mt19937 rng(25);
    std::vector<std::string> ids;
    const auto newPlayer = [&] {
        NewPlayer fresh;
        // The number of players so far makes each fid new, so loginOrCreate() creates a player
        // instead of finding one.
        fresh.fid = "fb-" + std::to_string(ids.size());
        fresh.chips = 500 * static_cast<int64_t>(rng() % 4);  // four values: ties everywhere
        fresh.diamonds = 20;
        ids.push_back(store.loginOrCreate(fresh).id);
    };
    for (int i = 0; i < 150; ++i) newPlayer();  // more than the board: not every change reaches it
    // Asks again at each call and takes ids by reference, so players added along the way are
    // included.
    const auto counted = [&] { return ReaderRanks::answers(store.queries(), ids); };
    Database outside(path);  // an operator's tool beside the server

    auto reader = std::make_unique<ReaderRanks>(path);
    const char* kinds[] = {"win",        "purchase",    "reward",        "withdrawal", "conversion",
                           "new player", "rolled back", "outside write", "renamed"};
    for (int step = 0; step < 300; ++step) {
        // Both refer into ids, which newPlayer() may reallocate, so the "new player" case must not
        // use them after its call. They may also be the same player.
        const std::string& a = ids[rng() % ids.size()];
        const std::string& b = ids[rng() % ids.size()];
        const int64_t amount = 1 + rng() % 700;
        const int kind = static_cast<int>(rng() % std::size(kinds));
        switch (kind) {
            case 0:
                // amount is between 1 and 700, so the second entry is always -1.
                tables.commit(table, {{a, amount}, {b, -std::min<int64_t>(amount, 1)}}, game::GameRecord{{a, b}, a});
                break;
            case 1: {
                economy::PurchaseCredit credit;
                // The step number keeps order and token unique, so no purchase repeats an earlier
                // one.
                credit.orderId = "order-" + std::to_string(step);
                credit.token = "token-" + std::to_string(step);
                credit.playerId = a;
                credit.sku = "chips";
                credit.packId = "pack";
                credit.chips = amount;
                economy.creditPurchase(credit);
                break;
            }
            case 2:
                economy.grantVideo(a, economy::VideoKind::Chips, amount, "day-" + std::to_string(step), step, 1000, 0);
                break;
            case 3: economy.addWithdrawal(a, false, amount, "address", step); break;
            case 4: economy.convert(a, 1, amount, step); break;
            case 5: newPlayer(); break;
            case 6: {
                // Leaving the case destroys tx and rolls the update back, so the 9999 chips must
                // not show in any rank.
                Transaction tx(store.database());
                store.database().prepare("UPDATE players SET chips = chips + 9999 WHERE id = ?1").bind(1, a).run();
                break;  // never committed
            }
            case 7:
                outside.prepare("UPDATE players SET chips = chips + ?1 WHERE id = ?2").bind(1, amount).bind(2, a).run();
                break;
            case 8: {
                NewPlayer again;
                // Logging in with a known fid finds the existing player; the new name must then
                // show on the board if the player is on it.
                again.fid = store.findById(a)->fid;
                again.name = "renamed " + std::to_string(step);
                store.loginOrCreate(again);
                break;
            }
        }
        // One reader serves all 300 steps, so a change it missed would still be wrong at later
        // steps.
        ASSERT_EQ(reader->of(ids, store.takeWrittenPlayers()), counted())
            << "after step " << step << ", " << kinds[kind];
    }
    // A new reader has only the file to build its ranks from, hence no written players are passed.
    reader = std::make_unique<ReaderRanks>(path);
    const std::vector<std::string> last = counted();
    EXPECT_EQ(reader->of(ids, {}), last) << "after a restart";
    // Rank 1 is shared by all who tie for the most chips, so a single "1" means the top is no
    // longer tied. Board entries contain a space and cannot be mistaken for it.
    EXPECT_EQ(std::count(last.begin(), last.end(), "1"), 1) << "one richest player: the chips were spread apart";
}

}  // namespace
}  // namespace server::store
