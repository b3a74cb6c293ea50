/*
 * Owns the live tables in tables_ and keeps three indexes beside it that hold ids, not pointers:
 * creation order, join code and seated player. create() and adopt() enter a table in them, seat()
 * and unseat() keep the player index in step with the seats, and close() takes everything out
 * again. Seating or removing a player directly on a Table would bypass byPlayer_ and make
 * tableOf() answer wrongly. The pointers and references handed out stay valid until the table is
 * closed.
 */
#include "server/game/table_registry.h"

#include <algorithm>
#include <cctype>

#include "server/random_ids.h"

namespace server::game {

namespace {
constexpr size_t kJoinCodeLength = 6;
constexpr size_t kTableIdLength = 24;
}  // namespace

Table* TableRegistry::findOpenPublic(const TableTerms& terms) {
    // Walking the ids in creation order fills older tables first; tables_ itself is sorted by id,
    // which is random.
    for (const std::string& id : creationOrder_) {
        Table& table = *tables_.at(id);
        if (!table.isPrivate() && table.terms() == terms && table.freeSeat()) return &table;
    }
    return nullptr;
}

Table& TableRegistry::create(const TableTerms& terms, bool isPrivate) {
    std::string id;
    do {
        id = randomHex(kTableIdLength);
    } while (tables_.count(id));
    // A public table keeps this empty code and gets no entry in byCode_, so byJoinCode() cannot
    // reach it.
    std::string code;
    if (isPrivate) {
        do {
            code = randomJoinCode(kJoinCodeLength);
        } while (byCode_.count(code));
        byCode_[code] = id;
    }
    auto table = std::make_unique<Table>(id, terms, isPrivate, code);
    Table& ref = *table;
    tables_[id] = std::move(table);
    creationOrder_.push_back(id);
    return ref;
}

// The checks all come before the first write, so a refusal leaves the registry as it was; the
// refused table is destroyed with the argument.
Table* TableRegistry::adopt(std::unique_ptr<Table> table) {
    const std::string id = table->id();
    if (tables_.count(id) || (table->isPrivate() && byCode_.count(table->joinCode()))) return nullptr;
    for (int i = 0; i < table->terms().ms; ++i)
        if (const SeatedPlayer* p = table->player(i); p && byPlayer_.count(p->id)) return nullptr;
    for (int i = 0; i < table->terms().ms; ++i)
        if (const SeatedPlayer* p = table->player(i)) byPlayer_[p->id] = id;
    if (table->isPrivate()) byCode_[table->joinCode()] = id;
    creationOrder_.push_back(id);
    Table* ref = table.get();
    tables_[id] = std::move(table);
    return ref;
}

std::vector<Table*> TableRegistry::all() {
    std::vector<Table*> out;
    for (const std::string& id : creationOrder_) out.push_back(tables_.at(id).get());
    return out;
}

Table* TableRegistry::byId(const std::string& tableId) {
    auto it = tables_.find(tableId);
    return it == tables_.end() ? nullptr : it->second.get();
}

Table* TableRegistry::byJoinCode(const std::string& code) {
    auto it = byCode_.find(normalizeCode(code));
    return it == byCode_.end() ? nullptr : byId(it->second);
}

Table* TableRegistry::tableOf(const std::string& playerId) {
    auto it = byPlayer_.find(playerId);
    return it == byPlayer_.end() ? nullptr : byId(it->second);
}

const Table* TableRegistry::tableOf(const std::string& playerId) const {
    auto it = byPlayer_.find(playerId);
    if (it == byPlayer_.end()) return nullptr;
    auto table = tables_.find(it->second);
    return table == tables_.end() ? nullptr : table->second.get();
}

std::optional<int> TableRegistry::seat(Table& table, SeatedPlayer player) {
    // Copied because player is moved into the table before the index is written; when no seat is
    // given, byPlayer_ stays untouched.
    const std::string playerId = player.id;
    std::optional<int> index = table.seat(std::move(player));
    if (index) byPlayer_[playerId] = table.id();
    return index;
}

// Removing the last human destroys the table, yet the result is true just the same, so the caller
// must not use its reference afterwards without looking the id up again.
bool TableRegistry::unseat(Table& table, const std::string& playerId) {
    if (!table.remove(playerId)) return false;
    byPlayer_.erase(playerId);
    if (table.humanCount() > 0) return true;

    // Nobody is left to play with the bots.
    close(table.id());
    return true;
}

void TableRegistry::close(const std::string& tableId) {
    auto it = tables_.find(tableId);
    if (it == tables_.end()) return;
    // The seats and the join code tell which index entries to remove, so they are read before the
    // final erase destroys the table.
    const Table& table = *it->second;
    for (int i = 0; i < table.terms().ms; ++i)
        if (const SeatedPlayer* p = table.player(i)) byPlayer_.erase(p->id);
    if (table.isPrivate()) byCode_.erase(table.joinCode());
    creationOrder_.erase(std::remove(creationOrder_.begin(), creationOrder_.end(), tableId), creationOrder_.end());
    tables_.erase(it);
}

// Turns " ab12cd " into "AB12CD". This is applied to the code being looked up, not to the stored
// keys, so those must already be upper case and unpadded to be found. The casts matter because
// isspace() and toupper() are undefined for negative char values.
std::string TableRegistry::normalizeCode(const std::string& code) {
    size_t begin = 0;
    size_t end = code.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(code[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
    std::string out = code.substr(begin, end - begin);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace server::game
