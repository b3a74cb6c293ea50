#include "server/store/database.h"

#include "server/store/connection.h"
#include "server/store/database_target.h"
#include "server/store/postgres_connection.h"
#include "server/store/sqlite_connection.h"

namespace server::store {

Database::Database(const std::string& target, Access access)
    : connection_(isPostgresUri(target) ? std::unique_ptr<Connection>(
                                              std::make_unique<PostgresConnection>(target, access == Access::ReadOnly))
                                        : std::make_unique<SqliteConnection>(target, access == Access::ReadOnly)) {}

Database::~Database() = default;

Dialect Database::dialect() const { return connection_->dialect(); }

void Database::exec(const char* sql) { connection_->exec(sql); }

Statement Database::prepare(std::string_view sql) { return Statement(*this, sql); }

int64_t Database::changes() const { return connection_->changes(); }

bool Database::reachable() const { return connection_->reachable(); }

sqlite3* Database::handle() const { return connection_->sqliteHandle(); }

void Database::watchRows(RowWatcher watcher) { connection_->watchRows(std::move(watcher)); }

void Database::groupCommits(bool on) {
    // Commits while grouping_ is still set, since groupOpen() tests it; if the commit throws,
    // grouping stays on.
    if (!on) commitGroup();
    grouping_ = on;
}

void Database::commitGroup() {
    // No transaction open: nothing was written since the last group (or the engine gave it up).
    if (!groupOpen()) return;
    try {
        connection_->transaction(TxControl::Commit);
    } catch (const StoreError&) {
        lostGroup_ = true;
        try {
            connection_->transaction(TxControl::Rollback);
        } catch (const StoreError&) {
            // The engine has already undone what it could.
        }
        throw;
    }
}

bool Database::groupOpen() const { return grouping_ && connection_->inTransaction(); }

bool Database::takeLostGroup() {
    const bool lost = lostGroup_;
    lostGroup_ = false;
    return lost;
}

Statement::Statement(Database& db, std::string_view sql) : cursor_(db.connection_->prepare(sql)) {}

Statement::~Statement() = default;

Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, std::string_view text) {
    cursor_->bind(index, text);
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    cursor_->bind(index, value);
    return *this;
}

bool Statement::step() { return cursor_->step(); }

void Statement::run() {
    while (step()) {}
}

std::string Statement::text(int column) const { return cursor_->text(column); }

int64_t Statement::integer(int column) const { return cursor_->integer(column); }

Transaction::Transaction(Database& db) : db_(db) {
    Connection& connection = *db_.connection_;
    if (!db_.grouping_) {
        connection.transaction(TxControl::Begin);
        return;
    }
    try {
        if (!connection.inTransaction()) connection.transaction(TxControl::Begin);
        connection.transaction(TxControl::Savepoint);
    } catch (const StoreUnavailable&) {
        // The step's caller may have moved on in memory already (a table's move is judged, then
        // written): whoever ends the group hears of the loss and puts back what was saved.
        db_.lostGroup_ = true;
        throw;
    }
    savepoint_ = true;
}

Transaction::~Transaction() {
    if (done_) return;
    Connection& connection = *db_.connection_;
    try {
        if (savepoint_) {
            connection.transaction(TxControl::RollbackToSavepoint);
            connection.transaction(TxControl::Release);
        } else {
            connection.transaction(TxControl::Rollback);
        }
    } catch (const StoreError&) {
        // Nothing more can be done in a destructor; the engine has already undone what it could.
    }
}

void Transaction::commit() {
    db_.connection_->transaction(savepoint_ ? TxControl::Release : TxControl::Commit);
    done_ = true;
}

}  // namespace server::store
