#include "server/config_document.h"

#include "protocol/cipher.h"

namespace server {

nlohmann::json configDocumentJson(const ServerSettings& settings, uint16_t boundPort) {
    nlohmann::json config = settings.config;
    // The client waits this long before offering the next video: the spacing the economy
    // enforces, whatever "config" says, so the button never offers a reward the server refuses.
    config["videoRewardSpacingSeconds"] = settings.economy.videoRewardSpacingSeconds;
    return {{"host", settings.advertisedHost()},
            {"port", std::to_string(settings.publicPort != 0 ? settings.publicPort : boundPort)},
            {"proto", settings.advertisedProto()},
            {"config", std::move(config)}};
}

std::string configDocument(const ServerSettings& settings, uint16_t boundPort) {
    const std::string plain = configDocumentJson(settings, boundPort).dump();
    transport::Result<std::string> cipherText =
        transport::aesEncrypt(plain, settings.EncKeyString, settings.EncIvString);
    // A failed encryption yields an empty string.
    return cipherText ? cipherText.value() : std::string();
}

}  // namespace server
