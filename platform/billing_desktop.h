#pragma once
// The desktop's billing service: a local store on this machine. A purchase asks the player
// through an in-game payment sheet (pack, price, Pay / Cancel); a paid purchase becomes a record
// signed with the local store's RSA key, exactly as a real store signs its receipts, so the game
// server verifies it the same way. Owned purchases stay in a file until they are consumed, so a
// purchase survives a crash or a lost connection.
//
// The folder (the client's preference folder's "local-store") holds store_key.pem (the private key, created at the
// first start, readable by the owner only), public_key.txt (its public half as Base64 SubjectPublicKeyInfo, what the
// game server's settings name) and owned_purchases.json.
#include "platform/billing.h"

#include <filesystem>
#include <memory>
#include <set>

namespace platform {

class DesktopBilling : public Billing {
public:
    using PromptDone = std::function<void(bool paid)>;
    // Shows the payment sheet for a SKU; done(true) when the player paid, done(false) otherwise.
    using Prompt = std::function<void(const std::string& sku, PromptDone done)>;

    DesktopBilling(std::filesystem::path folder, std::string packageName);
    ~DesktopBilling() override;

    void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    void mapSku(const std::string& sku, const std::string& storeName, const std::string& storeSku) override;
    void init(const BillingOptions& options) override;
    void queryInventory(const std::vector<std::string>& skus) override;
    void purchaseProduct(const std::string& sku, const std::string& developerPayload) override;
    void consumeProduct(const Purchase& purchase) override;

    // The local store's public key (empty until init succeeded).
    const std::string& publicKey() const { return publicKey_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Key;
    bool loadOrCreateKey(std::string& error);
    Purchase makeRecord(const std::string& sku, const std::string& payload, std::string& error) const;
    void loadOwned();
    bool saveOwned() const;

    std::filesystem::path folder_;
    std::string packageName_;
    Prompt prompt_;
    std::set<std::string> skus_;  // products mapped for this store
    std::unique_ptr<Key> key_;
    std::string publicKey_;
    std::vector<Purchase> owned_;
    bool ready_ = false;
    bool asking_ = false;
};

}  // namespace platform
