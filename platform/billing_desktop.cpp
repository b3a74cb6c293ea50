/*
 * Plays the store on the desktop: it signs purchase records with an RSA key of its own and keeps
 * the owned ones in a JSON file beside that key. init must succeed first, since it loads the key
 * and the owned list that the other calls work on. A purchase goes from the payment sheet through
 * makeRecord into the owned list and onto disk, and only then to the success listener. Consuming
 * takes a record out the same way, and both undo the change in memory when the file cannot be
 * written.
 */
#include "platform/billing_desktop.h"

#include "platform/atomic_file.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr int kKeyBits = 2048;

std::string base64(const unsigned char* bytes, size_t size) {
    // Every 3 bytes, or a remainder of 1 or 2, become 4 characters: the 256-byte signature of a
    // 2048-bit key gives 4 * (258 / 3) = 344. EVP_EncodeBlock also writes a NUL after them, which
    // lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Two digits per byte, high half first, so 8 bytes give 16 characters; empty when the generator
// fails.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return {};
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A missing file and an empty one both come back as an empty string, so callers that must tell
// them apart check for existence first.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so a Key whose loading failed can be destroyed
// as well.
struct DesktopBilling::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

DesktopBilling::DesktopBilling(std::filesystem::path folder, std::string packageName)
    : folder_(std::move(folder)), packageName_(std::move(packageName)) {}

DesktopBilling::~DesktopBilling() = default;

// Only the store's SKU is kept, and purchaseProduct looks up that one: mapping "coins" to
// "coins_100" for Google Play puts "coins_100" on sale and leaves "coins" unknown. An empty store
// SKU means the same name in both, and mappings for other stores are ignored.
void DesktopBilling::mapSku(const std::string& sku, const std::string& storeName, const std::string& storeSku) {
    // The local store stands in for the phone's store: it sells what is mapped for Google Play.
    if (storeName == kGooglePlay || storeName == kLocalStore) skus_.insert(storeSku.empty() ? sku : storeSku);
}

bool DesktopBilling::loadOrCreateKey(std::string& error) {
    const auto keyFile = folder_ / "store_key.pem";
    key_ = std::make_unique<Key>();
    // A key file that exists but cannot be read is an error and is not replaced: a new pair would
    // change the public key, and signatures made earlier would no longer match it.
    if (std::filesystem::exists(keyFile)) {
        const std::string pem = readFile(keyFile);
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        key_->pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        if (!key_->pkey) {
            error = "the local store's key " + keyFile.string() + " cannot be read";
            return false;
        }
    } else {
        key_->pkey = EVP_RSA_gen(kKeyBits);
        if (!key_->pkey) {
            error = "no key could be made for the local store";
            return false;
        }
        BIO* bio = BIO_new(BIO_s_mem());
        if (!bio || PEM_write_bio_PrivateKey(bio, key_->pkey, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            BIO_free(bio);
            error = "the local store's key cannot be written";
            return false;
        }
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data pointer belongs to the BIO, so the file is written before the BIO is freed.
        const bool written = writeFileAtomically(keyFile, std::string_view(data, static_cast<size_t>(size)));
        BIO_free(bio);
        if (!written) {
            error = "the local store's key cannot be written to " + keyFile.string();
            return false;
        }
    }
    // Starting from null makes i2d_PUBKEY allocate the buffer, which is why it goes back through
    // OPENSSL_free.
    unsigned char* der = nullptr;
    const int derSize = i2d_PUBKEY(key_->pkey, &der);
    if (derSize <= 0) {
        error = "the local store's public key cannot be encoded";
        return false;
    }
    publicKey_ = base64(der, static_cast<size_t>(derSize));
    OPENSSL_free(der);
    const auto publicFile = folder_ / "public_key.txt";
    // Rewritten only when the text differs; a missing file reads as empty and so counts as
    // different.
    if (readFile(publicFile) != publicKey_ + "\n" && !writeFileAtomically(publicFile, publicKey_ + "\n")) {
        error = "the local store's public key cannot be written to " + publicFile.string();
        return false;
    }
    return true;
}

void DesktopBilling::init(const BillingOptions& options) {
    std::string error;
    ready_ = loadOrCreateKey(error);
    if (ready_) {
        auto expected = options.storeKeys.find(kLocalStore);
        // The comparison is skipped when verification is off or when the game names no key, or an
        // empty one, for the local store.
        if (options.verifyEverything && expected != options.storeKeys.end() && !expected->second.empty() &&
            expected->second != publicKey_) {
            ready_ = false;
            error = "the local store's key is not the one the game expects";
        }
    }
    if (!ready_) {
        if (onBillingNotSupported) onBillingNotSupported(error);
        return;
    }
    // Loaded before the listener is told, so it can query the inventory straight away.
    loadOwned();
    if (onBillingSupported) onBillingSupported();
}

void DesktopBilling::queryInventory(const std::vector<std::string>& skus) {
    if (!ready_) {
        if (onQueryInventoryFailed) onQueryInventoryFailed("billing is not set up");
        return;
    }
    Inventory inventory;
    // Only the SKUs asked for are reported: an empty list gives an empty inventory, and two owned
    // purchases of one SKU both appear.
    for (const auto& p : owned_)
        if (std::find(skus.begin(), skus.end(), p.sku) != skus.end()) inventory.purchases.push_back(p);
    if (onQueryInventorySucceeded) onQueryInventorySucceeded(inventory);
}

// Tells failure through error alone; the record returned with it is incomplete, so the caller must
// check error before using it.
Purchase DesktopBilling::makeRecord(const std::string& sku, const std::string& payload, std::string& error) const {
    Purchase p;
    const std::string id = randomHex(8);
    // The 16 hex digits are cut into fours, so 0123456789abcdef becomes LOCAL.0123-4567-89ab-cdef.
    p.orderId = "LOCAL." + id.substr(0, 4) + "-" + id.substr(4, 4) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4);
    p.packageName = packageName_;
    p.sku = sku;
    p.purchaseTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    p.developerPayload = payload;
    p.token = randomHex(24);
    p.appstoreName = kLocalStore;
    if (id.size() != 16 || p.token.empty()) {
        error = "no random numbers";
        return p;
    }
    // The signature covers exactly these bytes, so the text is dumped once and stored as it is;
    // dumping it again with other spacing or key order would break the match. The SKU is called
    // productId here.
    p.originalJson = nlohmann::json{{"orderId", p.orderId},
                                    {"packageName", p.packageName},
                                    {"productId", p.sku},
                                    {"purchaseTime", p.purchaseTime},
                                    {"purchaseState", p.purchaseState},
                                    {"developerPayload", p.developerPayload},
                                    {"purchaseToken", p.token}}
                         .dump();
    p.receipt = p.originalJson;

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t size = 0;
    std::vector<unsigned char> sig;
    // The first EVP_DigestSign has no output buffer and only reports the largest size the
    // signature can have; the second one signs and sets size to the length really written.
    bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_->pkey) == 1 &&
              EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(p.originalJson.data()),
                             p.originalJson.size()) == 1;
    if (ok) {
        sig.resize(size);
        ok = EVP_DigestSign(ctx, sig.data(), &size, reinterpret_cast<const unsigned char*>(p.originalJson.data()),
                            p.originalJson.size()) == 1;
    }
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        error = "the purchase could not be signed";
        return p;
    }
    p.signature = base64(sig.data(), size);
    return p;
}

