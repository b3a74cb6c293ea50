#include "server/game/table.h"

namespace server::game {

using nlohmann::json;

Table::Table(std::string id, TableTerms terms, bool isPrivate, std::string joinCode)
    : id_(std::move(id)),
      terms_(std::move(terms)),
      isPrivate_(isPrivate),
      joinCode_(std::move(joinCode)),
      seats_(static_cast<size_t>(terms_.ms)) {}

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

bool Table::remove(const std::string& playerId) {
    std::optional<int> index = seatOf(playerId);
    if (!index) return false;
    seats_[static_cast<size_t>(*index)].reset();
    return true;
}

std::optional<int> Table::seatOf(const std::string& playerId) const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i] && seats_[i]->id == playerId) return static_cast<int>(i);
    return std::nullopt;
}

const SeatedPlayer* Table::player(int seatIndex) const {
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= seats_.size()) return nullptr;
    const auto& seat = seats_[static_cast<size_t>(seatIndex)];
    return seat ? &*seat : nullptr;
}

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
    if (!p) return json::object();
    return {{"_id", p->id}, {"un", p->name},   {"si", seatIndex}, {"chips", p->chips},
            {"pp", p->pp},  {"s", p->s},       {"drink", p->drink}, {"isBot", p->isBot ? 1 : 0}};
}

json Table::snapshot() const {
    json pi = json::array();
    for (size_t i = 0; i < seats_.size(); ++i) {
        if (!seats_[i]) continue;
        const int si = static_cast<int>(i);
        // Between rounds nobody holds cards or spreads, and the element carries no "si": that
        // key marks a seat taking part in a resumed round.
        pi.push_back({{"ui", playerJson(si)},
                      {"s", seats_[i]->s},
                      {"drink", seats_[i]->drink},
                      {"isdrink", 0},
                      {"cards", json::array()},
                      {"hit", json::array()}});
    }
    return {{"gameType", terms_.gameType},
            {"_id", id_},
            {"manaa", terms_.manaa},
            {"_ip", isPrivate_ ? 1 : 0},
            {"ms", terms_.ms},
            {"bv", terms_.bv},
            {"pv", 0},  // boots are collected when a round starts
            {"joinCode", joinCode_},
            {"mode", terms_.mode},
            {"pi", std::move(pi)},
            {"thc", json::array()},
            {"hitCards", json::array()},
            {"tst", ""},
            {"tos", 0},
            {"Timer", 0},
            {"ap", playerCount()}};
}

}  // namespace server::game
