/*
 * Turns one JSON entry of a store list into a chip or diamond pack, with readCommon filling the
 * fields both kinds share.
 */
#include "economy/store_details.h"

#include "state/gs.h"

namespace {

void readCommon(StoreDetails& d, const nlohmann::json& obj) {
    d._id = STRING_ParseAndGetValue(obj, "_id", "");
    d.sku_Name = STRING_ParseAndGetValue(obj, "PlanId", "");
    d.price = STRING_ParseAndGetValue(obj, "Price", "");
}

}  // namespace

std::shared_ptr<PackStore> PackStore::FromJson(const nlohmann::json& obj) {
    auto p = std::make_shared<PackStore>();
    readCommon(*p, obj);
    p->chips = LONG_ParseAndGetValue(obj, "Chips", 0);
    // Only the number 1 makes a pack active; 0 or 2 leaves it inactive.
    p->isActive = INT_ParseAndGetValue(obj, "isActive", 0) == 1;
    p->giftId = INT_ParseAndGetValue(obj, "gift", 0);
    return p;
}

std::shared_ptr<DiamondStore> DiamondStore::FromJson(const nlohmann::json& obj) {
    auto p = std::make_shared<DiamondStore>();
    readCommon(*p, obj);
    // The diamond count comes from "Coins", whereas a chip pack reads "Chips", though both land in
    // a field named chips.
    p->chips = LONG_ParseAndGetValue(obj, "Coins", 0);
    p->extrachips = LONG_ParseAndGetValue(obj, "extraCoins", 0);
    p->percentage = STRING_ParseAndGetValue(obj, "OffPer", "");
    p->isActive = INT_ParseAndGetValue(obj, "isActive", 0) == 1;
    return p;
}
