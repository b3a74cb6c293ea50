#pragma once
// The gifts a player can choose at a table that plays for gifts: drinks, food and cars, each with
// a chip price. A gift's "name" is its type followed by its picture index ("drink2"), the form the
// seats show it by.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace server::game {

struct Gift {
    std::string id;
    std::string type;  // "drink", "food" or "car"
    int index = 0;     // picture in the type's list
    int64_t price = 0;
    std::string name() const { return type + std::to_string(index); }
};

const std::vector<Gift>& giftCatalogue();
const Gift* findGift(const std::string& id);
// The "giftList" array of "selectingDrink" and "GT".
nlohmann::json giftListJson();

}  // namespace server::game
