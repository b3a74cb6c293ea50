#pragma once
// The platform's in-app billing service: set-up with the publisher's key, the inventory of
// owned purchases, buying a product and consuming a bought one. Every outcome arrives on the
// main thread through the listener members.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One purchase as the store reports it. `originalJson` is the store's own text of the purchase
// and `signature` the store's signature over exactly that text; the other fields repeat what
// it holds, for convenience, and prove nothing.
struct Purchase {
    std::string itemType = "inapp";
    std::string orderId;
    std::string packageName;
    std::string sku;
    int64_t purchaseTime = 0;  // milliseconds since 1970
    int purchaseState = 0;     // 0 bought
    std::string developerPayload;
    std::string token;
    std::string originalJson;
    std::string signature;
    std::string appstoreName;
    std::string receipt;
};

// The record's JSON text as the billing bridge hands it over: "itemType", "orderId",
// "packageName", "sku", "purchaseTime", "purchaseState", "developerPayload", "token",
// "originalJson", "signature", "appstoreName", "receipt".
std::string purchaseToJson(const Purchase& purchase);
// Back from that text; nullopt when it is not a record (no order id, SKU or token).
std::optional<Purchase> purchaseFromJson(std::string_view text);

struct Inventory {
    std::vector<Purchase> purchases;  // owned, not yet consumed
    const Purchase* find(const std::string& sku) const {
        for (const auto& p : purchases)
            if (p.sku == sku) return &p;
        return nullptr;
    }
};

struct BillingOptions {
    bool verifyEverything = true;
    // Store names in the order to look for one: the installing store first, then the best fit.
    std::vector<std::string> storeSearch;
    // Store name -> the publisher's public key for that store (Base64 SubjectPublicKeyInfo).
    std::map<std::string, std::string> storeKeys;
};

// Purchase failure codes.
enum BillingError : int { kBillingCancelled = 1, kBillingUnavailable = 3, kBillingItemUnknown = 4, kBillingFailed = 6 };

class Billing {
public:
    virtual ~Billing() = default;

    // The SKU a product has in one store (an identity map is the usual case).
    virtual void mapSku(const std::string& sku, const std::string& storeName, const std::string& storeSku) = 0;
    // Answers with onBillingSupported or onBillingNotSupported.
    virtual void init(const BillingOptions& options) = 0;
    virtual void queryInventory(const std::vector<std::string>& skus) = 0;
    virtual void purchaseProduct(const std::string& sku, const std::string& developerPayload) = 0;
    virtual void consumeProduct(const Purchase& purchase) = 0;

    std::function<void()> onBillingSupported;
    std::function<void(const std::string& error)> onBillingNotSupported;
    std::function<void(const Inventory& inventory)> onQueryInventorySucceeded;
    std::function<void(const std::string& error)> onQueryInventoryFailed;
    std::function<void(const Purchase& purchase)> onPurchaseSucceeded;
    std::function<void(int errorCode, const std::string& error)> onPurchaseFailed;
    std::function<void(const Purchase& purchase)> onConsumeSucceeded;
    std::function<void(const std::string& error)> onConsumeFailed;

    // Names of the stores the game knows.
    static constexpr const char* kGooglePlay = "com.google.play";
    static constexpr const char* kAppStore = "com.apple.appstore";
    static constexpr const char* kLocalStore = "org.tonktable.localstore";
};

}  // namespace platform
