/*
 * Carries a purchase from the Buy press through the platform's billing to the server's
 * confirmation, and only then consumes it. Billing events and server replies meet in awaiting_,
 * which holds an entry for each tracked purchase until its consume succeeds. Entries come from a
 * fresh purchase or from the inventory query, and both are sent through PurchaseVerify. What
 * cannot be sent yet stays in the list until a login reply or an inventory result calls
 * sendWaiting. _processingPayment allows one purchase at a time and is separate from that list.
 */
#include "economy/in_app_purchase.h"

#include <algorithm>

#include "engine/log.h"
#include "net/dispatcher.h"
#include "protocol/event_codes.h"
#include "screens/preloader.h"
#include "state/gs.h"

// This one list decides which SKUs can be bought, which are mapped and queried, and which
// purchases are accepted from the platform. A pack left out of it is refused by PurchasePack.
const std::vector<std::string> InAppPurchase::talverncorvassetSkuDetails = {
    "talverncorvassetpack1",        "talverncorvassetpack2",        "talverncorvassetpack3",
    "talverncorvassetpack4",        "talverncorvassetpack5",        "talverncorvassetpack6",
    "talverncorvassetpack7",        "talverncorvassetpack8",        "talverncorvassetdiamondpack1",
    "talverncorvassetdiamondpack2", "talverncorvassetdiamondpack3", "talverncorvassetdiamondpack4",
    "talverncorvassetdiamondpack5",
};

namespace {

void hideOverlay() {
    if (Preloader::Inst) Preloader::Inst->DisablePreloader();
}

}  // namespace

InAppPurchase::InAppPurchase(std::shared_ptr<platform::Billing> billing, std::string publisherKey)
    : billing_(std::move(billing)), publisherKey_(std::move(publisherKey)) {}

bool InAppPurchase::IsKnownSku(const std::string& sku) {
    return std::find(talverncorvassetSkuDetails.begin(), talverncorvassetSkuDetails.end(), sku) !=
           talverncorvassetSkuDetails.end();
}

// The name alone decides: "talverncorvassetdiamondpack2" gives "diamond_store",
// "talverncorvassetpack2" gives "chips_store". A new diamond pack therefore needs "diamond" in its
// SKU.
std::string InAppPurchase::StoreTypeOf(const std::string& sku) {
    return sku.find("diamond") != std::string::npos ? "diamond_store" : "chips_store";
}

void InAppPurchase::onAwake() {
    Inst = this;
    // These callbacks capture a bare this, so onDestroy has to clear every one of them before the
    // object goes away.
    if (billing_) {
        billing_->onBillingSupported = [this] { OnBillingSupported(); };
        billing_->onBillingNotSupported = [this](const std::string& e) { OnBillingNotSupported(e); };
        billing_->onQueryInventorySucceeded = [this](const platform::Inventory& i) { OnQueryInventorySucceeded(i); };
        billing_->onQueryInventoryFailed = [this](const std::string& e) { OnQueryInventoryFailed(e); };
        billing_->onPurchaseSucceeded = [this](const platform::Purchase& p) { OnPurchaseSucceeded(p); };
        billing_->onPurchaseFailed = [this](int code, const std::string& e) { OnPurchaseFailed(code, e); };
        billing_->onConsumeSucceeded = [this](const platform::Purchase& p) { OnConsumeSucceeded(p); };
        billing_->onConsumeFailed = [this](const std::string& e) { OnConsumeFailed(e); };
    }
    if (auto* dispatcher = Dispatcher::Inst) {
        // Runs on each such reply, so purchases still waiting are sent again after a new login as
        // well as after the first.
        dispatcher->subscribe(transport::en::GL, *this, [this](const Reply&) {
            loggedIn_ = true;
            sendWaiting();
        });
        // Only refusals are handled here. A credited purchase arrives through OnPurchaseCredited,
        // which is public and called from outside this class.
        dispatcher->subscribe(
            transport::en::HP, *this, [this](const Reply& r) { onPurchaseRefused(r); }, Dispatcher::Replies::Refused);
    }
}

