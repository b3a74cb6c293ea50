// The file's schema version: a file of the server from before versions opens and keeps what it
// holds, a fresh file starts at the newest version with the same tables, and a file of a newer
// server is refused untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "server/game/table_store.h"
#include "server/social/chat_store.h"
#include "server/store/player_store.h"
#include "server/store/schema.h"
#include "tests/server/node_scene.h"
#include "tests/server/postgres_server.h"
#include "tests/server/temp_dir.h"

namespace server::store {
namespace {

// Made by tonk-server before the file kept a version: Ann and Ben at a private chip table of
// 100 a boot, their first round dealt and Ann's turn open, and Ann's chat line "good luck".
const char* kUnversioned = "/tests/server/fixtures/unversioned_server.db";
const char* kFixtureTable = "4202d8928846898422f058b8";

int64_t version(Database& db) {
    Statement q = db.prepare("PRAGMA user_version");
    q.step();
    return q.integer(0);
}

std::set<std::string> tables(Database& db) {
    std::set<std::string> names;
    Statement q =
        db.prepare("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name NOT LIKE 'sqlite_%'");
    while (q.step()) names.insert(q.text(0));
    return names;
}

class SchemaTest : public testing::Test {
protected:
    std::string copyOfUnversioned() {
        const std::string path = dir.file("old.db");
        std::filesystem::copy_file(test::sourceDir() + kUnversioned, path);
        return path;
    }
    test::TempDir dir;
};

TEST_F(SchemaTest, AFileFromBeforeVersionsOpensWithItsPlayersWalletsTablesAndChat) {
    const std::string path = copyOfUnversioned();
    {
        Database before(path, Database::Access::ReadOnly);
        ASSERT_EQ(version(before), 0);
    }
    for (int open = 0; open < 2; ++open) {  // migrated, then opened at the version it now has
        PlayerStore players(path);
        EXPECT_EQ(version(players.database()), schemaVersion());
        for (const auto& [fid, name] : {std::pair{"fb-ann", "Ann"}, std::pair{"fb-ben", "Ben"}}) {
            std::optional<PlayerRecord> p = players.findByFid(fid);
            ASSERT_TRUE(p) << fid;
            EXPECT_EQ(p->name, name);
            EXPECT_EQ(p->chips, 4900) << "the boot of the round in play has left the wallet";
            EXPECT_EQ(p->diamonds, 10);
        }
        std::vector<std::string> errors;
        // One node, the same at both opens: the lease it took at the first is its own again.
        std::vector<std::unique_ptr<game::Table>> saved =
            game::TableStore(players.database(), game::LeaseTerms{"schematestnode01", 60}).loadAll(errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]->id(), kFixtureTable);
        EXPECT_EQ(saved[0]->humanCount(), 2);
        EXPECT_EQ(saved[0]->game.phase, game::Phase::Turns);
        EXPECT_EQ(saved[0]->game.pot, 200);
        std::vector<social::ChatLine> chat = social::ChatStore(players.database()).recent(kFixtureTable, 10);
        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].msg, "good luck");
    }
}

TEST_F(SchemaTest, AFreshFileStartsAtTheNewestVersionWithTheTablesOfAnOlderOne) {
    PlayerStore fresh(dir.file("fresh.db"));
    EXPECT_EQ(version(fresh.database()), schemaVersion());
    PlayerStore old(copyOfUnversioned());
    EXPECT_EQ(tables(fresh.database()), tables(old.database()));
}

TEST_F(SchemaTest, AFileOfAVersionThisServerDoesNotKnowIsRefusedAsItIs) {
    struct Case {
        int64_t stored;
        const char* says;
    };
    for (const Case& c :
         {Case{schemaVersion() + 1, "newer than this server knows"}, Case{-1, "no tonk-server writes"}}) {
        const std::string path = dir.file("v" + std::to_string(c.stored) + ".db");
        {
            Database other(path);
            other.exec("CREATE TABLE players (id TEXT PRIMARY KEY)");
            other.exec(("PRAGMA user_version = " + std::to_string(c.stored)).c_str());
        }
        try {
            PlayerStore refused(path);
            ADD_FAILURE() << "a file of version " << c.stored << " was opened";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        Database after(path, Database::Access::ReadOnly);
        EXPECT_EQ(version(after), c.stored);
        EXPECT_EQ(tables(after), std::set<std::string>{"players"}) << "nothing was added to it";
    }
}

// Every table's columns, by table: what the two engines' forms of the steps must agree on. The
// "rowid" PostgreSQL's tables carry stands for SQLite's own and is left out.
std::map<std::string, std::set<std::string>> columns(Database& db) {
    std::map<std::string, std::set<std::string>> out;
    Statement q = db.prepare(db.dialect() == Dialect::Sqlite
                                 ? "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c"
                                   " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'"
                                 : "SELECT table_name, column_name FROM information_schema.columns"
                                   " WHERE table_schema = 'public' AND table_name <> 'schema_version'");
    while (q.step())
        if (q.text(1) != "rowid") out[q.text(0)].insert(q.text(1));
    return out;
}

int64_t postgresVersion(Database& db) {
    Statement q = db.prepare("SELECT version FROM schema_version");
    return q.step() ? q.integer(0) : -1;
}

TEST_F(SchemaTest, PostgresGetsTheSameTablesAndColumnsAtTheNewestVersion) {
    const std::string uri = test::PostgresServer::shared().freshDatabase();
    // Two nodes starting on one fresh database at once: one runs the steps, the other waits.
    std::vector<std::thread> nodes;
    std::vector<std::string> failures(2);
    for (std::string& failure : failures)
        nodes.emplace_back([&uri, &failure] {
            try {
                PlayerStore node(uri);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
    for (std::thread& node : nodes) node.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    PlayerStore postgres(uri);
    EXPECT_EQ(postgresVersion(postgres.database()), schemaVersion());
    PlayerStore sqlite(dir.file("fresh.db"));
    ASSERT_TRUE(columns(sqlite.database()).count("game_tables"));
    EXPECT_EQ(columns(postgres.database()), columns(sqlite.database()));
}

TEST_F(SchemaTest, APostgresDatabaseOfANewerVersionIsRefusedAsItIs) {
    const std::string uri = test::PostgresServer::shared().freshDatabase();
    { PlayerStore current(uri); }
    {
        Database other(uri);
        other.prepare("UPDATE schema_version SET version = ?1").bind(1, int64_t{schemaVersion() + 1}).run();
    }
    try {
        PlayerStore refused(uri);
        ADD_FAILURE() << "a database of a newer version was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server knows"), std::string::npos) << e.what();
    }
    Database after(uri);
    EXPECT_EQ(postgresVersion(after), schemaVersion() + 1);
}

}  // namespace
}  // namespace server::store
