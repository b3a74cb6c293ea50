// The decrypted configuration document as the client uses it: the configuration read from it,
// the socket address built from its host, port and protocol (which the socket must be able to
// parse), the version gate and the maintenance window. The same bytes also go to the date reader
// on their own, since the dates are free text inside the document.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/json_depth.h"
#include "net/socket_address.h"
#include "protocol/json_input.h"
#include "protocol/socket_url.h"
#include "state/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    if (auto date = Config::parseDateTime(text)) FUZZ_CHECK(*date >= Config::minDateTime());

    const auto parsed = transport::parseJsonInput(text);
    if (!parsed) return 0;
    const nlohmann::json& document = parsed.value();
    FUZZ_CHECK(fuzz::depthOf(document) <= transport::kMaxJsonDepth);
    std::string error;
    auto config = Config::fromDocument(document, error);
    FUZZ_CHECK(config.has_value() == error.empty());
    if (!config) return 0;

    const std::string address = net::socketAddress(*config);
    if (!address.empty()) {
        auto url = transport::parseSocketUrl(address);
        FUZZ_CHECK(url.ok());
        FUZZ_CHECK(std::stoi(url->port) == std::stoi(config->port));
        FUZZ_CHECK(url->tls == (config->proto != "http"));
        const std::string& host = config->host;
        FUZZ_CHECK(url->host == (host.front() == '[' ? host.substr(1, host.size() - 2) : host));
    }
    for (const char* version : {"0.1.0", "1", "2.5", "", "x"}) (void)net::versionAllowed(version, config->AV);

    const auto now = std::chrono::system_clock::now();
    FUZZ_CHECK(!std::isnan(config->secondsUntilMaintenance(now)));
    return 0;
}
