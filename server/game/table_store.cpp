/*
 * Saves tables as JSON documents and tracks which of those writes are known to have lasted.
 * commit() and erase() note their result in written_ as well as in the database; the caller then
 * reports the outcome with groupSaved(), which moves the notes into saved_, or with takeWritten(),
 * which discards them and names the tables to rebuild through load() or lastSaved(). leased_
 * remembers which leases were taken here and so decides between renewing and claiming.
 * tableDocument() and tableFromDocument() are the two halves of one format and have to change
 * together.
 */
#include "server/game/table_store.h"

#include <ctime>
#include <stdexcept>

#include "server/social/player_levels.h"
#include "server/store/wallet_ledger.h"

namespace server::game {

using nlohmann::json;

TableStore::TableStore(store::Database& db, LeaseTerms leases) : db_(db), leases_(db, std::move(leases)) {}

void TableStore::commit(const Table& table, const std::vector<WalletMove>& wallets,
                        const std::optional<GameRecord>& game) {
    std::string doc = tableDocument(table).dump();
    written_[table.id()] = doc;  // tried counts: the table in memory has moved on either way
    store::Transaction tx(db_);
    // A table opened here has no lease before its first step.
    const bool held = leased_.count(table.id()) ? leases_.hold(table.id()) : leases_.take(table.id());
    // The table is forgotten in all three maps, so a later groupSaved() cannot record a document
    // that was not stored, and lastSaved() no longer offers a table that another node has moved
    // on. The exception leaves before any wallet is touched.
    if (!held) {
        leased_.erase(table.id());
        written_.erase(table.id());
        saved_.erase(table.id());
        throw LeaseLost("table " + table.id() + " is played by another node now");
    }
    leased_.insert(table.id());
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const WalletMove& move : wallets)
        store::moveWallet(db_, move.playerId, move.delta, 0, move.kind, table.id(), now);
    if (game)
        for (const std::string& id : game->players) {
            // Every finished game is a play on the profile and earns level points.
            social::LevelProgress stored;
            {
                // The inner block ends this SELECT before the UPDATE below is prepared. A player
                // without a row is skipped, and the others still get their statistics.
                store::Statement now = db_.prepare("SELECT lvc, ulp FROM players WHERE id = ?1");
                now.bind(1, id);
                if (!now.step()) continue;
                stored = social::levelProgress(now.integer(0), now.integer(1));
            }
            // With an empty winner nobody here counts as having won: the play is still added, but
            // hw grows by 0.
            const bool won = id == game->winner;
            const social::LevelProgress next = social::afterGame(stored, won);
            db_.prepare(
                   "UPDATE players SET thp = thp + 1, hw = hw + ?1, tonkcount = tonkcount + 1,"
                   " lvc = ?2, ulp = ?3, tlp = ?4 WHERE id = ?5")
                .bind(1, int64_t{won ? 1 : 0})
                .bind(2, next.lvc)
                .bind(3, next.ulp)
                .bind(4, next.tlp)
                .bind(5, id)
                .run();
        }
    // Written in the same transaction as the wallets and statistics, so a failure cannot leave
    // chips moved for a step the saved table does not show.
    db_.prepare(
           "INSERT INTO game_tables (id, doc, updated) VALUES (?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET"
           " doc = excluded.doc, updated = excluded.updated")
        .bind(1, table.id())
        .bind(2, doc)
        .bind(3, static_cast<int64_t>(std::time(nullptr)))
        .run();
    tx.commit();
}

void TableStore::erase(const std::string& tableId) {
    // Noted before the lease is checked, so groupSaved() drops the table from saved_ even when
    // another node turns out to own it.
    written_[tableId] = std::nullopt;
    // A transaction of its own, so a database out of reach loses the group and the table comes
    // back as saved instead of living on in the database alone.
    store::Transaction tx(db_);
    // A table whose lease was not taken here is left alone without asking the database. Returning
    // without a commit loses nothing, since a failed hold() matched no row.
    const bool held = leased_.count(tableId) && leases_.hold(tableId);
    leased_.erase(tableId);
    if (!held) return;
    db_.prepare("DELETE FROM game_tables WHERE id = ?1").bind(1, tableId).run();
    leases_.drop(tableId);
    tx.commit();
}

std::vector<std::unique_ptr<Table>> TableStore::loadAll(std::vector<std::string>& errors,
                                                        const std::set<std::string>& running) {
    std::vector<std::unique_ptr<Table>> tables;
    for (const std::string& id : leases_.unheld()) {
        // unheld() also lists this node's own leases, so without this test a table in play would
        // be rebuilt a second time beside the live one.
        if (running.count(id)) continue;
        {
            // A step of its own: in a group, a failure loses this table's lease alone.
            store::Transaction tx(db_);
            // The list may be out of date by now: another node can have claimed the table since,
            // and take() settles who gets it.
            const bool taken = leases_.take(id);
            tx.commit();
            if (!taken) continue;
        }
        leased_.insert(id);
        try {
            std::unique_ptr<Table> table = load(id);
            if (table) tables.push_back(std::move(table));
        } catch (const std::exception& e) {
            // One unreadable document does not stop the rest from loading. Its lease stays with
            // this node, so the table is listed again at the next call.
            errors.push_back("table " + id + ": " + e.what());
        }
    }
    return tables;
}

