#pragma once
// The configuration document served at GET /config: where the socket is and the "config" values,
// as the Base64 AES text of its JSON (always encrypted, whatever "isEncrypt" says).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/settings.h"

namespace server {

// The plain JSON, for logs and tests.
nlohmann::json configDocumentJson(const ServerSettings& settings, uint16_t boundPort);
// The body served; empty only if the key or vector is unusable (checked at start).
std::string configDocument(const ServerSettings& settings, uint16_t boundPort);

}  // namespace server
