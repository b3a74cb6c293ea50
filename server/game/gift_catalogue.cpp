/*
 * Keeps one fixed list of gifts, built on the first call, which the lookup by id and the JSON form
 * both read, so the two cannot disagree on a gift's price or picture.
 */
#include "server/game/gift_catalogue.h"

namespace server::game {

const std::vector<Gift>& giftCatalogue() {
    static const std::vector<Gift> gifts = {
        {"g-drink-0", "drink", 0, 10},  {"g-drink-1", "drink", 1, 20}, {"g-drink-2", "drink", 2, 50},
        {"g-drink-3", "drink", 3, 100}, {"g-food-0", "food", 0, 10},   {"g-food-1", "food", 1, 25},
        {"g-food-2", "food", 2, 60},    {"g-food-3", "food", 3, 120},  {"g-car-0", "car", 0, 500},
        {"g-car-1", "car", 1, 1000},    {"g-car-2", "car", 2, 2500},
    };
    return gifts;
}

const Gift* findGift(const std::string& id) {
    // Taken by reference: the address returned must point into the static list, which outlives the
    // call, and not at a copy local to the loop.
    for (const Gift& gift : giftCatalogue())
        if (gift.id == id) return &gift;
    return nullptr;
}

nlohmann::json giftListJson() {
    nlohmann::json list = nlohmann::json::array();
    for (const Gift& g : giftCatalogue())
        list.push_back({{"_id", g.id},
                        {"name", g.name()},
                        {"image", g.type + "_" + std::to_string(g.index)},
                        {"type", g.type},
                        {"price", g.price},
                        {"index", g.index}});
    return list;
}

}  // namespace server::game
