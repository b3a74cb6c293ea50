#pragma once
// Where the node bus lives: redis://HOST:PORT[/DB], as the operator writes it after --bus.
#include <cstdint>
#include <string>

namespace server::bus {

struct BusAddress {
    std::string host;
    uint16_t port = 6379;
    int db = 0;

    std::string text() const;  // the address as it is logged (it holds no secret)
};

struct BusAddressResult {
    BusAddress address;
    std::string error;  // empty when the text is a valid address
    bool ok() const { return error.empty(); }
};

// The port may be left out (6379); the database number is 0 to 15 (Redis's default count).
// Passwords and TLS (user:pass@, rediss://) are refused for now rather than half understood.
BusAddressResult parseBusAddress(const std::string& text);

}  // namespace server::bus
