/*
 * Keeps the seats of one table as a fixed row of optional players, where the index is the seat
 * number used by the game state and the messages. Seating fills an empty slot and leaving empties
 * it, so nobody else ever moves. Lookups by player id walk the row.
 */
#include "server/game/table.h"

#include <utility>

namespace server::game {

using nlohmann::json;

// seats_ must be sized from terms_, not from the parameter, which has been moved from by then.
// This relies on terms_ being declared before seats_ in the class.
Table::Table(std::string id, TableTerms terms, bool isPrivate, std::string joinCode)
    : id_(std::move(id)),
      terms_(std::move(terms)),
      isPrivate_(isPrivate),
      joinCode_(std::move(joinCode)),
      seats_(static_cast<size_t>(terms_.ms)) {
    game = GameState(terms_.ms);
}

std::optional<int> Table::freeSeat() const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i]) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> Table::seat(SeatedPlayer player) {
    std::optional<int> index = freeSeat();
    if (index) seats_[static_cast<size_t>(*index)] = std::move(player);
    return index;
}

bool Table::seatAt(int seatIndex, SeatedPlayer player) {
    // A seat number out of range is refused in the same way as a taken seat, and nothing changes.
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= seats_.size() || seats_[static_cast<size_t>(seatIndex)])
        return false;
    seats_[static_cast<size_t>(seatIndex)] = std::move(player);
    return true;
}

bool Table::remove(const std::string& playerId) {
    std::optional<int> index = seatOf(playerId);
    if (!index) return false;
    // Empties the slot only; the seat's entry in the game state is not touched here.
    seats_[static_cast<size_t>(*index)].reset();
    return true;
}

std::optional<int> Table::seatOf(const std::string& playerId) const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i] && seats_[i]->id == playerId) return static_cast<int>(i);
    return std::nullopt;
}

// Null for a number out of range, such as -1 for no turn, and for an empty seat. The pointer is
// good only while the player stays seated.
const SeatedPlayer* Table::player(int seatIndex) const {
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= seats_.size()) return nullptr;
    const auto& seat = seats_[static_cast<size_t>(seatIndex)];
    return seat ? &*seat : nullptr;
}

// Reuses the const lookup; casting const away is allowed because this table is itself not const.
SeatedPlayer* Table::player(int seatIndex) { return const_cast<SeatedPlayer*>(std::as_const(*this).player(seatIndex)); }

int Table::playerCount() const {
    int count = 0;
    for (const auto& seat : seats_) count += seat ? 1 : 0;
    return count;
}

int Table::humanCount() const {
    int count = 0;
    for (const auto& seat : seats_) count += (seat && !seat->isBot) ? 1 : 0;
    return count;
}

std::vector<std::string> Table::humanIds() const {
    std::vector<std::string> ids;
    for (const auto& seat : seats_)
        if (seat && !seat->isBot) ids.push_back(seat->id);
    return ids;
}

json Table::playerJson(int seatIndex) const {
    const SeatedPlayer* p = player(seatIndex);
    // An empty seat becomes an empty object, not null.
    if (!p) return json::object();
    return {{"_id", p->id}, {"un", p->name}, {"si", seatIndex},   {"chips", p->chips},
            {"pp", p->pp},  {"s", p->s},     {"drink", p->drink}, {"isBot", p->isBot ? 1 : 0}};
}

}  // namespace server::game