void DesktopBilling::purchaseProduct(const std::string& sku, const std::string& developerPayload) {
    auto fail = [this](int code, const std::string& why) {
        if (onPurchaseFailed) onPurchaseFailed(code, why);
    };
    if (!ready_) return fail(kBillingUnavailable, "billing is not set up");
    if (!skus_.count(sku)) return fail(kBillingItemUnknown, "the store does not sell " + sku);
    if (asking_) return fail(kBillingFailed, "another payment is open");
    if (!prompt_) return fail(kBillingUnavailable, "no payment sheet is available");
    // Set before the prompt is called, because the sheet may answer before that call returns. It
    // is cleared first thing in the answer, so a listener can start the next purchase.
    asking_ = true;
    prompt_(sku, [this, sku, developerPayload, fail](bool paid) {
        asking_ = false;
        if (!paid) return fail(kBillingCancelled, "cancelled by the user");
        std::string error;
        Purchase p = makeRecord(sku, developerPayload, error);
        if (!error.empty()) return fail(kBillingFailed, error);
        owned_.push_back(p);
        // An owned purchase that is not on disk could be lost with the money paid: refuse it.
        if (!saveOwned()) {
            // The new record is still the last one, so this takes back just that purchase and
            // memory agrees with the file again.
            owned_.pop_back();
            return fail(kBillingFailed, "the purchase could not be stored");
        }
        if (onPurchaseSucceeded) onPurchaseSucceeded(p);
    });
}

void DesktopBilling::consumeProduct(const Purchase& purchase) {
    // The order id and the token must both match; the other fields of the caller's copy are not
    // looked at.
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const Purchase& p) {
        return p.orderId == purchase.orderId && p.token == purchase.token;
    });
    if (it == owned_.end()) {
        if (onConsumeFailed) onConsumeFailed("the purchase " + purchase.orderId + " is not owned");
        return;
    }
    // Copied because erase destroys the element, while the rollback and the listener still need
    // it. After a rollback the purchase stands at the end of the list.
    const Purchase consumed = *it;
    owned_.erase(it);
    if (!saveOwned()) {
        owned_.push_back(consumed);
        if (onConsumeFailed) onConsumeFailed("the owned purchases could not be stored");
        return;
    }
    if (onConsumeSucceeded) onConsumeSucceeded(consumed);
}

void DesktopBilling::loadOwned() {
    owned_.clear();
    // With exceptions off, a missing or malformed file gives a discarded value, which is not an
    // array, and the owned list stays empty.
    auto doc = nlohmann::json::parse(readFile(folder_ / "owned_purchases.json"), nullptr, false);
    if (!doc.is_array()) return;
    for (const auto& entry : doc)
        if (auto p = purchaseFromJson(entry.dump())) owned_.push_back(*p);
}

bool DesktopBilling::saveOwned() const {
    nlohmann::json doc = nlohmann::json::array();
    // Parsed back from its text so that each purchase is stored as a JSON object, not as a quoted
    // string; loadOwned dumps each entry to text again for purchaseFromJson.
    for (const auto& p : owned_) doc.push_back(nlohmann::json::parse(purchaseToJson(p)));
    return writeFileAtomically(folder_ / "owned_purchases.json", doc.dump(2) + "\n");
}

}  // namespace platform