std::unique_ptr<Table> TableStore::load(const std::string& tableId) {
    store::Statement row = db_.prepare("SELECT doc FROM game_tables WHERE id = ?1");
    row.bind(1, tableId);
    if (!row.step()) {
        saved_.erase(tableId);
        return nullptr;
    }
    std::string doc = row.text(0);
    std::unique_ptr<Table> table = tableFromDocument(tableId, json::parse(doc));
    // Stored after the rebuild has succeeded, so a document that cannot be read never replaces the
    // last good one in saved_.
    saved_[tableId] = std::move(doc);
    return table;
}

// Looks at saved_ alone, so writes not yet confirmed by groupSaved() do not show.
std::unique_ptr<Table> TableStore::lastSaved(const std::string& tableId) const {
    auto saved = saved_.find(tableId);
    if (saved == saved_.end()) return nullptr;
    return tableFromDocument(tableId, json::parse(saved->second));
}

void TableStore::groupSaved() {
    // written_ holds one entry per table, so after three commits of a table in a group the third
    // document is the one kept; an erase after them leaves nullopt and removes the table from
    // saved_.
    for (auto& [id, doc] : written_) {
        if (doc) saved_[id] = std::move(*doc);
        else saved_.erase(id);
    }
    written_.clear();
}

// Erased tables are named too, since their deletion was lost as well. saved_ is left as it was, so
// lastSaved() still gives the state from before the lost writes.
std::set<std::string> TableStore::takeWritten() {
    std::set<std::string> written;
    for (const auto& [id, doc] : written_) written.insert(id);
    written_.clear();
    return written;
}

json tableDocument(const Table& table) {
    const TableTerms& t = table.terms();
    json seats = json::array();
    // An empty seat is written as null to keep positions: with four seats and seat 1 empty, the
    // array still has four entries and seat 2 stays at index 2.
    for (int si = 0; si < t.ms; ++si) {
        const SeatedPlayer* p = table.player(si);
        if (!p) {
            seats.push_back(nullptr);
            continue;
        }
        seats.push_back({{"id", p->id},
                         {"name", p->name},
                         {"pp", p->pp},
                         {"chips", p->chips},
                         {"isBot", p->isBot},
                         {"drink", p->drink}});
    }
    return {{"terms",
             {{"bv", t.bv},
              {"ms", t.ms},
              {"mode", t.mode},
              {"manaa", t.manaa},
              {"gameType", t.gameType},
              {"isdrink", t.isdrink}}},
            {"isPrivate", table.isPrivate()},
            {"joinCode", table.joinCode()},
            {"seats", std::move(seats)},
            {"game", toJson(table.game)}};
}

// Missing keys make at() throw and wrong types make get() throw, so a damaged document ends in an
// exception and not in a table with default values. The half-built table is freed on the way out.
std::unique_ptr<Table> tableFromDocument(const std::string& id, const json& doc) {
    const json& t = doc.at("terms");
    TableTerms terms;
    terms.bv = t.at("bv").get<int64_t>();
    terms.ms = t.at("ms").get<int>();
    terms.mode = t.at("mode").get<std::string>();
    terms.manaa = t.at("manaa").get<int>();
    terms.gameType = t.at("gameType").get<std::string>();
    terms.isdrink = t.at("isdrink").get<int>();
    if (terms.ms != 2 && terms.ms != 4) throw std::invalid_argument("a table has 2 or 4 seats");
    auto table =
        std::make_unique<Table>(id, terms, doc.at("isPrivate").get<bool>(), doc.at("joinCode").get<std::string>());
    const json& seats = doc.at("seats");
    // Checked before the loop so that each seat of the terms has its entry, be it a player or
    // null.
    if (seats.size() != static_cast<size_t>(terms.ms)) throw std::invalid_argument("seat count");
    for (int si = 0; si < terms.ms; ++si) {
        const json& s = seats.at(static_cast<size_t>(si));
        if (s.is_null()) continue;
        SeatedPlayer p;
        p.id = s.at("id").get<std::string>();
        p.name = s.at("name").get<std::string>();
        p.pp = s.at("pp").get<std::string>();
        p.chips = s.at("chips").get<int64_t>();
        p.isBot = s.at("isBot").get<bool>();
        p.drink = s.at("drink").get<std::string>();
        // Puts the player back at the exact seat, because the game state refers to players by seat
        // index.
        table->seatAt(si, std::move(p));
    }
    table->game = gameStateFromJson(doc.at("game"));
    // The seats of the game and of the table are walked with the same index elsewhere, as in
    // tableSnapshot(), so a differing count is refused here.
    if (table->game.seatCount() != terms.ms) throw std::invalid_argument("game seat count");
    return table;
}

}  // namespace server::game
