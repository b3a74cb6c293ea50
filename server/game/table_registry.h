#pragma once
// Every live table, found by id, by private join code or by the player seated at it; and the
// matching of public join requests to a table with a free seat.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/game/table.h"

namespace server::game {

class TableRegistry {
public:
    // The oldest public table with these terms and a free seat, or null.
    Table* findOpenPublic(const TableTerms& terms);
    // A new table; a private one gets a fresh join code no live table uses.
    Table& create(const TableTerms& terms, bool isPrivate);

    // Takes in a table rebuilt after a restart, with its id, join code and players; null when its
    // id, code or a player is already taken.
    Table* adopt(std::unique_ptr<Table> table);
    std::vector<Table*> all();

    Table* byId(const std::string& tableId);
    // Codes are matched without regard to letter case or surrounding spaces.
    Table* byJoinCode(const std::string& code);
    Table* tableOf(const std::string& playerId);
    const Table* tableOf(const std::string& playerId) const;

    // Seats the player and remembers where; nothing when the table is full.
    std::optional<int> seat(Table& table, SeatedPlayer player);
    // Takes the player off the table; a table with no human left is closed. Returns whether the
    // player was seated there.
    bool unseat(Table& table, const std::string& playerId);
    // Drops the table with everyone at it (nothing when there is none).
    void close(const std::string& tableId);

    size_t size() const { return tables_.size(); }

private:
    static std::string normalizeCode(const std::string& code);

    std::map<std::string, std::unique_ptr<Table>> tables_;
    std::vector<std::string> creationOrder_;
    std::map<std::string, std::string> byCode_;    // join code -> table id
    std::map<std::string, std::string> byPlayer_;  // player id -> table id
};

}  // namespace server::game
