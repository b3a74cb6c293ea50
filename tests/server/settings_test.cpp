/*
 * Checks how JSON settings become ServerSettings, and what clients are then told about the server.
 * Text goes through parseSettings and paths through loadSettingsFile; both give a SettingsResult
 * with either usable settings or an error text. configDocumentJson then builds the clients'
 * document from those settings and a port. One test reads the default files shipped for server and
 * client, so it needs the source tree; the others bring their own documents or a path that does
 * not exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "server/config_document.h"
#include "server/settings.h"

namespace server {
namespace {

// The environment variable wins over the path compiled in, so the tests can run against a source
// tree elsewhere. A variable that is set but empty still counts as set.
std::string sourceDir() {
    const char* dir = std::getenv("TONK_SOURCE_DIR");
    return dir ? dir : TONK_SOURCE_DIR_FALLBACK;
}

TEST(ServerSettings, ShippedDefaultsMatchTheClientsLocalSetup) {
    SettingsResult loaded = loadSettingsFile(sourceDir() + "/server/settings.default.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.settings.host, "127.0.0.1");
    // The client's shipped addresses must reach the shipped port, and that port must lie below
    // Linux's ephemeral range, or an outgoing connection can hold it when the server starts.
    EXPECT_LT(loaded.settings.port, 32768);
    std::ifstream clientFile(sourceDir() + "/app/settings.default.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // line turns into a plain test failure.
    const auto client = nlohmann::json::parse(clientFile, nullptr, false);
    ASSERT_FALSE(client.is_discarded());
    const std::string where = "127.0.0.1:" + std::to_string(loaded.settings.port) + "/";
    for (const auto& url : client["chooseServer"])
        EXPECT_NE(url.get<std::string>().find(where), std::string::npos) << url;
    EXPECT_NE(client["_internetCheckUrl"].get<std::string>().find(where), std::string::npos);
    // These lengths belong to the shipped file; the next test shows that a key of 16 characters is
    // accepted too.
    EXPECT_EQ(loaded.settings.EncKeyString.size(), 32u);
    EXPECT_EQ(loaded.settings.EncIvString.size(), 16u);
    // A "config" without "AV" is refused, as a case further down shows.
    EXPECT_TRUE(loaded.settings.config.contains("AV"));
}

TEST(ServerSettings, ReadsEveryKeyAndKeepsDefaultsForTheRest) {
    SettingsResult r = parseSettings(R"({
        "EncKeyString": "0123456789abcdef", "EncIvString": "fedcba9876543210",
        "port": 0, "isEncrypt": true, "botWaitSeconds": 1.5, "newPlayerChips": 700,
        "publicHost": "game.example", "publicPort": 443, "tlsCert": "/etc/tonk/cert.pem", "tlsKey": "/etc/tonk/key.pem",
        "maxRequestsInFlight": 2, "maxWriteQueueBytes": 4096, "maxConnections": 50,
        "maxConnectionsPerAddress": 3, "logLinesPerSecond": 7,
        "config": {"AV": "1", "IV": "1", "STT": 12},
        "webRoot": "/srv/tonk/web",
        "bus": "redis://10.0.0.5:6380/1", "busPresenceSeconds": 20, "busRequestSeconds": 0.5,
        "tableLeaseSeconds": 9})");
    ASSERT_TRUE(r.ok()) << r.error;
    // Zero is a valid port here, unlike the zero counts that the refusal cases reject.
    EXPECT_EQ(r.settings.port, 0);
    EXPECT_TRUE(r.settings.isEncrypt);
    EXPECT_DOUBLE_EQ(r.settings.botWaitSeconds, 1.5);
    EXPECT_EQ(r.settings.newPlayerChips, 700);
    // "publicHost" wins over the host the server binds to, which keeps its default below.
    EXPECT_EQ(r.settings.advertisedHost(), "game.example");
    EXPECT_EQ(r.settings.tlsCert, "/etc/tonk/cert.pem");
    EXPECT_EQ(r.settings.tlsKey, "/etc/tonk/key.pem");
    // The document names no protocol: "https" follows from the certificate and key.
    EXPECT_EQ(r.settings.advertisedProto(), "https") << "a server speaking TLS sends clients to wss://";
    EXPECT_EQ(r.settings.publicPort, 443);
    // Values under "config" keep their JSON type: 12 stays a number while "AV" stays a string.
    EXPECT_EQ(r.settings.config["STT"], 12);
    // The document leaves out "host" and "pingIntervalMs", so these two checks pin the defaults.
    EXPECT_EQ(r.settings.host, "127.0.0.1");
    EXPECT_EQ(r.settings.pingIntervalMs, 25000);
    EXPECT_EQ(r.settings.maxRequestsInFlight, 2);
    EXPECT_EQ(r.settings.maxWriteQueueBytes, 4096u);
    EXPECT_EQ(r.settings.maxConnections, 50);
    EXPECT_EQ(r.settings.maxConnectionsPerAddress, 3);
    EXPECT_EQ(r.settings.logLinesPerSecond, 7);
    EXPECT_EQ(r.settings.webRoot, "/srv/tonk/web");
    EXPECT_EQ(r.settings.bus, "redis://10.0.0.5:6380/1");
    // A whole number is accepted where fractions are allowed, so 20 reads as 20.0.
    EXPECT_DOUBLE_EQ(r.settings.busPresenceSeconds, 20);
    EXPECT_DOUBLE_EQ(r.settings.busRequestSeconds, 0.5);
    EXPECT_DOUBLE_EQ(r.settings.tableLeaseSeconds, 9);
}

TEST(ServerSettings, RefusesBadDocumentsNamingTheKey) {
    // keys and config are fragments without outer braces, so a case can join them with one bad
    // entry; what is wrong is then that entry alone.
    const std::string keys = R"("EncKeyString": "0123456789abcdef", "EncIvString": "fedcba9876543210")";
    const std::string config = R"("config": {"AV": "1", "IV": "1"})";
    struct Case {
        std::string text;
        // Text the error must contain. The search is case-sensitive, so an error that names
        // "publicPort" does not pass for "port".
        std::string mentions;
    };
    // The cases cover wrong types, missing keys and values out of range at either end: 65536 is
    // one above the highest port, and 2.5 is no count of failures. A time can be too long as well
    // as too short, as 1e300 and 600 show.
    const Case cases[] = {
        {"not json", "JSON object"},
        {"[1, 2]", "JSON object"},
        {"{" + config + "}", "EncKeyString"},
        {R"({"EncKeyString": "short", "EncIvString": "fedcba9876543210", )" + config + "}", "EncKeyString"},
        {R"({"EncKeyString": "0123456789abcdef", "EncIvString": "short", )" + config + "}", "EncIvString"},
        {"{" + keys + R"(, "config": {"IV": "1"}})", "AV"},
        {"{" + keys + ", " + config + R"(, "port": 70000})", "port"},
        {"{" + keys + ", " + config + R"(, "port": "80"})", "port"},
        {"{" + keys + ", " + config + R"(, "publicPort": -1})", "publicPort"},
        {"{" + keys + ", " + config + R"(, "publicPort": 65536})", "publicPort"},
        {"{" + keys + ", " + config + R"(, "isEncrypt": "yes"})", "isEncrypt"},
        {"{" + keys + ", " + config + R"(, "tlsCert": true})", "tlsCert"},
        {"{" + keys + ", " + config + R"(, "tlsKey": ["a"]})", "tlsKey"},
        {"{" + keys + ", " + config + R"(, "botWaitSeconds": -1})", "botWaitSeconds"},
        {"{" + keys + ", " + config + R"(, "seatHoldSeconds": 1e300})", "seatHoldSeconds"},
        {"{" + keys + ", " + config + R"(, "joinCodeFailures": 0})", "joinCodeFailures"},
        {"{" + keys + ", " + config + R"(, "joinCodeFailures": 2.5})", "joinCodeFailures"},
        {"{" + keys + ", " + config + R"(, "joinCodeWindowSeconds": -1})", "joinCodeWindowSeconds"},
        {"{" + keys + ", " + config + R"(, "avatarCount": 0})", "avatarCount"},
        {"{" + keys + ", " + config + R"(, "maxRequestsInFlight": 0})", "maxRequestsInFlight"},
        {"{" + keys + ", " + config + R"(, "maxWriteQueueBytes": 100})", "maxWriteQueueBytes"},
        {"{" + keys + ", " + config + R"(, "maxConnections": -1})", "maxConnections"},
        {"{" + keys + ", " + config + R"(, "maxConnectionsPerAddress": 0})", "maxConnectionsPerAddress"},
        {"{" + keys + ", " + config + R"(, "logLinesPerSecond": 0})", "logLinesPerSecond"},
        {"{" + keys + R"(, "config": "AV"})", "config"},
        {"{" + keys + ", " + config + R"(, "webRoot": 1})", "webRoot"},
        {"{" + keys + ", " + config + R"(, "bus": "localhost:6379"})", "\"bus\": the bus address must start"},
        {"{" + keys + ", " + config + R"(, "bus": 6379})", "bus"},
        {"{" + keys + ", " + config + R"(, "busPresenceSeconds": 0})", "busPresenceSeconds"},
        {"{" + keys + ", " + config + R"(, "busRequestSeconds": 600})", "busRequestSeconds"},
        {"{" + keys + ", " + config + R"(, "tableLeaseSeconds": 0.1})", "tableLeaseSeconds"},
        {"{" + keys + ", " + config + R"(, "tableLeaseSeconds": "6"})", "tableLeaseSeconds"},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
    for (const Case& c : cases) {
        SettingsResult r = parseSettings(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.text << " -> " << r.error;
    }
}

TEST(ServerSettings, TheConfigurationDocumentNamesWhereClientsConnect) {
    // This fragment ends in a comma because the case's own settings follow it directly.
    const std::string keys = R"("EncKeyString": "0123456789abcdef", "EncIvString": "fedcba9876543210", )";
    struct Case {
        std::string settings;
        std::string host;
        // A string, since the document carries the port as text; a JSON number 40000 would not
        // compare equal to "40000".
        std::string port;
    };
    const Case cases[] = {
        {R"("host": "127.0.0.1")", "127.0.0.1", "40000"},
        {R"("host": "0.0.0.0", "publicHost": "game.example")", "game.example", "40000"},
        {R"("host": "127.0.0.1", "publicPort": 443)", "127.0.0.1", "443"},
    };
    for (const Case& c : cases) {
        SettingsResult r = parseSettings("{" + keys + c.settings + R"(, "config": {"AV": "1", "IV": "1"}})");
        ASSERT_TRUE(r.ok()) << r.error;
        // The port is an argument of its own, because with "port": 0 the settings cannot say which
        // one the server got.
        const nlohmann::json doc = configDocumentJson(r.settings, 40000);
        EXPECT_EQ(doc["host"], c.host) << c.settings;
        EXPECT_EQ(doc["port"], c.port) << c.settings;
    }
}

// The client offers the next video only after this spacing, so it must be the one the economy
// enforces, also when "config" names another or none.
TEST(ServerSettings, TheConfigurationDocumentCarriesTheVideoRewardSpacing) {
    const std::string keys = R"("EncKeyString": "0123456789abcdef", "EncIvString": "fedcba9876543210", )";
    struct Case {
        std::string settings;
        double spacing;
    };
    // With no "economy" entry the spacing is its default, 30. In the last case "config" says 5 and
    // "economy" says 90, and 90 must win.
    const Case cases[] = {
        {R"("config": {"AV": "1", "IV": "1"})", 30},
        {R"("config": {"AV": "1", "IV": "1"}, "economy": {"videoRewardSpacingSeconds": 2.5})", 2.5},
        {R"("config": {"AV": "1", "IV": "1", "videoRewardSpacingSeconds": 5},
            "economy": {"videoRewardSpacingSeconds": 90})",
         90},
    };
    for (const Case& c : cases) {
        SettingsResult r = parseSettings("{" + keys + c.settings + "}");
        ASSERT_TRUE(r.ok()) << r.error;
        const nlohmann::json doc = configDocumentJson(r.settings, 40000);
        // JSON numbers compare by value, so it does not matter whether the document holds 30 or
        // 30.0.
        EXPECT_EQ(doc["config"]["videoRewardSpacingSeconds"], c.spacing) << c.settings;
        // Adding the spacing must leave the other "config" entries in place.
        EXPECT_EQ(doc["config"]["AV"], "1") << c.settings;
    }
}

TEST(ServerSettings, MissingFileIsAnError) {
    SettingsResult r = loadSettingsFile("/nonexistent/settings.json");
    EXPECT_FALSE(r.ok());
    // The error has to name the path, so that whoever starts the server can see which file was
    // looked for.
    EXPECT_NE(r.error.find("/nonexistent/settings.json"), std::string::npos);
}

}  // namespace
}  // namespace server
