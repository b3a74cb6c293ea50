#pragma once
// A thin RAII layer over the server's database, an SQLite file or a PostgreSQL server: one
// connection, prepared statements with bound parameters only, and transactions that roll back
// unless committed. Failures throw StoreError; StoreUnavailable when the database cannot be
// reached at all (a PostgreSQL server down or gone away), which the connection recovers from by
// itself once the server is back.
//
// Callers write one SQL text for both engines: parameters numbered ?1, ?2 (translated for
// PostgreSQL), integers 64 bits wide, ON CONFLICT instead of INSERT OR IGNORE, RETURNING instead
// of the last rowid, and times passed in from C++. A table that needs a row order of insertion
// reads its "rowid" column (SQLite's own; a BIGSERIAL of that name in PostgreSQL's schema).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/store/store_types.h"

struct sqlite3;

namespace server::store {

class Connection;
class Cursor;
class Statement;

class Database {
public:
    enum class Access { ReadWrite, ReadOnly };
    // `target` is a postgresql:// URI or an SQLite file's path (database_target.h).
    // An SQLite file is opened (created if needed) in WAL mode with full syncs: a committed
    // transaction survives a crash of the process or the machine. ReadOnly opens a file another
    // connection keeps in WAL mode, to read what it has committed while it writes.
    // On PostgreSQL a commit is durable as the server's synchronous_commit makes it (on by
    // default), and ReadOnly makes every transaction of the session read-only.
    // Either way every write of a ReadOnly connection fails.
    explicit Database(const std::string& target, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const;

    // Runs SQL without parameters (schema, pragmas). Never pass outside input here.
    void exec(const char* sql);
    // A statement of one SQL text. Compiled once per connection: a Statement hands its compiled
    // form back when it goes (reset, its bindings cleared), and the next prepare() of the same
    // text takes it up again. Statements of one text in use at the same time each have their own.
    Statement prepare(std::string_view sql);
    int64_t changes() const;
    // False while the database is out of reach (only a PostgreSQL server can be).
    bool reachable() const;

    // The SQLite connection (nullptr on PostgreSQL), for SQLite's own machinery.
    sqlite3* handle() const;

    // SQLite only: told the table and rowid of every row this connection inserts, updates or
    // deletes, as the statement runs: the transaction may still roll back, so a watcher reads the
    // row again once it is committed. One watcher at a time; an empty one stops watching.
    using RowWatcher = store::RowWatcher;
    void watchRows(RowWatcher watcher);

    // Grouped commits, for a thread that runs many short steps back to back: while on, each
    // Transaction is a savepoint inside one outer transaction (begun by the first of them) and
    // commitGroup() commits them all with a single sync. Whoever turns it on calls commitGroup()
    // before anything that depends on the writes being on disk (before any reply goes out).
    void groupCommits(bool on);
    // Commits the open group, if any. On failure the group is rolled back and StoreError thrown.
    void commitGroup();
    // Whether a group holds writes that commitGroup() has yet to commit (and sync).
    bool groupOpen() const;
    // Whether a commit of a group failed (its writes are gone) since the last call, which clears
    // it. A step may commit the group so far by itself (a wallet movement does), so whoever ends
    // the group asks this besides watching its own commit.
    bool takeLostGroup();

    // At most this many compiled statements wait for reuse; past it a Statement's own is freed.
    static constexpr size_t kIdleStatements = store::kIdleStatements;

private:
    friend class Statement;
    friend class Transaction;

    std::unique_ptr<Connection> connection_;
    bool grouping_ = false;
    bool lostGroup_ = false;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1, as in SQL.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, int64_t value);

    // Advances to the next row; false when there is none.
    bool step();
    // For statements that return no rows.
    void run();

    std::string text(int column) const;
    int64_t integer(int column) const;

private:
    std::unique_ptr<Cursor> cursor_;
};

// BEGIN (IMMEDIATE on SQLite) on construction; ROLLBACK on destruction unless commit() ran. In a
// group of commits: a savepoint, released by commit() or rolled back alone.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool savepoint_ = false;
    bool done_ = false;
};

}  // namespace server::store
