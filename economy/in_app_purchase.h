#pragma once
// InAppPurchase: the one billing object of the run. It starts a platform purchase for a pack,
// has the server verify every bought purchase ("HP") and consumes it only once the server has
// credited it, so money paid is never lost: a purchase the server has not confirmed stays owned
// on the platform, is sent again after a reconnection, and is found again by the inventory check
// at the next start. The client credits nothing by itself.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/store_details.h"
#include "engine/node.h"
#include "platform/billing.h"

struct Reply;

class InAppPurchase : public engine::Node {
public:
    static inline InAppPurchase* Inst = nullptr;
    static const std::vector<std::string> talverncorvassetSkuDetails;

    // `publisherKey`: the store's public key for Google Play (a deployment setting; may be empty).
    InAppPurchase(std::shared_ptr<platform::Billing> billing, std::string publisherKey);

    std::shared_ptr<StoreDetails> _tmpDetail;  // the pack of the purchase under way
    bool _processingPayment = false;

    // A store cell's Buy: without a network only a toast; otherwise the loading overlay (20 s at
    // most) and PurchasePack.
    static void BuyPressed(std::shared_ptr<StoreDetails> detail);
    void PurchasePack(std::shared_ptr<StoreDetails> _detail);
    void PurchaseVerify(const platform::Purchase& purchase);
    // The server credited a purchase ("HP"): consumes it. True when this client was waiting for
    // that answer (the player should hear of it); false for an answer to a record sent twice.
    bool OnPurchaseCredited(const nlohmann::json& data);

    // Billing events.
    void OnBillingSupported();
    void OnBillingNotSupported(const std::string& error);
    void OnQueryInventorySucceeded(const platform::Inventory& inventory);
    void OnQueryInventoryFailed(const std::string& error);
    void OnPurchaseSucceeded(const platform::Purchase& purchase);
    void OnPurchaseFailed(int errorCode, const std::string& error);
    void OnConsumeSucceeded(const platform::Purchase& purchase);
    void OnConsumeFailed(const std::string& error);

    // Purchases bought and not yet credited by the server.
    size_t awaitingCount() const;
    static bool IsKnownSku(const std::string& sku);
    // "diamond_store" for a SKU holding "diamond", else "chips_store".
    static std::string StoreTypeOf(const std::string& sku);

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    struct Awaiting {
        platform::Purchase purchase;
        std::string planId;     // empty for a purchase found owned at start
        bool refused = false;   // the server said no; tried again at the next start
        bool credited = false;  // confirmed, consume under way
    };
    void onPurchaseRefused(const Reply& reply);
    void track(const platform::Purchase& purchase, const std::string& planId);
    void sendWaiting();
    bool canSend() const;
    Awaiting* find(const std::string& orderId);

    std::shared_ptr<platform::Billing> billing_;
    std::string publisherKey_;
    std::vector<Awaiting> awaiting_;
    std::string currentOrder_;  // the order bought under `_processingPayment`
    bool loggedIn_ = false;
};
