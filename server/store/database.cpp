#include "server/store/database.h"

#include <sqlite3.h>

namespace server::store {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A statement of transaction control, compiled once like any other.
void run(Database& db, std::string_view sql) { db.prepare(sql).run(); }

}  // namespace

Database::Database(const std::string& path, Access access) {
    const bool readOnly = access == Access::ReadOnly;
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open database " + path;
        if (db_) message += std::string(": ") + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    }
    sqlite3_busy_timeout(db_, 2000);
    if (readOnly) return;  // the writer has set the journal up; a reader may not change it
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    for (const auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(std::string("SQL failed: ") + message);
    }
}

Statement Database::prepare(std::string_view sql) { return Statement(*this, sql); }

void Database::watchRows(RowWatcher watcher) {
    rowWatcher_ = std::move(watcher);
    if (!rowWatcher_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        return;
    }
    sqlite3_update_hook(
        db_,
        [](void* self, int, const char*, const char* table, sqlite3_int64 rowid) {
            static_cast<Database*>(self)->rowWatcher_(table, rowid);
        },
        this);
}

int64_t Database::changes() const { return sqlite3_changes(db_); }

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Database::groupCommits(bool on) {
    if (!on) commitGroup();
    grouping_ = on;
}

void Database::commitGroup() {
    // No transaction open: nothing was written since the last group (or SQLite gave it up).
    if (!groupOpen()) return;
    try {
        run(*this, "COMMIT");
    } catch (const StoreError&) {
        lostGroup_ = true;
        try {
            run(*this, "ROLLBACK");
        } catch (const StoreError&) {
            // SQLite has already undone what it could.
        }
        throw;
    }
}

bool Database::groupOpen() const { return grouping_ && !sqlite3_get_autocommit(db_); }

bool Database::takeLostGroup() {
    const bool lost = lostGroup_;
    lostGroup_ = false;
    return lost;
}

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
    auto idle = db.idle_.find(sql);
    if (idle == db.idle_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            fail(db.db_, "prepare");
        try {
            idle = db.idle_.emplace(std::string(sql), stmt).first;
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
    }
    compiled_ = db.idle_.extract(idle);
    stmt_ = compiled_.mapped();
}

Statement::~Statement() {
    if (compiled_.empty()) return;
    // Whatever this use left (a row half read, a failed step) goes with the reset.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (db_->idle_.size() < Database::kIdleStatements) {
        auto kept = db_->idle_.insert(std::move(compiled_));
        if (kept.inserted) return;
        compiled_ = std::move(kept.node);  // another of the same text came back first
    }
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), compiled_(std::move(other.compiled_)), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_->db_, "bind");
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_->db_, "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_->db_, "step");
}

void Statement::run() {
    while (step()) {}
}

std::string Statement::text(int column) const {
    const unsigned char* value = sqlite3_column_text(stmt_, column);
    if (!value) return {};
    return std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

Transaction::Transaction(Database& db) : db_(db) {
    if (!db_.grouping_) {
        run(db_, "BEGIN IMMEDIATE");
        return;
    }
    if (sqlite3_get_autocommit(db_.handle())) run(db_, "BEGIN IMMEDIATE");
    run(db_, "SAVEPOINT step");
    savepoint_ = true;
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (savepoint_) {
            run(db_, "ROLLBACK TO step");
            run(db_, "RELEASE step");
        } else {
            run(db_, "ROLLBACK");
        }
    } catch (const StoreError&) {
        // Nothing more can be done in a destructor; SQLite has already undone what it could.
    }
}

void Transaction::commit() {
    run(db_, savepoint_ ? "RELEASE step" : "COMMIT");
    done_ = true;
}

}  // namespace server::store
