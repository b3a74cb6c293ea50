// Checkpoints on their own thread: the log is copied back and starts over while the writer only
// commits, nothing written is lost, and once the checkpointer is gone SQLite checkpoints by
// itself again.
#include <gtest/gtest.h>

#include <chrono>
#include <sqlite3.h>
#include <string>
#include <thread>

#include "server/store/checkpointer.h"
#include "server/store/database.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

// Frames in the log now, as a third connection sees it (its passive checkpoint copies what is
// left, but only the writer's next commit could start the log over).
int logFrames(const std::string& file) {
    store::Database probe(file);
    int frames = -1;
    sqlite3_wal_checkpoint_v2(probe.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
    return frames;
}

void insertRow(store::Database& db, int64_t v) {
    store::Transaction tx(db);
    db.prepare("INSERT INTO t (v, pad) VALUES (?1, ?2)").bind(1, v).bind(2, std::string(3000, 'x')).run();
    tx.commit();
}

int64_t rows(const std::string& file) {
    store::Database reader(file);
    store::Statement count = reader.prepare("SELECT COUNT(*) FROM t");
    count.step();
    return count.integer(0);
}

// Inserts rows, each followed by a pause until every pass asked for has run (a slow sync of a
// loaded disk may take long; the bound only keeps a broken checkpointer from hanging the test),
// until the log has started over (or tries run out); returns the log's length then.
int writeUntilTheLogStartsOver(store::Database& writer, store::Checkpointer& checkpoints, int64_t& written) {
    for (int tries = 0; tries < 200 && !(written > 0 && checkpoints.logPages() <= 5); ++tries) {
        insertRow(writer, written++);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (checkpoints.passes() < checkpoints.passesAsked() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return checkpoints.logPages();
}

TEST(Checkpointer, TheLogIsCopiedBackOffTheWritersThreadAndStartsOver) {
    test::TempDir dir;
    const std::string file = dir.file("c.db");
    store::Database writer(file);
    writer.exec("PRAGMA synchronous=OFF");  // this test is about the log's length, not syncs
    writer.exec("CREATE TABLE t (v INTEGER, pad TEXT)");
    int64_t written = 0;
    {
        constexpr int kLength = 20;
        store::Checkpointer checkpoints(writer, kLength);
        // A writer that pauses after its commits: the passes alone copy the log back.
        for (int i = 0; i < kLength; ++i) insertRow(writer, written++);
        EXPECT_LE(writeUntilTheLogStartsOver(writer, checkpoints, written), 5) << "the log started over";
        EXPECT_GE(checkpoints.passes(), 1);
        EXPECT_EQ(checkpoints.fallbacks(), 0);

        // A reader that holds on to an old snapshot keeps any checkpoint from copying past it: the
        // log grows to its limit, where the writer tries itself, and starts over once let go.
        {
            store::Database reader(file);
            reader.exec("BEGIN");
            store::Statement pin = reader.prepare("SELECT COUNT(*) FROM t");
            pin.step();
            const int64_t pinned = written;
            for (int i = 0; i < kLength * store::Checkpointer::kFallbackLengths + 10; ++i) insertRow(writer, written++);
            EXPECT_GE(checkpoints.fallbacks(), 1);
            EXPECT_EQ(pin.integer(0), pinned) << "the reader kept its snapshot";
        }
        EXPECT_LE(writeUntilTheLogStartsOver(writer, checkpoints, written), 5) << "the log started over";
        EXPECT_EQ(rows(file), written);
    }
    // SQLite's own checkpoints are back: after more commits than its length, the log has started
    // over (it may stand just past the length, checkpointed, until the next commit).
    for (int i = 0; i < 3 * store::Checkpointer::kLogPages / 2; ++i) insertRow(writer, written++);
    EXPECT_LT(logFrames(file), store::Checkpointer::kLogPages + 50);
    EXPECT_EQ(rows(file), written);
}

TEST(Checkpointer, NeedsADatabaseFile) {
    store::Database memory(":memory:");
    EXPECT_THROW(store::Checkpointer checkpoints(memory), store::StoreError);
}

}  // namespace
}  // namespace server
