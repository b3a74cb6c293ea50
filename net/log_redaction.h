#pragma once
// Traffic logging that keeps purchase secrets out of the log: the purchase token, the signed
// receipt and the signature of a store purchase are replaced before a message is printed.
#include <nlohmann/json.hpp>

namespace net {

// A copy of `message` in which every "token", "receipt", "originalJson" and "signature" value,
// at any depth, reads "<hidden>".
nlohmann::json redactedForLog(const nlohmann::json& message);

}  // namespace net
