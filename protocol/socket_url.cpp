/*
 * Cuts a WebSocket address into scheme, host, port and target, and builds the Host header from
 * those parts. Parsing works on views into the caller's string and copies only what the result
 * keeps. The scheme has to be read first, because the default port depends on it.
 */
#include "protocol/socket_url.h"

#include <charconv>

namespace transport {

std::string SocketUrl::hostHeader() const {
    std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // Compared as text, which works for parsed addresses because the parser rewrites the port from
    // its number: "0443" is stored as "443".
    if (port != (tls ? "443" : "80")) h += ":" + port;
    return h;
}

Result<SocketUrl> parseSocketUrl(const std::string& url) {
    using R = Result<SocketUrl>;
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return R::failure("socket address: control, space or non-ASCII character");
    SocketUrl u;
    std::string_view rest = url;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return out;
    };
    const auto schemeEnd = rest.find("://");
    if (schemeEnd == std::string_view::npos) return R::failure("socket address: no scheme in \"" + url + "\"");
    const std::string scheme = lower(rest.substr(0, schemeEnd));
    if (scheme == "wss") u.tls = true;
    else if (scheme != "ws") return R::failure("socket address: scheme \"" + scheme + "\" is not ws or wss");
    rest.remove_prefix(schemeEnd + 3);

    // The host part ends at the first of these three, so an '@' or ':' further on, in a path or
    // query, is not taken for user info or a port.
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return R::failure("socket address: user info is not supported");

    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return R::failure("socket address: unclosed '[' in host");
        u.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return R::failure("socket address: junk after the IPv6 host");
            portText = after.substr(1);
            if (portText.empty()) return R::failure("socket address: empty port");
        }
    } else {
        // An IPv6 host needs its brackets. Without them the first colon splits it: "::1" leaves an
        // empty host, and "fe80::1" leaves the port text ":1", so both fail below.
        const auto colon = authority.find(':');
        u.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return R::failure("socket address: empty port");
        }
    }
    if (u.host.empty()) return R::failure("socket address: no host");
    if (!portText.empty()) {
        unsigned port = 0;
        auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // from_chars stops quietly at the first character that is not a digit, so the end pointer
        // must be compared as well; otherwise "80x" would pass as 80.
        if (ec != std::errc() || ptr != portText.data() + portText.size() || port == 0 || port > 65535)
            return R::failure("socket address: bad port \"" + std::string(portText) + "\"");
        u.port = std::to_string(port);
    } else {
        u.port = u.tls ? "443" : "80";
    }

    // The fragment never goes on the wire.
    if (auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
    // A request target must start with a slash: an empty one becomes "/", and "?a=1" becomes
    // "/?a=1".
    u.target = target.empty() ? "/" : target.front() == '?' ? "/" + std::string(target) : std::string(target);
    return u;
}

}  // namespace transport
