#pragma once
// Checks a store's signature over a purchase record, as a real store's receipt is checked: RSA
// (PKCS#1 v1.5) with SHA-256 over the exact text of the record, with the store's public key.
#include <string>
#include <string_view>

#include "server/economy/economy_settings.h"

namespace server::economy {

// True when `signatureBase64` is the store's signature over `signedText` under `publicKey`
// (Base64 SubjectPublicKeyInfo). A key or signature that does not decode gives false and says why.
bool verifyStoreSignature(std::string_view publicKey, std::string_view signedText, std::string_view signatureBase64,
                          std::string& error);

// The store key the settings name: the key itself, or the text of its file (the local store's
// public_key.txt in the user's config folder unless a file is named). Empty, with the reason in
// `error`, when there is none yet.
std::string storePublicKey(const EconomySettings& settings, std::string& error);

}  // namespace server::economy
