// The one SQL text both engines run: parameters and their types, what a failed statement leaves,
// and how the operator's database target is shown.
#include <gtest/gtest.h>

#include <string>

#include "server/store/database.h"
#include "server/store/database_target.h"
#include "tests/server/store_backends.h"

namespace server::store {
namespace {

class DatabaseOn : public testing::TestWithParam<test::Backend> {
protected:
    // The schema is each engine's own (schema.cpp keeps both forms); the statements are not.
    void SetUp() override {
        db.exec(db.dialect() == Dialect::Sqlite
                    ? "CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER UNIQUE, note TEXT)"
                    : "CREATE TABLE t (id BIGSERIAL PRIMARY KEY, v BIGINT UNIQUE, note TEXT)");
    }
    test::TempDir dir;
    Database db{test::freshDatabase(GetParam(), dir, "d.db")};
};

TEST_P(DatabaseOn, ParametersAreNumberedTypedAndNeverReadInsideQuotedText) {
    Statement q = db.prepare("SELECT ?1, '?1 stays', ?2 - ?3, ?4, ?2 * 2");
    q.bind(1, std::string_view("text")).bind(2, int64_t{9'000'000'000}).bind(3, int64_t{4});
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), "text");
    EXPECT_EQ(q.text(1), "?1 stays");
    EXPECT_EQ(q.integer(2), 8'999'999'996);
    EXPECT_EQ(q.text(3), "") << "an unbound parameter is NULL";
    EXPECT_EQ(q.integer(3), 0);
    EXPECT_EQ(q.integer(4), 18'000'000'000) << "integers are 64 bits wide";
    EXPECT_FALSE(q.step());
}

TEST_P(DatabaseOn, InsertedIdsComeBackAndChangesCountTheRowsTouched) {
    for (int64_t v : {10, 20, 30}) {
        Statement insert = db.prepare("INSERT INTO t (v) VALUES (?1) RETURNING id");
        insert.bind(1, v);
        ASSERT_TRUE(insert.step());
        EXPECT_GT(insert.integer(0), 0);
        insert.run();
    }
    db.prepare("UPDATE t SET note = ?1 WHERE v >= ?2").bind(1, std::string_view("big")).bind(2, int64_t{20}).run();
    EXPECT_EQ(db.changes(), 2);
    db.prepare("INSERT INTO t (v) VALUES (?1) ON CONFLICT DO NOTHING").bind(1, int64_t{10}).run();
    EXPECT_EQ(db.changes(), 0);
}

// A statement that fails inside a group goes back with its own step; the steps around it commit.
TEST_P(DatabaseOn, AFailedStatementInAGroupLosesOnlyItsStep) {
    db.groupCommits(true);
    auto step = [&](int64_t v) {
        Transaction tx(db);
        db.prepare("INSERT INTO t (v) VALUES (?1)").bind(1, v).run();
        tx.commit();
    };
    step(1);
    EXPECT_THROW(step(1), StoreError) << "v is unique";
    step(2);
    db.commitGroup();
    EXPECT_FALSE(db.takeLostGroup());
    Statement count = db.prepare("SELECT COUNT(*) FROM t");
    count.step();
    EXPECT_EQ(count.integer(0), 2);
}

TONK_ON_BOTH_BACKENDS(DatabaseOn);

TEST(DatabaseTarget, AUriIsShownWithoutItsPassword) {
    struct Case {
        const char* target;
        bool postgres;
        const char* shown;
    };
    const Case cases[] = {
        {"/var/lib/tonk/server.db", false, "/var/lib/tonk/server.db"},
        {"postgresql://tonk:s3cret@db.example:5432/tonk", true, "postgresql://tonk@db.example:5432/tonk"},
        {"postgres://tonk:p@ss:w@rd@db/tonk", true, "postgres://tonk@db/tonk"},
        {"postgresql://tonk@db/tonk?sslmode=require", true, "postgresql://tonk@db/tonk?sslmode=require"},
        {"postgresql://db/tonk?user=tonk&password=s3cret&sslmode=require", true,
         "postgresql://db/tonk?user=tonk&sslmode=require"},
        {"postgresql://", true, "postgresql://"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPostgresUri(c.target), c.postgres) << c.target;
        EXPECT_EQ(shownTarget(c.target), c.shown) << c.target;
    }
}

}  // namespace
}  // namespace server::store
