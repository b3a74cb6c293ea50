#pragma once
// What tonk-server sells and gives away: the store packs, the local store's public key that
// purchase records are verified with, the roulette's prizes, the video rewards and their limits,
// and the bounds of deposit and withdrawal requests. Read from the "economy" object of the
// settings and checked whole at start.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace server::economy {

struct ChipPack {
    std::string id;     // the server's pack id ("_id", sent back as "PlanId" by the client)
    std::string sku;    // the store's product id
    std::string price;  // shown as written
    int64_t chips = 0;
    int gift = 0;           // the badge: 0 roulette (a spin comes with the pack), 1 magic box
    int64_t giftBonus = 0;  // extra chips of a magic-box pack
};

struct DiamondPack {
    std::string id;
    std::string sku;
    std::string price;
    int64_t coins = 0;       // diamonds
    int64_t extraCoins = 0;  // extra diamonds of the offer
    std::string offPer;      // the offer's percentage text
};

struct EconomySettings {
    std::string packageName = "org.tonktable.game";
    // The store's public key (Base64 SubjectPublicKeyInfo). Empty: read from storePublicKeyFile,
    // whose empty default is the desktop client's local store in the user's config folder.
    std::string storePublicKey;
    std::string storePublicKeyFile;
    std::vector<ChipPack> chipPacks;
    std::vector<DiamondPack> diamondPacks;
    // The 16 values of the roulette, segment 0 first (the client's wheel prints the same). Empty:
    // no daily spin.
    std::vector<int64_t> spinPrizes;
    int64_t shareBonus = 100;  // extra chips when the player shared before collecting a spin
    // The rewarded video of the dashboard ("videoBonus", chips) and of the free-chips screen
    // ("VB", diamonds): the amount, how many a day, and the least time between two.
    int64_t videoBonusChips = 100;
    int64_t videoRewardDiamonds = 1;
    int videoRewardsPerDay = 5;
    double videoRewardSpacingSeconds = 30;
    // Deposit and withdrawal requests (chips), stored for an operator.
    int64_t minDeposit = 1;
    int64_t maxDeposit = 1000000;
    int64_t minWithdraw = 100;
    int64_t maxWithdraw = 1000000;
    // Where a crypto deposit is paid: an https address with "{id}" for the request's number;
    // empty: no payment page.
    std::string cryptoCheckoutUrl;

    const ChipPack* chipPackBySku(const std::string& sku) const;
    const DiamondPack* diamondPackBySku(const std::string& sku) const;
};

// Reads the "economy" object (absent keys keep their defaults); returns the problem or "".
std::string parseEconomySettings(const nlohmann::json& doc, EconomySettings& out);

}  // namespace server::economy
