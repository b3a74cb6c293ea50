/*
 * Exercises ConnectionSettings::fromJson, which turns JSON into typed settings or returns nothing
 * and fills in an error. The tests start from valid(), change one key and look at the result, so a
 * refusal can only come from that key. A separate test supplies just the encryption key and IV to
 * show which values the rest fall back to.
 */
#include "net/connection_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A complete object that must be accepted. The last entry is a key the settings do not know, which
// shows that unknown keys are ignored rather than refused.
json valid() {
    return {{"isDebugLog", true},
            {"isEncrypt", true},
            {"isDirect", false},
            {"_serverType", 1},
            {"chooseServer", {"http://a/config", "http://b/config", "http://c/config"}},
            {"serverURL", {"ws://a", "ws://b", "ws://c"}},
            {"EncKeyString", std::string(32, 'k')},
            {"EncIvString", std::string(16, 'v')},
            {"_internetCheckUrl", "http://a/"},
            {"androidAppLink", "https://store/app"},
            {"caFile", "/etc/tonk/authority.pem"},
            {"someoneElsesKey", 5}};
}

TEST(ConnectionSettings, ReadsEveryKey) {
    std::string error;
    auto s = ConnectionSettings::fromJson(valid(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->isDebugLog);
    EXPECT_TRUE(s->isEncrypt);
    EXPECT_FALSE(s->isDirect);
    // The number 1 in valid() selects Dev; the next test covers the same setting given as a name.
    EXPECT_EQ(s->_serverType, ServerType::Dev);
    EXPECT_EQ(s->chooseServer[1], "http://b/config");
    EXPECT_EQ(s->serverURL[2], "ws://c");
    EXPECT_EQ(s->EncKeyString.size(), 32u);
    EXPECT_EQ(s->_internetCheckUrl, "http://a/");
    EXPECT_EQ(s->androidAppLink, "https://store/app");
    EXPECT_EQ(s->caFile, "/etc/tonk/authority.pem");
}

TEST(ConnectionSettings, ServerTypeByName) {
    for (auto [name, type] : {std::pair{"Local", ServerType::Local}, std::pair{"Dev", ServerType::Dev},
                              std::pair{"Live", ServerType::Live}}) {
        json j = valid();
        j["_serverType"] = name;
        std::string error;
        auto s = ConnectionSettings::fromJson(j, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->_serverType, type);
    }
}

TEST(ConnectionSettings, KeyLengths) {
    // Only the three AES key sizes pass. 15 and 33 sit just outside the range, and 0 shows that an
    // empty key is refused even though the key is present.
    for (size_t n : {16u, 24u, 32u, 15u, 0u, 33u}) {
        json j = valid();
        j["EncKeyString"] = std::string(n, 'k');
        std::string error;
        EXPECT_EQ(ConnectionSettings::fromJson(j, error).has_value(), n == 16 || n == 24 || n == 32) << n;
    }
}

TEST(ConnectionSettings, RefusedSettings) {
    struct Case {
        const char* key;
        json value;  // null: remove the key
    };
    // Each row breaks one key: a wrong type, a server type that is out of range, unknown or
    // fractional, a list that is too short or holds a non-string, an IV of the wrong length, or a
    // required key removed.
    const Case cases[] = {
        {"isEncrypt", "yes"},
        {"_serverType", 3},
        {"_serverType", "Prod"},
        {"_serverType", 1.5},
        {"chooseServer", json::array({"a", "b"})},
        {"serverURL", json::array({"a", "b", 3})},
        {"chooseServer", "http://a"},
        {"EncIvString", "short"},
        {"EncKeyString", nullptr},
        {"androidAppLink", 7},
        {"caFile", json::array({"/a.pem"})},
    };
    for (const auto& c : cases) {
        json j = valid();
        if (c.value.is_null()) j.erase(c.key);
        else j[c.key] = c.value;
        std::string error;
        EXPECT_FALSE(ConnectionSettings::fromJson(j, error)) << c.key << " " << c.value.dump();
        // The error has to name the key at fault, so that whoever edits the settings can find it.
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(error.find(std::string(32, 'k')), std::string::npos);  // never the key itself
    }
    std::string error;
    // A top-level value that is not an object is refused as well; there is no single key to name,
    // so only the refusal is checked.
    EXPECT_FALSE(ConnectionSettings::fromJson(json::array(), error));
}

TEST(ConnectionSettings, AbsentKeysKeepDefaults) {
    std::string error;
    auto s = ConnectionSettings::fromJson(
        {{"EncKeyString", std::string(16, 'k')}, {"EncIvString", std::string(16, 'v')}}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(s->isEncrypt);
    EXPECT_FALSE(s->isDirect);
    EXPECT_EQ(s->_serverType, ServerType::Local);
    EXPECT_EQ(s->chooseServer[0], "");
    EXPECT_EQ(s->caFile, "") << "the system's store only";
}

}  // namespace
