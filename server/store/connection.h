#pragma once
// What a Database needs of the engine under it (an SQLite file or a PostgreSQL server): one
// connection, used on one thread at a time, and its statements. Each engine's own file says how
// it keeps these promises; Database builds grouped commits and transactions on top of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/store/store_types.h"

struct sqlite3;

namespace server::store {

// One use of a prepared SQL text: bound, stepped through its rows, then handed back.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bind(int index, int64_t value) = 0;
    virtual bool step() = 0;
    // NULL reads as the empty text and as 0.
    virtual std::string text(int column) const = 0;
    virtual int64_t integer(int column) const = 0;
};

enum class TxControl { Begin, Commit, Rollback, Savepoint, Release, RollbackToSavepoint };

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual void exec(const char* sql) = 0;
    virtual std::unique_ptr<Cursor> prepare(std::string_view sql) = 0;
    // Rows the last INSERT, UPDATE or DELETE touched.
    virtual int64_t changes() const = 0;
    virtual void transaction(TxControl step) = 0;
    // Whether a transaction is open, or was open when the connection was lost and has not been
    // rolled back since (its writes are gone, and whoever began it must hear so).
    virtual bool inTransaction() const = 0;
    virtual bool reachable() const = 0;
    virtual void watchRows(RowWatcher watcher) = 0;
    virtual sqlite3* sqliteHandle() const = 0;
};

}  // namespace server::store
