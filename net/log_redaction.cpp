/*
 * Copies a message and walks the copy recursively through objects and arrays, masking the values
 * of secret keys.
 */
#include "net/log_redaction.h"

#include <array>
#include <string_view>

namespace net {

namespace {

constexpr std::array<std::string_view, 4> kSecretKeys{"token", "receipt", "originalJson", "signature"};

bool isSecret(std::string_view key) {
    for (auto secret : kSecretKeys)
        if (key == secret) return true;
    return false;
}

void redact(nlohmann::json& value) {
    if (value.is_object()) {
        for (auto& [key, child] : value.items()) {
            // The whole value is replaced, even an object or array, so nothing nested beneath a
            // secret key remains.
            if (isSecret(key)) child = "<hidden>";
            else redact(child);
        }
    } else if (value.is_array()) {
        for (auto& child : value) redact(child);
    }
}

}  // namespace

nlohmann::json redactedForLog(const nlohmann::json& message) {
    // The caller's message must stay intact, because SendData sends the same object it has just
    // logged.
    nlohmann::json copy = message;
    redact(copy);
    return copy;
}

}  // namespace net
