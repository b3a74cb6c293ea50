/*
 * Turns the settings object into a checked ConnectionSettings and copies it to its two users. Each
 * reader handles one key and returns false only for a value it cannot accept, after writing the
 * reason; fromJson chains them, then checks the key and vector lengths. A caller therefore gets
 * either a complete value or nullopt with a reason, and applyTo runs only on the former.
 */
#include "net/connection_settings.h"

#include <nlohmann/json.hpp>

#include "net/socket_handler.h"
#include "state/gs.h"

namespace {

using nlohmann::json;

// An absent key counts as success and leaves `out` untouched, which is how the struct's defaults
// survive. The other readers keep the same rule.
bool readBool(const json& s, const char* key, bool& out, std::string& error) {
    auto it = s.find(key);
    if (it == s.end()) return true;
    if (!it->is_boolean()) {
        error = std::string("setting \"") + key + "\" must be true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool readString(const json& s, const char* key, std::string& out, std::string& error) {
    auto it = s.find(key);
    if (it == s.end()) return true;
    if (!it->is_string()) {
        error = std::string("setting \"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool readTriple(const json& s, const char* key, std::array<std::string, 3>& out, std::string& error) {
    auto it = s.find(key);
    if (it == s.end()) return true;
    if (!it->is_array() || it->size() != 3) {
        error = std::string("setting \"") + key + "\" must be an array of 3 strings";
        return false;
    }
    // Elements are stored as they pass, so a bad third one leaves the first two written; fromJson
    // then drops the whole struct.
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_string()) {
            error = std::string("setting \"") + key + "\" must be an array of 3 strings";
            return false;
        }
        out[i] = (*it)[i].get<std::string>();
    }
    return true;
}

bool readServerType(const json& s, ServerType& out, std::string& error) {
    auto it = s.find("_serverType");
    if (it == s.end()) return true;
    // A number with a fraction part, even 1.0, is not an integer here and ends at the error below,
    // as does 3. An unsigned value too big for long long turns negative and fails the range check
    // too.
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        if (v >= 0 && v <= 2) {
            out = static_cast<ServerType>(v);
            return true;
        }
    } else if (it->is_string()) {
        // Names must match exactly, case included: "dev" is refused.
        const auto& name = it->get_ref<const std::string&>();
        if (name == "Local") out = ServerType::Local;
        else if (name == "Dev") out = ServerType::Dev;
        else if (name == "Live") out = ServerType::Live;
        if (name == "Local" || name == "Dev" || name == "Live") return true;
    }
    error = "setting \"_serverType\" must be 0, 1, 2 or \"Local\", \"Dev\", \"Live\"";
    return false;
}

}  // namespace

std::optional<ConnectionSettings> ConnectionSettings::fromJson(const json& s, std::string& error) {
    if (!s.is_object()) {
        error = "the settings are not a JSON object";
        return std::nullopt;
    }
    ConnectionSettings c;
    // The && chain stops at the first bad setting, so `error` names that one and no later reader
    // overwrites it.
    const bool ok =
        readBool(s, "isDebugLog", c.isDebugLog, error) && readBool(s, "isEncrypt", c.isEncrypt, error) &&
        readBool(s, "isDirect", c.isDirect, error) && readServerType(s, c._serverType, error) &&
        readTriple(s, "chooseServer", c.chooseServer, error) && readTriple(s, "serverURL", c.serverURL, error) &&
        readString(s, "EncKeyString", c.EncKeyString, error) && readString(s, "EncIvString", c.EncIvString, error) &&
        readString(s, "_internetCheckUrl", c._internetCheckUrl, error) &&
        readString(s, "androidAppLink", c.androidAppLink, error) && readString(s, "caFile", c.caFile, error);
    if (!ok) return std::nullopt;
    // Lengths are counted in bytes, so a non-ASCII character counts more than once. An absent key
    // has length 0 and fails here, even when isEncrypt is false.
    const size_t keyLength = c.EncKeyString.size();
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        // Never echo the key itself.
        error = "setting \"EncKeyString\" must be 16, 24 or 32 characters";
        return std::nullopt;
    }
    if (c.EncIvString.size() != 16) {
        error = "setting \"EncIvString\" must be 16 characters";
        return std::nullopt;
    }
    return c;
}

void ConnectionSettings::applyTo(Deployment& deployment) const {
    deployment.EncKeyString = EncKeyString;
    deployment.EncIvString = EncIvString;
    deployment._internetCheckUrl = _internetCheckUrl;
    deployment.androidAppLink = androidAppLink;
    deployment.caFile = caFile;
}

// The handler gets what decides where and how to connect; the cipher's key and vector go to the
// Deployment overload instead.
void ConnectionSettings::applyTo(SocketHandler& handler) const {
    handler.isDebugLog = isDebugLog;
    handler.isEncrypt = isEncrypt;
    handler.isDirect = isDirect;
    handler._serverType = _serverType;
    handler.chooseServer = chooseServer;
    handler.serverURL = serverURL;
}
