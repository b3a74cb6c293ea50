/*
 * Parses WebSocket URLs into the parts needed to connect, checks the Host header built from them,
 * and lists the URLs that must be refused.
 */
#include "protocol/socket_url.h"

#include <gtest/gtest.h>

namespace transport {
namespace {

struct UrlCase {
    std::string url;
    SocketUrl parsed;
    std::string hostHeader;
};

class SocketUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SocketUrls, Parse) {
    auto u = parseSocketUrl(GetParam().url);
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(u.value(), GetParam().parsed);
    EXPECT_EQ(u->hostHeader(), GetParam().hostHeader);
}

// The default port, 443 for wss and 80 for ws, is filled in when absent and left out of the Host
// header even when written. A query without a path gains a "/", and a fragment is dropped. IPv6
// brackets are removed from the host but return in the header.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketUrls,
    ::testing::Values(UrlCase{"ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket",
                              {false, "127.0.0.1", "3000", "/socket.io/?EIO=4&transport=websocket"},
                              "127.0.0.1:3000"},
                      UrlCase{"wss://game.example.org/socket.io/?EIO=4",
                              {true, "game.example.org", "443", "/socket.io/?EIO=4"},
                              "game.example.org"},
                      UrlCase{"WSS://h:443", {true, "h", "443", "/"}, "h"},
                      UrlCase{"ws://h:80?x=1", {false, "h", "80", "/?x=1"}, "h"},
                      UrlCase{"ws://h:8443/a#frag", {false, "h", "8443", "/a"}, "h:8443"},
                      UrlCase{"ws://[::1]:3000/socket.io/", {false, "::1", "3000", "/socket.io/"}, "[::1]:3000"}));

// Ports must be whole numbers from 1 to 65535, which bars 0, 65536 and "12ab".
TEST(SocketUrl, RefusesWhatCannotBeDialled) {
    for (const char* bad :
         {"", "127.0.0.1:3000", "http://h/", "ftp://h", "ws://", "ws://:3000/", "ws://h:/", "ws://h:0/",
          "ws://h:65536/", "ws://h:12ab/", "ws://[::1/", "ws://[::1]x/", "ws://user@h/", "ws://h h/", "ws://h/\n"})
        EXPECT_FALSE(parseSocketUrl(bad)) << bad;
}

}  // namespace
}  // namespace transport
