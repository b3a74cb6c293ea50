#pragma once
// The pack records of the two stores, built from the server's "CS" and "DS" lists: a chip pack
// (`PackStore`) or a diamond pack (`DiamondStore`), both with the server's id, the billing SKU
// and the price text.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct StoreDetails {
    virtual ~StoreDetails() = default;
    std::string _id;
    std::string sku_Name;
    std::string price;
};

struct PackStore : StoreDetails {
    int64_t chips = 0;
    bool isActive = false;
    int32_t giftId = 0;  // 0 roulette, 1 magic box
    static std::shared_ptr<PackStore> FromJson(const nlohmann::json& obj);
};

struct DiamondStore : StoreDetails {
    int64_t chips = 0;  // diamonds in the pack
    int64_t extrachips = 0;
    std::string percentage;
    bool isActive = false;
    static std::shared_ptr<DiamondStore> FromJson(const nlohmann::json& obj);
};
