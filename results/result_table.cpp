/*
 * Finds a seat by scanning seats() in table order: the first match wins, and a negative index or
 * empty id yields null.
 */
#include "results/result_table.h"

namespace results {

std::shared_ptr<ResultSeat> ResultTable::seatWithIndex(int si) const {
    if (si < 0) return nullptr;
    for (auto& s : seats())
        if (s->seatIndex() == si) return s;
    return nullptr;
}

std::shared_ptr<ResultSeat> ResultTable::seatWithId(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (auto& s : seats())
        if (s->playerId() == id) return s;
    return nullptr;
}

}  // namespace results