void InAppPurchase::onDestroy() {
    if (billing_) {
        billing_->onBillingSupported = nullptr;
        billing_->onBillingNotSupported = nullptr;
        billing_->onQueryInventorySucceeded = nullptr;
        billing_->onQueryInventoryFailed = nullptr;
        billing_->onPurchaseSucceeded = nullptr;
        billing_->onPurchaseFailed = nullptr;
        billing_->onConsumeSucceeded = nullptr;
        billing_->onConsumeFailed = nullptr;
    }
    // Inst is cleared only while it still points here, so a newer instance that has replaced this
    // one keeps its place.
    if (Inst == this) Inst = nullptr;
}

void InAppPurchase::onStart() {
    if (!billing_) return;
    // Both platforms use the SKU's own name. The mapping is done before init().
    for (const auto& sku : talverncorvassetSkuDetails) {
        billing_->mapSku(sku, platform::Billing::kGooglePlay, sku);
        billing_->mapSku(sku, platform::Billing::kAppStore, sku);
    }
    platform::BillingOptions options;
    options.verifyEverything = true;
    options.storeSearch = {"installer", "bestFit"};
    options.storeKeys[platform::Billing::kGooglePlay] = publisherKey_;
    billing_->init(options);
}

void InAppPurchase::OnBillingSupported() {
    engine::Log::info("billing supported");
    billing_->queryInventory(talverncorvassetSkuDetails);
}

void InAppPurchase::OnBillingNotSupported(const std::string& error) {
    engine::Log::warning("billing not supported: ", error);
}

void InAppPurchase::OnQueryInventorySucceeded(const platform::Inventory& inventory) {
    // Owned purchases were paid for but never confirmed by the server (a crash, a lost answer):
    // they go to the server again, with the pack found from the SKU by the server.
    for (const auto& p : inventory.purchases)
        if (IsKnownSku(p.sku) && !find(p.orderId)) track(p, "");
    // Before login this does nothing; the login reply then sends the entries just added.
    sendWaiting();
}

void InAppPurchase::OnQueryInventoryFailed(const std::string& error) {
    engine::Log::warning("inventory query failed: ", error);
}

void InAppPurchase::BuyPressed(std::shared_ptr<StoreDetails> detail) {
    if (GS::Inst && !GS::Inst->internetAvail()) {
        GS::ShowToastMsg("Please check your internet connection!", 2);
        return;
    }
    // The overlay goes up before the purchase starts, so every early return in PurchasePack has to
    // take it down again.
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(20);
    if (Inst) Inst->PurchasePack(std::move(detail));
    else hideOverlay();
}

void InAppPurchase::PurchasePack(std::shared_ptr<StoreDetails> _detail) {
    // Checked first, so a second press cannot replace _tmpDetail while the first purchase still
    // needs it.
    if (_processingPayment) {
        hideOverlay();
        GS::ShowToastMsg("Another purchase is still in progress.", 2);
        return;
    }
    if (!_detail || !IsKnownSku(_detail->sku_Name) || !billing_) {
        // Nothing could be bought, so nothing is marked as under way.
        hideOverlay();
        GS::ShowToastMsg("This pack cannot be bought right now.", 2);
        return;
    }
    _tmpDetail = std::move(_detail);
    _processingPayment = true;
    // The new order has no id until the platform reports success. Clearing the old one keeps a
    // late answer that names an earlier order from ending this purchase.
    currentOrder_.clear();
    billing_->purchaseProduct(_tmpDetail->sku_Name, "");
}

void InAppPurchase::OnPurchaseSucceeded(const platform::Purchase& purchase) {
    hideOverlay();
    if (purchase.sku.empty() || !IsKnownSku(purchase.sku)) {
        // Kept owned on the platform; nothing here can tell the server what it was.
        engine::Log::warning("a purchase of an unknown product \"", purchase.sku, "\" is left owned");
        _processingPayment = false;
        return;
    }
    // The reported purchase may not be the pack just pressed. The pack id is attached only when
    // the SKUs match; otherwise it stays empty.
    const bool forThisPack = _tmpDetail && _tmpDetail->sku_Name == purchase.sku;
    currentOrder_ = purchase.orderId;
    if (!find(purchase.orderId)) track(purchase, forThisPack ? _tmpDetail->_id : "");
    if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    // Without a login or a connection the purchase stays tracked and goes out with the next
    // sendWaiting. _processingPayment remains set until the server credits or refuses the order.
    if (auto* a = find(purchase.orderId); a && canSend()) PurchaseVerify(a->purchase);
}

