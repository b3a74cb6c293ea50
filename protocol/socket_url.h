#pragma once
// Splits a ws:// or wss:// address into what the WebSocket connect needs.
#include <string>

#include "protocol/result.h"

namespace transport {

struct SocketUrl {
    bool tls = false;
    std::string host;    // without brackets, as the resolver wants it
    std::string port;    // "80" / "443" when the address names none
    std::string target;  // path and query, at least "/"

    // The Host header: brackets for IPv6, the port only when it is not the scheme's default.
    std::string hostHeader() const;
    bool operator==(const SocketUrl&) const = default;
};

// Fails on another scheme, an empty host, a bad port, or characters that have no place in a URL.
Result<SocketUrl> parseSocketUrl(const std::string& url);

}  // namespace transport
