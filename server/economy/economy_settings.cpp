/*
 * Reads the "economy" object of the configuration over the values already in an EconomySettings,
 * and finds packs by SKU for purchases. Every check reports by text: an empty string means
 * success, anything else is the first problem found. Keys that are absent keep their present
 * value, and the range checks come last, on the combined result. After an error the settings may
 * be partly changed, so the caller must not go on using them.
 */
#include "server/economy/economy_settings.h"

#include <set>
#include <type_traits>

namespace server::economy {

using nlohmann::json;

namespace {

// The prefix is 8 characters, so the size test demands at least one more after it. The comparison
// is case-sensitive.
bool isHttps(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

// A key of the object into `out` when present; false (with the problem) when of the wrong kind.
template <typename T>
bool read(const json& doc, const char* key, T& out, std::string& error) {
    // A key that is present but null is of the wrong kind, not absent. For whole-number fields 5.0
    // is refused as well, so no fraction is silently cut off.
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    bool rightKind;
    if constexpr (std::is_same_v<T, std::string>) rightKind = it->is_string();
    else if constexpr (std::is_integral_v<T>) rightKind = it->is_number_integer();
    else rightKind = it->is_number();
    if (!rightKind) {
        error = std::string("\"economy.") + key + "\" has the wrong kind of value";
        return false;
    }
    out = it->get<T>();
    return true;
}

// Reads the fields both kinds of pack share and returns the problem, or an empty string. The price
// may be left out; the id and SKU may not, since purchases are matched by them.
std::string readPackCommon(const json& p, std::string& id, std::string& sku, std::string& price) {
    if (!p.is_object()) return "every pack must be an object";
    std::string error;
    if (!read(p, "id", id, error) || !read(p, "sku", sku, error) || !read(p, "price", price, error)) return error;
    if (id.empty() || sku.empty()) return "every pack needs an \"id\" and a \"sku\"";
    return "";
}

}  // namespace

// The pointer leads into the vector itself, so it holds only as long as the list is not changed.
// Null means no chip pack has this SKU.
const ChipPack* EconomySettings::chipPackBySku(const std::string& sku) const {
    for (const auto& p : chipPacks)
        if (p.sku == sku) return &p;
    return nullptr;
}

const DiamondPack* EconomySettings::diamondPackBySku(const std::string& sku) const {
    for (const auto& p : diamondPacks)
        if (p.sku == sku) return &p;
    return nullptr;
}

std::string parseEconomySettings(const json& doc, EconomySettings& s) {
    // A null document leaves the settings as they are and skips all checks below.
    if (doc.is_null()) return "";
    if (!doc.is_object()) return "\"economy\" must be an object";
    std::string error;
    // The chain stops at the first failure, so error describes that key and later keys are not
    // read.
    const bool ok =
        read(doc, "packageName", s.packageName, error) && read(doc, "storePublicKey", s.storePublicKey, error) &&
        read(doc, "storePublicKeyFile", s.storePublicKeyFile, error) && read(doc, "shareBonus", s.shareBonus, error) &&
        read(doc, "videoBonusChips", s.videoBonusChips, error) &&
        read(doc, "videoRewardDiamonds", s.videoRewardDiamonds, error) &&
        read(doc, "videoRewardsPerDay", s.videoRewardsPerDay, error) &&
        read(doc, "videoRewardSpacingSeconds", s.videoRewardSpacingSeconds, error) &&
        read(doc, "minDeposit", s.minDeposit, error) && read(doc, "maxDeposit", s.maxDeposit, error) &&
        read(doc, "minWithdraw", s.minWithdraw, error) && read(doc, "maxWithdraw", s.maxWithdraw, error) &&
        read(doc, "cryptoCheckoutUrl", s.cryptoCheckoutUrl, error);
    if (!ok) return error;

    // One pair of sets serves both lists: a SKU used in "chipPacks" cannot return in
    // "diamondPacks", which keeps the product of a purchase from naming two packs of the document.
    std::set<std::string> ids, skus;
    auto unique = [&](const std::string& id, const std::string& sku) {
        return ids.insert(id).second && skus.insert(sku).second;
    };
    if (auto packs = doc.find("chipPacks"); packs != doc.end()) {
        if (!packs->is_array()) return "\"economy.chipPacks\" must be an array";
        // A list in the document replaces the present one entirely rather than adding to it; an
        // empty array leaves no chip packs on sale.
        s.chipPacks.clear();
        for (const auto& p : *packs) {
            ChipPack pack;
            if (auto e = readPackCommon(p, pack.id, pack.sku, pack.price); !e.empty())
                return "\"economy.chipPacks\": " + e;
            if (!read(p, "chips", pack.chips, error) || !read(p, "gift", pack.gift, error) ||
                !read(p, "giftBonus", pack.giftBonus, error))
                return error;
            // Runs after the reads, so it also catches a default that was kept because the key was
            // absent. A bonus of 0 is allowed.
            if (pack.chips <= 0 || pack.giftBonus < 0) return "\"economy.chipPacks\": chips must be positive";
            if (!unique(pack.id, pack.sku)) return "\"economy.chipPacks\": pack ids and SKUs must be unique";
            s.chipPacks.push_back(pack);
        }
    }
    if (auto packs = doc.find("diamondPacks"); packs != doc.end()) {
        if (!packs->is_array()) return "\"economy.diamondPacks\" must be an array";
        s.diamondPacks.clear();
        for (const auto& p : *packs) {
            DiamondPack pack;
            if (auto e = readPackCommon(p, pack.id, pack.sku, pack.price); !e.empty())
                return "\"economy.diamondPacks\": " + e;
            if (!read(p, "coins", pack.coins, error) || !read(p, "extraCoins", pack.extraCoins, error) ||
                !read(p, "offPer", pack.offPer, error))
                return error;
            if (pack.coins <= 0 || pack.extraCoins < 0) return "\"economy.diamondPacks\": coins must be positive";
            if (!unique(pack.id, pack.sku)) return "\"economy.diamondPacks\": pack ids and SKUs must be unique";
            s.diamondPacks.push_back(pack);
        }
    }
    if (auto prizes = doc.find("spinPrizes"); prizes != doc.end()) {
        if (!prizes->is_array()) return "\"economy.spinPrizes\" must be an array";
        s.spinPrizes.clear();
        for (const auto& v : *prizes) {
            if (!v.is_number_integer() || v.get<int64_t>() <= 0)
                return "\"economy.spinPrizes\" must hold positive whole numbers";
            s.spinPrizes.push_back(v.get<int64_t>());
        }
        // An empty list is accepted and turns spins off, because pickPrize() then has nothing to
        // draw. Otherwise the count must be exactly 16.
        if (!s.spinPrizes.empty() && s.spinPrizes.size() != 16) return "\"economy.spinPrizes\" must hold 16 values";
    }
    if (s.shareBonus < 0 || s.videoBonusChips < 0 || s.videoRewardDiamonds < 0 || s.videoRewardsPerDay < 0 ||
        s.videoRewardSpacingSeconds < 0)
        return "\"economy\": bonuses and limits must not be negative";
    // Given and kept values are checked together: raising only "minDeposit" above the present
    // maxDeposit is refused. The top value is the same one requireAmount() accepts.
    if (s.minDeposit < 1 || s.maxDeposit < s.minDeposit || s.minWithdraw < 1 || s.maxWithdraw < s.minWithdraw ||
        s.maxDeposit > 2147483647 || s.maxWithdraw > 2147483647)
        return "\"economy\": deposit and withdrawal bounds must satisfy 1 <= min <= max <= 2147483647";
    // Empty is allowed and means that crypto deposits are answered without a "checkoutUrl".
    if (!s.cryptoCheckoutUrl.empty() && !isHttps(s.cryptoCheckoutUrl))
        return "\"economy.cryptoCheckoutUrl\" must be an https address";
    // onPurchase() reads a missing package name as empty, so an empty setting here would match a
    // signed record that names no app.
    if (s.packageName.empty()) return "\"economy.packageName\" must not be empty";
    return "";
}

}  // namespace server::economy
