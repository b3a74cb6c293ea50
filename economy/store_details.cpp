/*
 * Turns one JSON object from the server into a chip or diamond pack record, with the fields both
 * share read by one helper.
 */
#include "economy/store_details.h"

#include "state/gs.h"

namespace {

void readCommon(StoreDetails& d, const nlohmann::json& obj) {
    d._id = GS::STRING_ParseAndGetValue(obj, "_id", "");
    d.sku_Name = GS::STRING_ParseAndGetValue(obj, "PlanId", "");
    d.price = GS::STRING_ParseAndGetValue(obj, "Price", "");
}

}  // namespace

std::shared_ptr<PackStore> PackStore::FromJson(const nlohmann::json& obj) {
    auto p = std::make_shared<PackStore>();
    readCommon(*p, obj);
    p->chips = GS::LONG_ParseAndGetValue(obj, "Chips", 0);
    // Only the number 1 makes a pack active; another value leaves it inactive.
    p->isActive = GS::INT_ParseAndGetValue(obj, "isActive", 0) == 1;
    p->giftId = GS::INT_ParseAndGetValue(obj, "gift", 0);
    return p;
}

std::shared_ptr<DiamondStore> DiamondStore::FromJson(const nlohmann::json& obj) {
    auto p = std::make_shared<DiamondStore>();
    readCommon(*p, obj);
    // The key differs from the chip pack's: here "Coins" fills chips, which counts diamonds for
    // this type.
    p->chips = GS::LONG_ParseAndGetValue(obj, "Coins", 0);
    p->extrachips = GS::LONG_ParseAndGetValue(obj, "extraCoins", 0);
    p->percentage = GS::STRING_ParseAndGetValue(obj, "OffPer", "");
    p->isActive = GS::INT_ParseAndGetValue(obj, "isActive", 0) == 1;
    return p;
}
