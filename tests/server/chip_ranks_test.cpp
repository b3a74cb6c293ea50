// Ranks kept in memory against the plain COUNT they replace: the structure alone under random
// changes large enough to split and join its blocks, and the reader's copy after every way chips
// move (wins, purchases, rewards, withdrawals, conversions, new players, a step rolled back, an
// operator's tool writing the file) and after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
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

int64_t countRicher(const std::map<int64_t, int64_t>& chipsOf, int64_t chips) {
    return std::count_if(chipsOf.begin(), chipsOf.end(), [&](const auto& row) { return row.second > chips; });
}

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
        std::mt19937_64 rng(2025);
        std::uniform_int_distribution<int64_t> chips(0, c.chipsRange), row(1, c.rows);
        std::map<int64_t, int64_t> expected;
        std::vector<std::pair<int64_t, int64_t>> start;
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
            if (i % 97 != 0) continue;
            ASSERT_EQ(ranks.size(), static_cast<int64_t>(expected.size())) << "after change " << i;
            for (int probe = 0; probe < 5; ++probe) {
                const int64_t at = chips(rng);
                ASSERT_EQ(ranks.richerThan(at), countRicher(expected, at)) << "after change " << i << ", " << at;
            }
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
    ranks.erase(7);
    ranks.erase(1);
    ranks.erase(1);
    EXPECT_EQ(ranks.size(), 2);
    EXPECT_EQ(ranks.richerThan(0), 2);
    EXPECT_EQ(ranks.richerThan(50), 1);
}

class ReaderRanks {
public:
    explicit ReaderRanks(const std::string& path)
        : reader_(path, [](PlayerReader::Task answer) { answer(); }) {}

    // Every player's rank as the reader answers it, once the ranks took in `written`.
    std::vector<int64_t> of(const std::vector<std::string>& ids, WrittenPlayers written) {
        std::promise<std::vector<int64_t>> answer;
        std::future<std::vector<int64_t>> ranks = answer.get_future();
        reader_.ask([&](PlayerQueries& players) {
            std::vector<int64_t> out;
            for (const std::string& id : ids) out.push_back(players.chipsRank(id));
            return PlayerReader::Task([&answer, out] { answer.set_value(out); });
        });
        reader_.startHeld(std::move(written));
        if (ranks.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {};
        return ranks.get();
    }

private:
    PlayerReader reader_;
};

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
        fresh.fid = "fb-" + std::to_string(ids.size());
        fresh.chips = 500 * static_cast<int64_t>(rng() % 4);  // four values: ties everywhere
        fresh.diamonds = 20;
        ids.push_back(store.loginOrCreate(fresh).id);
    };
    for (int i = 0; i < 30; ++i) newPlayer();
    const auto counted = [&] {
        std::vector<int64_t> out;
        for (const std::string& id : ids) out.push_back(store.queries().chipsRank(id));
        return out;
    };
    Database outside(path);  // an operator's tool beside the server

    auto reader = std::make_unique<ReaderRanks>(path);
    const char* kinds[] = {"win", "purchase", "reward", "withdrawal", "conversion", "new player",
                           "rolled back", "outside write"};
    for (int step = 0; step < 160; ++step) {
        const std::string& a = ids[rng() % ids.size()];
        const std::string& b = ids[rng() % ids.size()];
        const int64_t amount = 1 + rng() % 700;
        const int kind = static_cast<int>(rng() % std::size(kinds));
        switch (kind) {
            case 0: tables.commit(table, {{a, amount}, {b, -std::min<int64_t>(amount, 1)}}, game::GameRecord{{a, b}, a}); break;
            case 1: {
                economy::PurchaseCredit credit;
                credit.orderId = "order-" + std::to_string(step);
                credit.token = "token-" + std::to_string(step);
                credit.playerId = a;
                credit.sku = "chips";
                credit.packId = "pack";
                credit.chips = amount;
                economy.creditPurchase(credit);
                break;
            }
            case 2: economy.grantVideo(a, economy::VideoKind::Chips, amount, "day-" + std::to_string(step), step, 1000, 0); break;
            case 3: economy.addWithdrawal(a, false, amount, "address", step); break;
            case 4: economy.convert(a, 1, amount, step); break;
            case 5: newPlayer(); break;
            case 6: {
                Transaction tx(store.database());
                store.database().prepare("UPDATE players SET chips = chips + 9999 WHERE id = ?1").bind(1, a).run();
                break;  // never committed
            }
            case 7:
                outside.prepare("UPDATE players SET chips = chips + ?1 WHERE id = ?2").bind(1, amount).bind(2, a).run();
                break;
        }
        ASSERT_EQ(reader->of(ids, store.takeWrittenPlayers()), counted()) << "after step " << step << ", " << kinds[kind];
    }
    reader = std::make_unique<ReaderRanks>(path);
    const std::vector<int64_t> last = counted();
    EXPECT_EQ(reader->of(ids, {}), last) << "after a restart";
    EXPECT_EQ(*std::min_element(last.begin(), last.end()), 1);
}

}  // namespace
}  // namespace server::store
