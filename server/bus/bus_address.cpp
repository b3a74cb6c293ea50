/*
 * Turns the operator's bus address into host, port and database number, and writes such an address
 * back as text. The parser cuts the text down step by step, from scheme to path to host and port,
 * and returns at the first fault with its error set. The address is meaningful only when the
 * result is ok().
 */
#include "server/bus/bus_address.h"

#include <optional>

namespace server::bus {

namespace {

constexpr const char* kScheme = "redis://";
constexpr int kDatabases = 16;

// Must pass before std::stoi is called: at most five digits means at most 99999, which cannot
// overflow, and signs, spaces and empty text are refused.
bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string BusAddress::text() const {
    const bool bracketed = host.find(':') != std::string::npos;
    std::string out = kScheme;
    out += bracketed ? std::string("[").append(host).append("]") : host;
    out += ':';
    out += std::to_string(port);
    out += '/';
    out += std::to_string(db);
    return out;
}

BusAddressResult parseBusAddress(const std::string& text) {
    BusAddressResult result;
    const std::string scheme = kScheme;
    if (text.compare(0, scheme.size(), scheme) != 0) {
        result.error = "the bus address must start with redis:// (redis://HOST:PORT/DB)";
        return result;
    }
    std::string rest = text.substr(scheme.size());
    std::string path;
    // A bare slash at the end leaves the path empty, so the database stays 0.
    if (size_t slash = rest.find('/'); slash != std::string::npos) {
        path = rest.substr(slash + 1);
        rest.resize(slash);
    }
    if (rest.find('@') != std::string::npos) {
        result.error = "the bus address must not hold a user or password";
        return result;
    }
    std::string host = rest;
    // Keeps "HOST" apart from "HOST:": the first gets the default port, the second is refused.
    std::optional<std::string> port;  // after a ':', even an empty one
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            result.error = "the bus address has an unclosed [";
            return result;
        }
        host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                result.error = "the bus address has text after its ]";
                return result;
            }
            port = after.substr(1);
        }
    } else if (size_t colon = rest.find(':'); colon != std::string::npos) {
        // Splits at the first colon, so an IPv6 address without brackets is refused: ::1 leaves an
        // empty host, and fe80::1 a port of ":1".
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) {
        result.error = "the bus address names no host";
        return result;
    }
    result.address.host = host;
    if (port) {
        if (!allDigits(*port) || std::stoi(*port) < 1 || std::stoi(*port) > 65535) {
            result.error = "the bus address's port must be a number from 1 to 65535";
            return result;
        }
        result.address.port = static_cast<uint16_t>(std::stoi(*port));
    }
    if (!path.empty()) {
        if (!allDigits(path) || std::stoi(path) >= kDatabases) {
            result.error = "the bus address's database must be a number from 0 to 15";
            return result;
        }
        result.address.db = std::stoi(path);
    }
    return result;
}

}  // namespace server::bus
