/*
 * Runs SQL on one SQLite file behind the shared connection and cursor interfaces. A cursor takes
 * its compiled statement out of the connection's idle map, or compiles one, and its destructor
 * hands it back, so repeated SQL can skip compiling and two live cursors do not share a statement.
 * Cursors hold a reference to the connection and must be destroyed before it. Failures to open,
 * prepare, bind or step surface as StoreError.
 */
#include "server/store/sqlite_connection.h"

#include <sqlite3.h>

namespace server::store {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(SqliteConnection& connection, std::string_view sql) : connection_(connection) {
        auto idle = connection.idle_.find(sql);
        if (idle == connection.idle_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(connection.db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
                SQLITE_OK)
                fail(connection.db_, "prepare");
            try {
                // A new statement goes through the map as well, so that extract yields a node with
                // text and pointer, and putting it back later allocates nothing. If emplace
                // throws, nothing else owns the statement, hence the finalize.
                idle = connection.idle_.emplace(std::string(sql), stmt).first;
            } catch (...) {
                sqlite3_finalize(stmt);
                throw;
            }
        }
        // While it is out, a nested cursor with the same text finds no entry and compiles its own.
        compiled_ = connection.idle_.extract(idle);
        stmt_ = compiled_.mapped();
    }

    ~SqliteCursor() override {
        // Whatever this use left (a row half read, a failed step) goes with the reset.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // With 255 idle this one is kept as the 256th; with 256 it is finalized.
        if (connection_.idle_.size() < kIdleStatements) {
            auto kept = connection_.idle_.insert(std::move(compiled_));
            if (kept.inserted) return;
            compiled_ = std::move(kept.node);  // another of the same text came back first
        }
        // The map holds bare pointers, so dropping a node frees no statement; stmt_ still has the
        // pointer after compiled_ was moved.
        sqlite3_finalize(stmt_);
    }

    void bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before step().
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail(connection_.db_, "bind");
    }

    void bind(int index, int64_t value) override {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(connection_.db_, "bind");
    }

    bool step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(connection_.db_, "step");
    }

    std::string text(int column) const override {
        const unsigned char* value = sqlite3_column_text(stmt_, column);
        if (!value) return {};
        // The length is asked for after the conversion to text, so it counts that text's bytes.
        return std::string(reinterpret_cast<const char*>(value),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }

    int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }

private:
    SqliteConnection& connection_;
    // The SQL text and its compiled statement, out of the connection's idle ones while in use here.
    SqliteConnection::IdleStatements::node_type compiled_;
    sqlite3_stmt* stmt_ = nullptr;
};

SqliteConnection::SqliteConnection(const std::string& path, bool readOnly) {
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open database " + path;
        if (db_) message += std::string(": ") + sqlite3_errmsg(db_);
        // A failed open can still leave a handle, and the destructor does not run when the
        // constructor throws.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    }
    sqlite3_busy_timeout(db_, 2000);
    if (readOnly) return;  // the writer has set the journal up; a reader may not change it
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, not in the file.
    exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses while statements remain, so they go first.
    for (const auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteConnection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(std::string("SQL failed: ") + message);
    }
}

std::unique_ptr<Cursor> SqliteConnection::prepare(std::string_view sql) {
    return std::make_unique<SqliteCursor>(*this, sql);
}

int64_t SqliteConnection::changes() const { return sqlite3_changes(db_); }

// The step's value is the index into kSql, so the texts must stay in TxControl's order.
void SqliteConnection::transaction(TxControl step) {
    // BEGIN IMMEDIATE takes the write lock at once: a second writer waits here (busy timeout),
    // never half-way through a transaction it would then have to give up.
    static constexpr const char* kSql[] = {"BEGIN IMMEDIATE", "COMMIT",       "ROLLBACK",
                                           "SAVEPOINT step",  "RELEASE step", "ROLLBACK TO step"};
    // Compiled once like any other statement.
    SqliteCursor(*this, kSql[static_cast<int>(step)]).step();
}

bool SqliteConnection::inTransaction() const { return !sqlite3_get_autocommit(db_); }

void SqliteConnection::watchRows(RowWatcher watcher) {
    rowWatcher_ = std::move(watcher);
    if (!rowWatcher_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        return;
    }
    sqlite3_update_hook(
        db_,
        [](void* self, int, const char*, const char* table, sqlite3_int64 rowid) {
            // Runs during the write itself, for inserts, updates and deletes alike; the watcher
            // must not use this connection to change data.
            static_cast<SqliteConnection*>(self)->rowWatcher_(table, rowid);
        },
        this);
}

}  // namespace server::store
