/*
 * Stateless checks and conversions for the connection code. The address is assembled only from a
 * host and port that passed their checks, the version gate compares the number at the start of a
 * text, and the heartbeat count is stepped from the caller's value. Failure comes back as a value:
 * an empty string, no number, or false.
 */
#include "net/socket_address.h"

#include <cctype>
#include <charconv>

#include "state/config.h"

namespace net {

namespace {

// Names, IPv4 and bracketed IPv6 literals; anything else would change the URL's meaning. A colon
// outside the brackets would be read as the start of the port.
bool validHost(const std::string& host) {
    // "[::1]" takes this branch; "[]" is too short for it and is refused below, since '[' is not a
    // name character.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            const unsigned char ch = host[i];
            if (!(std::isxdigit(ch) || ch == ':' || ch == '.')) return false;
        }
        return true;
    }
    if (host.empty()) return false;
    // Taken as unsigned char because std::isalnum is undefined for negative values.
    for (unsigned char ch : host)
        if (!(std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_')) return false;
    return true;
}

bool validPort(const std::string& port) {
    // Five digits at most. "3000" passes, "0" and "65536" fail the range, and "80a" fails because
    // parsing stops before its end.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    return ec == std::errc{} && ptr == port.data() + port.size() && value >= 1 && value <= 65535;
}

}  // namespace

std::string socketAddress(const Config& config) {
    if (!validHost(config.host) || !validPort(config.port)) return {};
    const char* scheme = config.proto == "http" ? "ws://" : "wss://";
    return scheme + config.host + ":" + config.port + "/socket.io/?EIO=4&transport=websocket";
}

std::optional<float> versionNumber(std::string_view version) {
    size_t end = 0;
    while (end < version.size() && std::isdigit(static_cast<unsigned char>(version[end]))) ++end;
    if (end == 0) return std::nullopt;
    // The dot is taken only with a digit after it: "1.2.3" yields 1.2, while "2." yields 2.
    if (end + 1 < version.size() && version[end] == '.' && std::isdigit(static_cast<unsigned char>(version[end + 1]))) {
        ++end;
        while (end < version.size() && std::isdigit(static_cast<unsigned char>(version[end]))) ++end;
    }
    float value = 0;
    std::from_chars(version.data(), version.data() + end, value);
    return value;
}

bool versionAllowed(std::string_view appVersion, float AV) {
    auto version = versionNumber(appVersion);
    return version && *version >= AV;
}

int nextPingMissCount(int pingMissCounter, bool isPongReceived) {
    if (isPongReceived) return 0;
    ++pingMissCounter;
    // Misses in a row count 1, 2, 3, then 0.
    return pingMissCounter > 3 ? 0 : pingMissCounter;
}

}  // namespace net
