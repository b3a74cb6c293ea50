// Grouped commits: the database's savepoints inside one outer transaction, and the game thread's
// group end that commits them before anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "server/game/game_loop.h"
#include "server/game/held_outbox.h"
#include "server/store/database.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

int64_t rows(store::Database& db) {
    store::Statement count = db.prepare("SELECT COUNT(*) FROM t");
    count.step();
    return count.integer(0);
}

void insert(store::Database& db, int64_t v) { db.prepare("INSERT INTO t (v) VALUES (?1)").bind(1, v).run(); }

class GroupedCommitsOn : public testing::TestWithParam<test::Backend> {
protected:
    test::TempDir dir;
    const std::string target = test::freshDatabase(GetParam(), dir, "g.db");
};

TEST_P(GroupedCommitsOn, StepsLandTogetherAndAFailedStepRollsBackAlone) {
    store::Database writer(target);
    writer.exec("CREATE TABLE t (v INTEGER)");
    store::Database reader(target);
    writer.groupCommits(true);
    {
        store::Transaction step(writer);
        insert(writer, 1);
        step.commit();
    }
    {
        store::Transaction refused(writer);  // a step that fails goes back alone
        insert(writer, 2);
    }
    {
        store::Transaction step(writer);
        insert(writer, 3);
        step.commit();
    }
    EXPECT_EQ(rows(writer), 2);
    EXPECT_EQ(rows(reader), 0) << "nothing is committed before the group ends";
    writer.commitGroup();
    EXPECT_EQ(rows(reader), 2);
    writer.commitGroup();  // nothing open: nothing happens
    writer.groupCommits(false);
    {
        store::Transaction alone(writer);
        insert(writer, 4);
        alone.commit();
    }
    EXPECT_EQ(rows(reader), 3) << "without groups each transaction commits by itself";
}

TONK_ON_BOTH_BACKENDS(GroupedCommitsOn);

// Writes what the network is handed into the game thread's log of events.
class Recorder final : public game::Outbox {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void emit(const std::string& sid, const std::string&, const nlohmann::json&) override {
        log_.push_back("sent " + sid);
    }
    void hangUp(const std::string& sid) override { log_.push_back("hung up " + sid); }

private:
    std::vector<std::string>& log_;
};

TEST(GroupedCommits, HeldMessagesGoOutAfterTheirGroupEndsAndFlushWaitsForIt) {
    std::vector<std::string> log;  // game thread only
    Recorder network(log);
    game::HeldOutbox held(network);
    game::GameLoop loop;
    loop.setGroupEnd([&] {
        log.push_back("end");
        held.release();
    });
    for (const char* sid : {"a", "b", "c"})
        loop.post([&, sid] {
            held.emit(sid, "res", {});
            log.push_back(sid);
        });
    loop.flush();
    // By the time flush returns, every message went out, each after a group end that followed
    // its task.
    auto at = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
    for (const std::string sid : {"a", "b", "c"}) {
        const auto ran = at(sid), sent = at("sent " + sid);
        ASSERT_LT(sent, static_cast<long>(log.size())) << sid << " was sent";
        EXPECT_LT(ran, sent);
        EXPECT_NE(std::find(log.begin() + ran, log.begin() + sent, "end"), log.begin() + sent)
            << "a group end comes between the task and its message";
    }

    // A backlog shares its syncs: hundreds of quick tasks queued while the loop was busy end in a
    // few groups. A long burst of work is still cut into groups by time, so messages never wait
    // for an endless queue.
    struct Burst {
        int tasks;
        std::chrono::microseconds each;  // how long each task works
        int fewestEnds;
        int mostEnds;  // 0: no bound
    };
    const auto groupTime = std::chrono::duration_cast<std::chrono::microseconds>(game::GameLoop::kGroupTime);
    for (const Burst& burst : {Burst{640, std::chrono::microseconds(0), 1, 4}, Burst{40, groupTime / 8, 40 / 8, 0}}) {
        SCOPED_TRACE(std::to_string(burst.tasks) + " tasks of " + std::to_string(burst.each.count()) + " us");
        std::atomic<int> ends{0};
        loop.setGroupEnd([&] { ++ends; });
        std::atomic<bool> go{false};
        loop.post([&] {
            while (!go) {}
        });
        for (int i = 0; i < burst.tasks; ++i)
            loop.post([each = burst.each] {
                const auto until = std::chrono::steady_clock::now() + each;
                while (std::chrono::steady_clock::now() < until) {}
            });
        go = true;
        loop.flush();
        EXPECT_GE(ends.load(), burst.fewestEnds);
        if (burst.mostEnds > 0) {
            EXPECT_LE(ends.load(), burst.mostEnds);
        }
    }
}

}  // namespace
}  // namespace server
