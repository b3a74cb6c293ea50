/*
 * Converts a Purchase to JSON text and back; the reader demands order id, SKU and token and fills
 * in defaults for the other fields.
 */
#include "platform/billing.h"

#include <nlohmann/json.hpp>

namespace platform {

std::string purchaseToJson(const Purchase& p) {
    return nlohmann::json{{"itemType", p.itemType},
                          {"orderId", p.orderId},
                          {"packageName", p.packageName},
                          {"sku", p.sku},
                          {"purchaseTime", p.purchaseTime},
                          {"purchaseState", p.purchaseState},
                          {"developerPayload", p.developerPayload},
                          {"token", p.token},
                          {"originalJson", p.originalJson},
                          {"signature", p.signature},
                          {"appstoreName", p.appstoreName},
                          {"receipt", p.receipt}}
        .dump();
}

std::optional<Purchase> purchaseFromJson(std::string_view text) {
    // A parse error gives a discarded value, which is not an object either, so one test covers
    // both.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Purchase p;
    try {
        // value falls back only when the key is missing; a number where text belongs throws, as at
        // does for a missing key, and the whole record is refused.
        p.itemType = j.value("itemType", "inapp");
        p.orderId = j.at("orderId").get<std::string>();
        p.packageName = j.value("packageName", "");
        p.sku = j.at("sku").get<std::string>();
        p.purchaseTime = j.value("purchaseTime", int64_t{0});
        p.purchaseState = j.value("purchaseState", 0);
        p.developerPayload = j.value("developerPayload", "");
        p.token = j.at("token").get<std::string>();
        p.originalJson = j.value("originalJson", "");
        p.signature = j.value("signature", "");
        p.appstoreName = j.value("appstoreName", "");
        p.receipt = j.value("receipt", "");
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // at accepts an empty string, so emptiness needs its own test.
    if (p.orderId.empty() || p.sku.empty() || p.token.empty()) return std::nullopt;
    return p;
}

}  // namespace platform
