// The --bus address: what an operator may write, and a clear refusal of the rest.
#include <gtest/gtest.h>

#include "server/bus/bus_address.h"

namespace server::bus {
namespace {

TEST(BusAddressTest, ValidAddresses) {
    const struct {
        const char* text;
        const char* host;
        uint16_t port;
        int db;
    } cases[] = {
        {"redis://127.0.0.1:6380/2", "127.0.0.1", 6380, 2},
        {"redis://cache.internal", "cache.internal", 6379, 0},
        {"redis://cache.internal/", "cache.internal", 6379, 0},
        {"redis://[::1]:7000/15", "::1", 7000, 15},
    };
    for (const auto& c : cases) {
        const BusAddressResult r = parseBusAddress(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
        EXPECT_EQ(r.address.host, c.host) << c.text;
        EXPECT_EQ(r.address.port, c.port) << c.text;
        EXPECT_EQ(r.address.db, c.db) << c.text;
        // Compared with the parsed address's own text and not with c.text, since the input may
        // leave out the port or the database.
        EXPECT_EQ(parseBusAddress(r.address.text()).address.text(), r.address.text());
    }
}

// The error needs only to contain the fragment in `why`, so the wording around it may change.
// Ports 0 and 65536 lie just outside the valid range, and database 16 is one past the 15 accepted
// above.
TEST(BusAddressTest, RefusalsSayWhatIsWrong) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"127.0.0.1:6379", "redis://"},    {"rediss://host", "redis://"}, {"redis://", "no host"},
        {"redis://:6379", "no host"},      {"redis://h:", "port"},        {"redis://h:0", "port"},
        {"redis://h:65536", "port"},       {"redis://h:63x9", "port"},    {"redis://h/16", "database"},
        {"redis://h/x", "database"},       {"redis://u:p@h", "password"}, {"redis://[::1", "unclosed"},
        {"redis://[::1]x", "after its ]"},
    };
    for (const auto& c : cases) {
        const BusAddressResult r = parseBusAddress(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.text << ": " << r.error;
    }
}

}  // namespace
}  // namespace server::bus
