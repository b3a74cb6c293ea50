#pragma once
// The SQLite engine under a Database: a file in WAL mode, its compiled statements kept for reuse.
#include <map>
#include <string>

#include "server/store/connection.h"

struct sqlite3_stmt;

namespace server::store {

class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::string& path, bool readOnly);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    void exec(const char* sql) override;
    std::unique_ptr<Cursor> prepare(std::string_view sql) override;
    int64_t changes() const override;
    void transaction(TxControl step) override;
    bool inTransaction() const override;
    bool reachable() const override { return true; }
    void watchRows(RowWatcher watcher) override;
    sqlite3* sqliteHandle() const override { return db_; }

private:
    friend class SqliteCursor;
    using IdleStatements = std::map<std::string, sqlite3_stmt*, std::less<>>;

    sqlite3* db_ = nullptr;
    RowWatcher rowWatcher_;
    // Compiled statements not in use, by their SQL text. Used on the connection's thread only, as
    // the connection itself is.
    IdleStatements idle_;
};

}  // namespace server::store
