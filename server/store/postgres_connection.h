#pragma once
// The PostgreSQL engine under a Database, on libpq. Statements are prepared on the server once
// per connection and SQL text (with the types of what is bound: integers as int8, texts as text,
// so an expression of two parameters never leaves the server guessing).
//
// A server that goes away (stopped, restarted, the network gone) never takes the process with
// it: every call fails with StoreUnavailable until the connection is back. The connection is
// made again by the next call once a backoff has passed (doubling from kFirstRetry to kLastRetry),
// so a node without its database refuses quickly instead of trying on every request; a
// transaction open when the server went away is gone, and inTransaction() says so until it is
// rolled back.
#include <chrono>
#include <map>
#include <string>

#include "server/store/connection.h"

struct pg_conn;
struct pg_result;

namespace server::store {

class PostgresConnection final : public Connection {
public:
    static constexpr std::chrono::milliseconds kFirstRetry{200};
    static constexpr std::chrono::milliseconds kLastRetry{5000};

    // Connects to `uri` (StoreError when it cannot: a node does not start without its database).
    PostgresConnection(const std::string& uri, bool readOnly);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    void exec(const char* sql) override;
    std::unique_ptr<Cursor> prepare(std::string_view sql) override;
    int64_t changes() const override { return changes_; }
    void transaction(TxControl step) override;
    bool inTransaction() const override { return inTransaction_; }
    bool reachable() const override;
    void watchRows(RowWatcher watcher) override;
    sqlite3* sqliteHandle() const override { return nullptr; }

private:
    friend class PostgresCursor;

    // Connected, or StoreUnavailable.
    void ensureConnected();
    void setUpSession();
    // The result of a command that must have succeeded; throws otherwise (StoreUnavailable when
    // the server is out of reach) after freeing it.
    pg_result* checked(pg_result* result, const char* what);
    // The server-side name of `sql` prepared with these parameter types.
    const std::string& preparedName(const std::string& sql, const std::string& types, int count, const unsigned* oids);

    pg_conn* conn_ = nullptr;
    const std::string shown_;  // the URI without its password, for messages
    const bool readOnly_;
    bool inTransaction_ = false;
    bool lost_ = false;  // the loss has been logged; the return will be
    int64_t changes_ = 0;
    std::map<std::string, std::string, std::less<>> prepared_;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::milliseconds retry_ = kFirstRetry;
};

}  // namespace server::store
