// The database's compiled statements: each SQL text is compiled once per connection and taken up
// again by the next prepare() of that text, starting afresh whatever its last use left.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/store/database.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

using store::Database;
using store::Statement;

// The statements the connection holds compiled, in use or waiting for reuse.
int compiled(Database& db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) ++n;
    return n;
}

std::vector<int64_t> column(Statement& q) {
    std::vector<int64_t> values;
    while (q.step()) values.push_back(q.integer(0));
    return values;
}

class StatementCache : public ::testing::Test {
protected:
    void SetUp() override { db.exec("CREATE TABLE t (v INTEGER UNIQUE); INSERT INTO t (v) VALUES (1), (2), (3);"); }
    Database db{":memory:"};
};

// Rows from ?1 on; every row while ?1 is unbound (NULL).
constexpr const char* kFrom = "SELECT v FROM t WHERE ?1 IS NULL OR v >= ?1 ORDER BY v";

TEST_F(StatementCache, ATextTakenUpAgainStartsAtItsFirstRowWithNothingBound) {
    const std::vector<std::pair<const char*, std::function<void(Statement&)>>> lastUses = {
        {"bound and left after one row", [](Statement& q) { q.bind(1, int64_t{2}).step(); }},
        {"bound and read to the end", [](Statement& q) { q.bind(1, int64_t{3}).run(); }},
        {"bound, never stepped", [](Statement& q) { q.bind(1, std::string_view("2")); }},
        {"read without a binding", [](Statement& q) { q.step(); }},
    };
    for (const auto& [what, use] : lastUses) {
        SCOPED_TRACE(what);
        {
            Statement last = db.prepare(kFrom);
            use(last);
        }
        Statement again = db.prepare(kFrom);
        EXPECT_EQ(column(again), (std::vector<int64_t>{1, 2, 3}));
        EXPECT_EQ(compiled(db), 1) << "the text was compiled once";
    }
}

TEST_F(StatementCache, AFailedStepLeavesItsTextUsable) {
    constexpr const char* kInsert = "INSERT INTO t (v) VALUES (?1)";
    EXPECT_THROW(db.prepare(kInsert).bind(1, int64_t{2}).run(), store::StoreError);  // v is unique
    db.prepare(kInsert).bind(1, int64_t{4}).run();
    Statement all = db.prepare(kFrom);
    EXPECT_EQ(column(all), (std::vector<int64_t>{1, 2, 3, 4}));
}

TEST_F(StatementCache, UsesOfOneTextAtTheSameTimeEachHaveTheirOwn) {
    std::vector<std::pair<int64_t, int64_t>> pairs;
    {
        Statement outer = db.prepare(kFrom);
        outer.bind(1, int64_t{2});
        while (outer.step()) {
            Statement inner = db.prepare(kFrom);
            for (int64_t v : column(inner)) pairs.emplace_back(outer.integer(0), v);
        }
        EXPECT_EQ(compiled(db), 2);
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}));
    EXPECT_EQ(compiled(db), 1) << "one compiled statement of a text waits for reuse";
}

TEST_F(StatementCache, AtMostTheLimitWaitsForReuse) {
    {
        std::vector<Statement> texts;
        for (size_t i = 0; i < Database::kIdleStatements + 10; ++i)
            texts.push_back(db.prepare("SELECT " + std::to_string(i)));
        EXPECT_EQ(compiled(db), static_cast<int>(Database::kIdleStatements + 10));
    }
    EXPECT_EQ(compiled(db), static_cast<int>(Database::kIdleStatements));
    Statement first = db.prepare("SELECT 0");  // taken up again, or compiled anew: either way right
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.integer(0), 0);
}

TEST_F(StatementCache, AKeptStatementFollowsAChangedSchema) {
    db.prepare(kFrom).run();
    db.exec("DROP TABLE t; CREATE TABLE t (v INTEGER, w INTEGER); INSERT INTO t VALUES (7, 0);");
    Statement again = db.prepare(kFrom);
    EXPECT_EQ(column(again), (std::vector<int64_t>{7}));
}

// A connection closes only once every statement of it is freed: one left open keeps the
// database's write-ahead log on disk (and the connection's memory) after the Database is gone.
TEST(StatementCacheOnDisk, ClosingFreesTheKeptStatements) {
    test::TempDir dir;
    const std::string file = dir.file("c.db");
    {
        Database db(file);
        db.exec("CREATE TABLE t (v INTEGER)");
        db.prepare("INSERT INTO t (v) VALUES (?1)").bind(1, int64_t{1}).run();
        store::Transaction tx(db);
        db.prepare("INSERT INTO t (v) VALUES (?1)").bind(1, int64_t{2}).run();
        tx.commit();
        EXPECT_TRUE(std::filesystem::exists(file + "-wal"));
    }
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    Database reopened(file);
    Statement count = reopened.prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 2);
}

}  // namespace
}  // namespace server