void InAppPurchase::OnPurchaseFailed(int errorCode, const std::string& error) {
    hideOverlay();
    engine::Log::info("purchase failed (", errorCode, "): ", error);
    GS::ShowToastMsg("Your purchase failed.", 2);
    _processingPayment = false;
}

// The purchase should be tracked before this call, since the pack id is looked up by order id and
// goes out empty when no entry is found.
void InAppPurchase::PurchaseVerify(const platform::Purchase& purchase) {
    if (!GS::Inst) return;
    const Awaiting* a = find(purchase.orderId);
    // The last argument turns exceptions off: text that does not parse gives a discarded value
    // instead of a throw.
    nlohmann::json record = nlohmann::json::parse(platform::purchaseToJson(purchase), nullptr, false);
    GS::Inst->SocketHandler_OnSocketEmit(transport::en::HP, {{"StoreType", StoreTypeOf(purchase.sku)},
                                                             {"det", GS::Inst->deployment._deviceType},
                                                             {"PlanId", a ? a->planId : std::string()},
                                                             {"Purchase", record}});
}

bool InAppPurchase::OnPurchaseCredited(const nlohmann::json& data) {
    std::string orderId = STRING_ParseAndGetValue(data, "orderId", "");
    if (orderId.empty()) {
        // A server that does not name the order: it answered the one purchase that waits, if only one does.
        if (awaitingCount() == 1)
            for (const auto& w : awaiting_)
                if (!w.credited) orderId = w.purchase.orderId;
    }
    Awaiting* a = find(orderId);
    // Done before the early return, so a repeated answer for the current order also frees the
    // player to buy again.
    if (orderId == currentOrder_) _processingPayment = false;
    if (!a || a->credited) return false;
    // Marked before the consume, so the purchase is not sent again while that is under way and a
    // second answer for it returns false.
    a->credited = true;
    if (billing_) billing_->consumeProduct(a->purchase);
    return true;
}

void InAppPurchase::OnConsumeSucceeded(const platform::Purchase& purchase) {
    // The entry is dropped only here; until then it stays marked as credited and blocks
    // duplicates.
    awaiting_.erase(std::remove_if(awaiting_.begin(), awaiting_.end(),
                                   [&](const Awaiting& a) { return a.purchase.orderId == purchase.orderId; }),
                    awaiting_.end());
}

void InAppPurchase::OnConsumeFailed(const std::string& error) {
    // Still owned on the platform: the next start finds it and the server, which has it
    // credited already, answers without crediting it again.
    engine::Log::warning("consume failed: ", error);
}

// Refused purchases still count, since the server has not credited them.
size_t InAppPurchase::awaitingCount() const {
    return static_cast<size_t>(
        std::count_if(awaiting_.begin(), awaiting_.end(), [](const Awaiting& a) { return !a.credited; }));
}

void InAppPurchase::onPurchaseRefused(const Reply& reply) {
    const std::string orderId = STRING_ParseAndGetValue(reply.data, "orderId", "");
    // The mark keeps sendWaiting from repeating a refused record. It lives in memory only, so a
    // restart begins without it.
    if (Awaiting* a = find(orderId)) a->refused = true;
    if (orderId.empty() || orderId == currentOrder_) _processingPayment = false;
}

void InAppPurchase::track(const platform::Purchase& purchase, const std::string& planId) {
    awaiting_.push_back({purchase, planId, false, false});
}

// A socketConnected hook that is not set counts as connected; login and the link state are still
// required.
bool InAppPurchase::canSend() const {
    return loggedIn_ && GS::Inst && !GS::Inst->linkLost() &&
           (!GS::Inst->wiring.socketConnected || GS::Inst->wiring.socketConnected());
}

void InAppPurchase::sendWaiting() {
    if (!canSend()) return;
    for (const auto& a : awaiting_)
        if (!a.refused && !a.credited) PurchaseVerify(a.purchase);
}

// The pointer leads into the awaiting_ vector, so it must not be kept across a track() or an
// erase, either of which can move or remove entries.
InAppPurchase::Awaiting* InAppPurchase::find(const std::string& orderId) {
    if (orderId.empty()) return nullptr;
    auto it = std::find_if(awaiting_.begin(), awaiting_.end(),
                           [&](const Awaiting& a) { return a.purchase.orderId == orderId; });
    return it == awaiting_.end() ? nullptr : &*it;
}
