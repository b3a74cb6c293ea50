#pragma once
// Tables kept in the database beside the players: each table's terms, seats (bots with their chips) and
// game state as one document, written in the same transaction as the wallet changes and game
// statistics of the step that changed it, so a restart (or a crash) finds every table, every hand
// and every chip where the last step left them.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/game/table.h"
#include "server/game/table_leases.h"
#include "server/store/database.h"

namespace server::game {

struct WalletMove {
    std::string playerId;
    int64_t delta = 0;
    std::string kind;  // what moved it, for the wallet's history
};

struct GameRecord {
    std::vector<std::string> players;  // humans who played the game
    std::string winner;                // empty when a bot or nobody won
};

class TableStore {
public:
    // Its tables are in the database's schema (server/store/schema.cpp), set up by PlayerStore.
    // This store plays a table only while it holds the table's lease on `leases`' terms.
    explicit TableStore(store::Database& db, LeaseTerms leases = {});

    // One transaction: the lease is checked (taken on a new table's first commit), the wallets
    // move, the game counts, the table's state is written. Throws LeaseLost, having written
    // nothing and forgotten the table, when another node holds its lease now.
    void commit(const Table& table, const std::vector<WalletMove>& wallets, const std::optional<GameRecord>& game);
    // The table and its lease go, unless another node holds the lease now (the table is its).
    void erase(const std::string& tableId);
    // Every saved table no other node holds, its lease taken, rebuilt (but those in `running`);
    // a document that cannot be read is skipped and named in `errors`.
    std::vector<std::unique_ptr<Table>> loadAll(std::vector<std::string>& errors,
                                                const std::set<std::string>& running = {});
    TableLeases& leases() { return leases_; }
    // The table as saved, rebuilt; null when none is. Throws on a document it cannot read.
    std::unique_ptr<Table> load(const std::string& tableId);
    // The table as it was last read or known committed here, rebuilt without the database (which
    // may be out of reach when a group is lost); null when none is.
    std::unique_ptr<Table> lastSaved(const std::string& tableId) const;
    // The writes since the last call are committed: lastSaved() answers with them.
    void groupSaved();
    // The writes since the last call are lost: the tables they touched, to be read back.
    std::set<std::string> takeWritten();

private:
    store::Database& db_;
    TableLeases leases_;
    std::set<std::string> leased_;  // the tables whose lease this store took
    // The documents as committed, by table, and what was written since (nullopt: erased).
    std::map<std::string, std::string> saved_;
    std::map<std::string, std::optional<std::string>> written_;
};

nlohmann::json tableDocument(const Table& table);
// Throws std::exception on a document that does not have the form tableDocument writes.
std::unique_ptr<Table> tableFromDocument(const std::string& id, const nlohmann::json& doc);

}  // namespace server::game
