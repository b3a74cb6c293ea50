#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound parameters only,
// and transactions that roll back unless committed. Failures throw StoreError.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server::store {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement;

class Database {
public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens (creating if needed) the file in WAL mode with full syncs: a committed transaction
    // survives a crash of the process or the machine. ReadOnly opens a file another connection
    // keeps in WAL mode, to read what it has committed while it writes; every write fails.
    explicit Database(const std::string& path, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL without parameters (schema, pragmas). Never pass outside input here.
    void exec(const char* sql);
    // A statement of one SQL text. Compiled once per connection: a Statement hands its compiled
    // form back when it goes (reset, its bindings cleared), and the next prepare() of the same
    // text takes it up again. Statements of one text in use at the same time each have their own.
    Statement prepare(std::string_view sql);
    int64_t changes() const;
    // The rowid of the last row this connection inserted.
    int64_t lastInsertId() const;

    sqlite3* handle() const { return db_; }

    // Told the table and rowid of every row this connection inserts, updates or deletes, as the
    // statement runs: the transaction may still roll back, so a watcher reads the row again once
    // it is committed. One watcher at a time; an empty one stops watching.
    using RowWatcher = std::function<void(std::string_view table, int64_t rowid)>;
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
    static constexpr size_t kIdleStatements = 256;

private:
    friend class Statement;
    friend class Transaction;
    using IdleStatements = std::map<std::string, sqlite3_stmt*, std::less<>>;

    sqlite3* db_ = nullptr;
    bool grouping_ = false;
    bool lostGroup_ = false;
    RowWatcher rowWatcher_;
    // Compiled statements not in use, by their SQL text. Used on the connection's thread only, as
    // the connection itself is.
    IdleStatements idle_;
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
    Database* db_;
    // The SQL text and its compiled statement, out of the database's idle ones while in use here
    // (empty once moved from).
    Database::IdleStatements::node_type compiled_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() ran. In a group of
// commits: a savepoint, released by commit() or rolled back alone.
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
