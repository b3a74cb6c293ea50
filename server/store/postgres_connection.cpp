/*
 * Runs the store's SQL on PostgreSQL through libpq. A PostgresCursor rewrites the placeholders and
 * collects bound values, and its first step() has the connection check the session, find or
 * prepare the statement and execute it; rows are then read from the result held in memory.
 * Commands go through ensureConnected() first and checked() after, which turn a lost server into
 * StoreUnavailable and other failures into StoreError. The cursors share the connection's prepared
 * names and change count, and a reconnection empties the names because they belong to one session.
 */
#include "server/store/postgres_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "server/store/database_target.h"

namespace server::store {
namespace {

// The server's fixed type numbers for its built-in int8 and text.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;

// The SQL with ?N written as $N (outside quoted text), and the highest N.
std::pair<std::string, int> translated(std::string_view sql) {
    // For example "id = ?1 OR ref = ?1 OR at = ?2" becomes "id = $1 OR ref = $1 OR at = $2" with
    // highest 2: a repeated number is one parameter. A doubled quote inside quoted text closes and
    // reopens it at once, so what follows still counts as quoted.
    std::string out;
    out.reserve(sql.size());
    int highest = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            int n = 0;
            size_t j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') n = n * 10 + (sql[j++] - '0');
            highest = std::max(highest, n);
            out += '$';
            out.append(sql.substr(i + 1, j - i - 1));
            // The loop's own ++i then lands on the first character after the digits.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return {out, highest};
}

// Class 08 is a lost connection; 57P01 to 57P03 a server shutting down or starting up.
bool outOfReach(PGconn* conn, const PGresult* result) {
    if (PQstatus(conn) != CONNECTION_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // A failure without a code counts as a lost server only if there was no result at all.
    if (!state) return result == nullptr;
    const std::string code = state;
    return code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0;
}

std::string firstLine(const char* message) {
    std::string text = message ? message : "";
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

// One statement with its values and its result. It refers to its connection, which must outlive
// it.
class PostgresCursor final : public Cursor {
public:
    PostgresCursor(PostgresConnection& connection, std::string_view sql) : connection_(connection) {
        auto [text, count] = translated(sql);
        sql_ = std::move(text);
        values_.resize(static_cast<size_t>(count));
        // Type 0 leaves the choice to the server, which is what a parameter never bound gets.
        types_.assign(static_cast<size_t>(count), 0);
    }
    // The cursor owns its result; PQclear accepts null, for a statement that never ran.
    ~PostgresCursor() override { PQclear(result_); }

    void bind(int index, std::string_view text) override { set(index, std::string(text), kText); }
    void bind(int index, int64_t value) override { set(index, std::to_string(value), kInt8); }

    // The first call runs the statement and fetches the whole result; later calls only move row_
    // on from -1. Values bound after that first call have no effect, as the statement does not run
    // again.
    bool step() override {
        if (!result_) execute();
        return ++row_ < PQntuples(result_);
    }

    // NULL reads as an empty string here and as 0 in integer(), so callers cannot tell them apart
    // from real ones.
    std::string text(int column) const override {
        if (PQgetisnull(result_, row_, column)) return {};
        return std::string(PQgetvalue(result_, row_, column), static_cast<size_t>(PQgetlength(result_, row_, column)));
    }

    int64_t integer(int column) const override {
        if (PQgetisnull(result_, row_, column)) return 0;
        return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
    }

private:
    // Parameters count from 1: with ?3 as the highest in the SQL, 1 to 3 are accepted, while 0 and
    // 4 throw.
    void set(int index, std::string value, Oid type) {
        if (index < 1 || static_cast<size_t>(index) > values_.size())
            throw StoreError("bind: no parameter ?" + std::to_string(index));
        values_[static_cast<size_t>(index - 1)] = std::move(value);
        types_[static_cast<size_t>(index - 1)] = type;
    }

    // The connection is checked before the name is looked up, since a reconnection clears the
    // names. If anything here throws, result_ stays null.
    void execute() {
        connection_.ensureConnected();
        std::string typeKey(types_.size(), ' ');
        // One letter for each parameter: an integer, a text and an unbound one give "itn".
        for (size_t i = 0; i < types_.size(); ++i) typeKey[i] = types_[i] == kInt8 ? 'i' : types_[i] ? 't' : 'n';
        const std::string& name =
            connection_.preparedName(sql_, typeKey, static_cast<int>(types_.size()), types_.data());
        std::vector<const char*> values(values_.size());
        // These pointers borrow from values_, which stays unchanged until the call returns.
        for (size_t i = 0; i < values_.size(); ++i) values[i] = values_[i] ? values_[i]->c_str() : nullptr;
        // Null lengths and formats send the values as text, and the final 0 asks for text back,
        // which integer() parses.
        result_ = connection_.checked(PQexecPrepared(connection_.conn_, name.c_str(), static_cast<int>(values.size()),
                                                     values.data(), nullptr, nullptr, 0),
                                      "step");
        // Only these commands set the count, so a SELECT in between leaves changes() at the last
        // write's number.
        const std::string status = PQcmdStatus(result_);
        if (status.rfind("INSERT", 0) == 0 || status.rfind("UPDATE", 0) == 0 || status.rfind("DELETE", 0) == 0)
            connection_.changes_ = std::strtoll(PQcmdTuples(result_), nullptr, 10);
    }

    PostgresConnection& connection_;
    std::string sql_;
    std::vector<std::optional<std::string>> values_;  // unbound ones are NULL, as in SQLite
    std::vector<Oid> types_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

PostgresConnection::PostgresConnection(const std::string& uri, bool readOnly)
    : shown_(shownTarget(uri)), readOnly_(readOnly) {
    // The URI's own settings come last and so win over these.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"3", "tonk-server", uri.c_str(), nullptr};
    // The 1 makes libpq expand dbname as a full connection URI.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_) throw StoreError("cannot connect to the database " + shown_ + ": out of memory");
    // The server's notices (a table that already exists) are not the operator's concern.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the text; the destructor does not run when a
        // constructor throws, so the connection is closed here.
        const std::string message =
            "cannot connect to the database " + shown_ + ": " + firstLine(PQerrorMessage(conn_));
        PQfinish(conn_);
        throw StoreError(message);
    }
    setUpSession();
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

// Run after each new session, the first and those made by PQreset, because both the prepared
// statements and the read-only setting end with the old one.
void PostgresConnection::setUpSession() {
    prepared_.clear();  // a new session holds none of them
    if (readOnly_) PQclear(checked(PQexec(conn_, "SET default_transaction_read_only = on"), "set up the session"));
}

void PostgresConnection::ensureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    if (!lost_) {
        std::cerr << "database " << shown_ << " out of reach: " << firstLine(PQerrorMessage(conn_))
                  << "; requests that write are refused until it is back" << std::endl;
        lost_ = true;
        retry_ = kFirstRetry;
        retryAt_ = std::chrono::steady_clock::now() + retry_;
    }
    // What the lost session held is gone; whoever began it rolls back before anything else.
    if (inTransaction_) throw StoreUnavailable("the connection to the database was lost");
    const auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) throw StoreUnavailable("the database is out of reach");
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // After the first wait of 200 ms, failed tries lead to waits of 400, 800, 1600, 3200 and
        // then 5000 ms, where it stays.
        retry_ = std::min(retry_ * 2, kLastRetry);
        retryAt_ = now + retry_;
        throw StoreUnavailable("the database is out of reach: " + firstLine(PQerrorMessage(conn_)));
    }
    setUpSession();
    lost_ = false;
    std::cerr << "database " << shown_ << " reached again" << std::endl;
}

// On success the result passes to the caller, who must clear it. A null result counts as a fatal
// error.
PGresult* PostgresConnection::checked(PGresult* result, const char* what) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    // The cause and the message are both read from the result, so they are taken before it is
    // cleared.
    const bool gone = outOfReach(conn_, result);
    std::string message = std::string(what) + ": ";
    message += firstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    PQclear(result);
    if (gone) throw StoreUnavailable(message);
    throw StoreError(message);
}

const std::string& PostgresConnection::preparedName(const std::string& sql, const std::string& types, int count,
                                                    const unsigned* oids) {
    // The same SQL bound with other types is a separate statement. The type letters never contain
    // a newline, so two different pairs cannot share a key.
    std::string key = types + '\n' + sql;
    auto known = prepared_.find(key);
    if (known != prepared_.end()) return known->second;
    // Names run s0, s1, s2; entries are removed only all together, so the map's size is always an
    // unused number.
    const std::string name = "s" + std::to_string(prepared_.size());
    PQclear(checked(PQprepare(conn_, name.c_str(), sql.c_str(), count, oids), "prepare"));
    // The reference stays valid while other names are added, until setUpSession() clears the map.
    return prepared_.emplace(std::move(key), name).first->second;
}

// The text goes out as it is, without ?N translation, and may hold several statements, as the
// schema steps do.
void PostgresConnection::exec(const char* sql) {
    ensureConnected();
    PQclear(checked(PQexec(conn_, sql), "SQL failed"));
}

// Nothing is sent yet: an error in the SQL appears at the cursor's first step().
std::unique_ptr<Cursor> PostgresConnection::prepare(std::string_view sql) {
    return std::make_unique<PostgresCursor>(*this, sql);
}

void PostgresConnection::transaction(TxControl step) {
    // Indexed by the value of TxControl, so the order must match that enum.
    static constexpr const char* kSql[] = {"BEGIN",          "COMMIT",       "ROLLBACK",
                                           "SAVEPOINT step", "RELEASE step", "ROLLBACK TO step"};
    const bool ends = step == TxControl::Commit || step == TxControl::Rollback;
    if (step == TxControl::Rollback && PQstatus(conn_) != CONNECTION_OK) {
        inTransaction_ = false;  // the server rolled it back when the session ended
        return;
    }
    try {
        ensureConnected();
        PGresult* result = checked(PQexec(conn_, kSql[static_cast<int>(step)]), kSql[static_cast<int>(step)]);
        // A transaction a failed statement left aborted answers COMMIT by rolling back.
        const bool rolledBack = step == TxControl::Commit && std::string(PQcmdStatus(result)) == "ROLLBACK";
        PQclear(result);
        if (step == TxControl::Begin) inTransaction_ = true;
        if (ends) inTransaction_ = false;
        if (rolledBack) throw StoreError("COMMIT: the transaction had failed and was rolled back");
    } catch (const StoreUnavailable&) {
        // If the connection drops during COMMIT, the transaction still counts as open until the
        // caller's Rollback, which clears the flag above without contacting the server.
        if (ends) inTransaction_ = PQstatus(conn_) != CONNECTION_OK && step == TxControl::Commit;
        throw;
    }
}

// Tells the state libpq last saw and sends nothing, so a loss shows only once a command has run
// into it.
bool PostgresConnection::reachable() const { return PQstatus(conn_) == CONNECTION_OK; }

// PlayerStore checks the dialect and does not call this on PostgreSQL.
void PostgresConnection::watchRows(RowWatcher) { throw StoreError("rows are watched on SQLite only"); }

}  // namespace server::store
