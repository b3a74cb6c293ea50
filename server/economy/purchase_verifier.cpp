/*
 * Decides whether a purchase record was signed by the store, and finds the key to check it with.
 * storePublicKey supplies the Base64 text, from the settings or a file, and verifyStoreSignature
 * decodes it and lets OpenSSL do the check. Both report failure through the result and put the
 * reason in the error argument instead of throwing.
 */
#include "server/economy/purchase_verifier.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/cipher.h"

namespace server::economy {

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    return text.substr(begin);
}

// The desktop client's local store lives beside its preferences (the user's config folder).
std::filesystem::path localStoreKeyFile() {
    // An empty XDG_CONFIG_HOME counts as unset. With HOME=/home/user the path becomes
    // /home/user/.config/tonk-table/local-store/public_key.txt.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        (config && *config) ? std::filesystem::path(config) : std::filesystem::path(home ? home : ".") / ".config";
    return base / "tonk-table" / "local-store" / "public_key.txt";
}

}  // namespace

bool verifyStoreSignature(std::string_view publicKey, std::string_view signedText, std::string_view signatureBase64,
                          std::string& error) {
    auto der = transport::base64Decode(publicKey);
    if (!der) {
        error = "the store key is not Base64";
        return false;
    }
    auto signature = transport::base64Decode(signatureBase64);
    if (!signature || signature.value().empty()) {
        error = "the signature is not Base64";
        return false;
    }
    // d2i_PUBKEY moves the pointer it is given, so it gets a copy and der keeps its own start.
    const auto* p = reinterpret_cast<const unsigned char*>(der.value().data());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.value().size()));
    if (!key) {
        error = "the store key is not a public key";
        return false;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // OpenSSL reports a mismatch as 0 and some errors as negative values, so only 1 counts as a
    // match. With no padding set, an RSA key uses PKCS#1 v1.5.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.value().data()),
                                     signature.value().size(),
                                     reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size()) == 1;
    // Reached on success and failure alike; freeing a null context does nothing.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) error = "the signature does not match";
    return ok;
}

std::string storePublicKey(const EconomySettings& settings, std::string& error) {
    // A key in the settings wins, and no file is opened.
    if (!settings.storePublicKey.empty()) return settings.storePublicKey;
    const std::filesystem::path file =
        settings.storePublicKeyFile.empty() ? localStoreKeyFile() : std::filesystem::path(settings.storePublicKeyFile);
    std::ifstream in(file);
    if (!in) {
        error = "no store key in " + file.string();
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Text files usually end in a newline, which is not part of the key.
    std::string key = trimmed(text.str());
    if (key.empty()) error = "the store key file " + file.string() + " is empty";
    return key;
}

}  // namespace server::economy
