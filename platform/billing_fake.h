#pragma once
// Billing for tests: every call is recorded, and each answer comes when the test plays it, so a
// test can script success, cancel, failure, no answer at all, a failed consume, and purchases
// already owned when the game starts.
#include "platform/billing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

class FakeBilling : public Billing {
public:
    // ---- what the game asked
    std::vector<std::pair<std::string, std::string>> mapped;  // sku, store
    int initCalls = 0;
    BillingOptions options;
    std::vector<std::vector<std::string>> inventoryQueries;
    std::vector<std::string> purchases;  // SKUs asked for, in order
    std::vector<Purchase> consumed;      // consume requests, in order

    // ---- the store's state
    bool supported = true;
    bool answerInit = true;       // false: init gets no answer
    std::vector<Purchase> owned;  // reported by the inventory
    bool consumeFails = false;
    bool answerConsume = true;  // false: consume requests get no answer

    void mapSku(const std::string& sku, const std::string& store, const std::string&) override {
        mapped.emplace_back(sku, store);
    }
    void init(const BillingOptions& o) override {
        ++initCalls;
        options = o;
        if (!answerInit) return;
        if (supported) {
            if (onBillingSupported) onBillingSupported();
        } else if (onBillingNotSupported) {
            onBillingNotSupported("billing is not supported");
        }
    }
    void queryInventory(const std::vector<std::string>& skus) override {
        inventoryQueries.push_back(skus);
        if (onQueryInventorySucceeded) onQueryInventorySucceeded(Inventory{owned});
    }
    void purchaseProduct(const std::string& sku, const std::string&) override { purchases.push_back(sku); }
    void consumeProduct(const Purchase& p) override {
        consumed.push_back(p);
        if (!answerConsume) return;
        if (consumeFails) {
            if (onConsumeFailed) onConsumeFailed("consume failed");
            return;
        }
        owned.erase(
            std::remove_if(owned.begin(), owned.end(), [&](const Purchase& o) { return o.orderId == p.orderId; }),
            owned.end());
        if (onConsumeSucceeded) onConsumeSucceeded(p);
    }

    // ---- answers the test plays for the last purchase asked for
    // A bought product (also kept as owned until consumed); returns the record.
    Purchase succeed(const std::string& orderId = "") {
        Purchase p = record(purchases.empty() ? "" : purchases.back(), orderId);
        owned.push_back(p);
        if (onPurchaseSucceeded) onPurchaseSucceeded(p);
        return p;
    }
    void cancel() {
        if (onPurchaseFailed) onPurchaseFailed(kBillingCancelled, "cancelled by the user");
    }
    void fail(int code = kBillingFailed) {
        if (onPurchaseFailed) onPurchaseFailed(code, "the store refused the payment");
    }

    // A record as the store would make it (unsigned: the fake signs nothing).
    static Purchase record(const std::string& sku, std::string orderId = "") {
        static int counter = 0;
        if (orderId.empty()) orderId = "FAKE." + std::to_string(++counter);
        Purchase p;
        p.orderId = orderId;
        p.packageName = "org.tonktable.game";
        p.sku = sku;
        p.purchaseTime = 1700000000000;
        p.token = "token-" + orderId;
        p.originalJson = R"({"orderId":")" + orderId + R"(","productId":")" + sku + R"("})";
        p.signature = "c2lnbmF0dXJl";
        p.appstoreName = kGooglePlay;
        p.receipt = p.originalJson;
        return p;
    }
};

}  // namespace platform
