/*
 * Turns the text of a JSON settings document into a ServerSettings, or into an error text when
 * something in it is refused. loadSettingsFile reads the file and hands its text to parseSettings,
 * which writes the keys it finds over the struct's defaults, has checkRanges judge the result as a
 * whole, and leaves "economy" to its own parser. The first problem in order is the one reported,
 * and the settings beside an error may be partly filled, so ok() must be tested before they are
 * used. Top-level keys that are not looked up here pass without an error.
 */
#include "server/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/bus/bus_address.h"
#include "server/log_line.h"

namespace server {
namespace {

using nlohmann::json;

// Reads an optional key of the expected JSON kind into `out`; returns an error text or "".
template <typename T, typename Check>
std::string readKey(const json& doc, const char* key, T& out, Check isRightKind, const char* kind) {
    auto it = doc.find(key);
    // An absent key leaves `out` as it was, so the struct's default stands. A key present as null
    // is not absent: it goes on to the kind check.
    if (it == doc.end()) return "";
    if (!isRightKind(*it)) return std::string("\"") + key + "\" must be " + kind;
    out = it->template get<T>();
    return "";
}

// Goes by how the number is written: 5 passes, 5.0 is a floating-point value to the parser and is
// refused. isNumber takes both.
bool isInteger(const json& v) { return v.is_number_integer(); }
bool isNumber(const json& v) { return v.is_number(); }
bool isString(const json& v) { return v.is_string(); }
bool isBool(const json& v) { return v.is_boolean(); }

// Returns the text of the first rule broken, or "" when all hold. It sees the finished struct, so
// defaults are held to the same rules as values from the document.
std::string checkRanges(const ServerSettings& s) {
    // size() counts bytes, so a character outside ASCII counts as two or more. The lengths are
    // required whatever isEncrypt says.
    const size_t keyLength = s.EncKeyString.size();
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        return "\"EncKeyString\" must have 16, 24 or 32 characters";
    if (s.EncIvString.size() != 16) return "\"EncIvString\" must have 16 characters";
    if (s.host.empty()) return "\"host\" must not be empty";
    if (s.newPlayerChips < 0 || s.newPlayerDiamonds < 0)
        return "\"newPlayerChips\" and \"newPlayerDiamonds\" must not be negative";
    if (s.avatarCount < 1) return "\"avatarCount\" must be at least 1";
    constexpr double kDay = 86400;
    // Written as "not inside the range" rather than "below or above it": a NaN fails every
    // comparison, so this form refuses it where the other would let it through.
    if (!(s.botWaitSeconds >= 0 && s.botWaitSeconds <= kDay) || !(s.seatHoldSeconds >= 0 && s.seatHoldSeconds <= kDay))
        return "\"botWaitSeconds\" and \"seatHoldSeconds\" must be between 0 and 86400";
    if (s.joinCodeFailures < 1 || s.joinCodeFailures > 1000 ||
        !(s.joinCodeWindowSeconds >= 0 && s.joinCodeWindowSeconds <= kDay))
        return "\"joinCodeFailures\" must be between 1 and 1000 and \"joinCodeWindowSeconds\" between 0 and 86400";
    if (!(s.choiceSeconds >= 0 && s.choiceSeconds <= kDay) || !(s.dealCardSeconds >= 0 && s.dealCardSeconds <= 10) ||
        !(s.botMoveSeconds >= 0 && s.botMoveSeconds <= 600))
        return "\"choiceSeconds\", \"dealCardSeconds\" and \"botMoveSeconds\" are out of range";
    if (s.checkPenalty < 0 || s.checkPenalty > 1000) return "\"checkPenalty\" must be between 0 and 1000";
    // These timers live in the free-form `config` object and may be text, so they are read through
    // configSeconds. The text "nan" or "inf" does parse there, and the negated test below refuses
    // both. An absent timer counts as 0 here and passes.
    for (const char* key : {"STT", "RST", "NRT"}) {
        const double seconds = s.configSeconds(key, 0);
        if (!(seconds >= 0 && seconds <= kDay))
            return std::string("\"config\" \"") + key + "\" must be between 0 and 86400 seconds";
    }
    if (s.pingIntervalMs < 1 || s.pingTimeoutMs < 1) return "\"pingIntervalMs\" and \"pingTimeoutMs\" must be positive";
    if (s.maxPayload < 1024) return "\"maxPayload\" must be at least 1024";
    if (s.maxRequestsInFlight < 1 || s.maxRequestsInFlight > 1000)
        return "\"maxRequestsInFlight\" must be between 1 and 1000";
    if (s.maxWriteQueueBytes < 1024) return "\"maxWriteQueueBytes\" must be at least 1024";
    if (s.maxConnections < 0) return "\"maxConnections\" must not be negative";
    if (s.maxConnectionsPerAddress < 1) return "\"maxConnectionsPerAddress\" must be at least 1";
    if (s.logLinesPerSecond < 1) return "\"logLinesPerSecond\" must be at least 1";
    // ServerApp parses the same text again and takes the address without testing for an error,
    // relying on this check. The bus timings further down are checked even when no bus is set.
    if (!s.bus.empty()) {
        const bus::BusAddressResult address = bus::parseBusAddress(s.bus);
        if (!address.ok()) return "\"bus\": " + address.error;
    }
    if (!(s.busPresenceSeconds >= 0.3 && s.busPresenceSeconds <= 3600))
        return "\"busPresenceSeconds\" must be between 0.3 and 3600";
    if (!(s.busRequestSeconds >= 0.05 && s.busRequestSeconds <= 60))
        return "\"busRequestSeconds\" must be between 0.05 and 60";
    if (!(s.tableLeaseSeconds >= 0.3 && s.tableLeaseSeconds <= 600))
        return "\"tableLeaseSeconds\" must be between 0.3 and 600";
    // Only the verdict matters here; the parsed format is dropped and the setting stays text.
    if (LogFormat format; !parseLogFormat(s.logFormat, format)) return "\"logFormat\" must be \"plain\" or \"json\"";
    // The client refuses a configuration without these two, so a server without them is useless.
    if (!s.config.contains("AV") || !s.config.contains("IV")) return "\"config\" must hold \"AV\" and \"IV\"";
    return "";
}

}  // namespace

std::string ServerSettings::advertisedHost() const { return publicHost.empty() ? host : publicHost; }

// A certificate overrides `proto`. Behind a TLS terminator tlsCert is empty, and `proto` itself
// has to say "https".
std::string ServerSettings::advertisedProto() const { return tlsCert.empty() ? proto : "https"; }

double ServerSettings::configSeconds(const char* key, double fallback) const {
    auto it = config.find(key);
    if (it == config.end()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be a number: "15" gives 15, while "15s" stops at the "s" and gives
        // the fallback. Empty text needs its own test, since strtod then stops at the start, which
        // is also the end.
        if (!text.empty() && end == text.c_str() + text.size()) return value;
    }
    return fallback;
}

SettingsResult parseSettings(const std::string& text) {
    SettingsResult result;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, so it
    // is reported like any other error.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.error = "settings are not a JSON object";
        return result;
    }
    ServerSettings& s = result.settings;
    // Read into wider types than the fields have, so that a bad value is still recognisable: 70000
    // put straight into a uint16_t would become 4464 and look valid. Starting from the defaults
    // keeps them when the key is absent.
    int port = s.port;
    int publicPort = s.publicPort;
    int64_t maxPayload = static_cast<int64_t>(s.maxPayload);
    int64_t maxWriteQueueBytes = static_cast<int64_t>(s.maxWriteQueueBytes);
    // Every key is read before any error is looked at, and the order of this list decides which
    // error is reported. A new setting needs its line here and, if it has bounds, a rule in
    // checkRanges.
    const std::string errors[] = {
        readKey(doc, "host", s.host, isString, "a string"),
        readKey(doc, "port", port, isInteger, "an integer"),
        readKey(doc, "publicHost", s.publicHost, isString, "a string"),
        readKey(doc, "publicPort", publicPort, isInteger, "an integer"),
        readKey(doc, "proto", s.proto, isString, "a string"),
        readKey(doc, "tlsCert", s.tlsCert, isString, "a string"),
        readKey(doc, "tlsKey", s.tlsKey, isString, "a string"),
        readKey(doc, "isEncrypt", s.isEncrypt, isBool, "true or false"),
        readKey(doc, "EncKeyString", s.EncKeyString, isString, "a string"),
        readKey(doc, "EncIvString", s.EncIvString, isString, "a string"),
        readKey(doc, "newPlayerChips", s.newPlayerChips, isInteger, "an integer"),
        readKey(doc, "newPlayerDiamonds", s.newPlayerDiamonds, isInteger, "an integer"),
        readKey(doc, "avatarCount", s.avatarCount, isInteger, "an integer"),
        readKey(doc, "botWaitSeconds", s.botWaitSeconds, isNumber, "a number"),
        readKey(doc, "seatHoldSeconds", s.seatHoldSeconds, isNumber, "a number"),
        readKey(doc, "joinCodeFailures", s.joinCodeFailures, isInteger, "an integer"),
        readKey(doc, "joinCodeWindowSeconds", s.joinCodeWindowSeconds, isNumber, "a number"),
        readKey(doc, "choiceSeconds", s.choiceSeconds, isNumber, "a number"),
        readKey(doc, "checkPenalty", s.checkPenalty, isInteger, "an integer"),
        readKey(doc, "dealCardSeconds", s.dealCardSeconds, isNumber, "a number"),
        readKey(doc, "botMoveSeconds", s.botMoveSeconds, isNumber, "a number"),
        readKey(doc, "showOtherHands", s.showOtherHands, isBool, "true or false"),
        readKey(doc, "shuffleSeed", s.shuffleSeed, isInteger, "an integer"),
        readKey(doc, "pingIntervalMs", s.pingIntervalMs, isInteger, "an integer"),
        readKey(doc, "pingTimeoutMs", s.pingTimeoutMs, isInteger, "an integer"),
        readKey(doc, "maxPayload", maxPayload, isInteger, "an integer"),
        readKey(doc, "maxRequestsInFlight", s.maxRequestsInFlight, isInteger, "an integer"),
        readKey(doc, "maxWriteQueueBytes", maxWriteQueueBytes, isInteger, "an integer"),
        readKey(doc, "maxConnections", s.maxConnections, isInteger, "an integer"),
        readKey(doc, "maxConnectionsPerAddress", s.maxConnectionsPerAddress, isInteger, "an integer"),
        readKey(doc, "logLinesPerSecond", s.logLinesPerSecond, isInteger, "an integer"),
        readKey(doc, "logFormat", s.logFormat, isString, "a string"),
        readKey(
            doc, "config", s.config, [](const json& v) { return v.is_object(); }, "an object"),

        readKey(doc, "webRoot", s.webRoot, isString, "a string"),
        readKey(doc, "bus", s.bus, isString, "a string"),
        readKey(doc, "busPresenceSeconds", s.busPresenceSeconds, isNumber, "a number"),
        readKey(doc, "busRequestSeconds", s.busRequestSeconds, isNumber, "a number"),
        readKey(doc, "tableLeaseSeconds", s.tableLeaseSeconds, isNumber, "a number"),
        readKey(doc, "database", s.database, isString, "a string"),
    };
    for (const std::string& e : errors) {
        if (!e.empty()) {
            result.error = e;
            return result;
        }
    }
    if (port < 0 || port > 65535 || publicPort < 0 || publicPort > 65535) {
        result.error = "\"port\" and \"publicPort\" must be between 0 and 65535";
        return result;
    }
    s.port = static_cast<uint16_t>(port);
    s.publicPort = static_cast<uint16_t>(publicPort);
    // A negative size cast to size_t would become enormous and pass the minimum. As 0 it falls
    // below 1024, and checkRanges refuses it under the right key.
    if (maxPayload < 0) maxPayload = 0;
    s.maxPayload = static_cast<size_t>(maxPayload);
    if (maxWriteQueueBytes < 0) maxWriteQueueBytes = 0;
    s.maxWriteQueueBytes = static_cast<size_t>(maxWriteQueueBytes);
    // Has to follow the copies back into `s`, which is all that checkRanges sees.
    result.error = checkRanges(s);
    // Parsed only when the rest is sound, so an earlier error is not overwritten. contains() comes
    // first because operator[] on a non-const object would insert a null for a missing key.
    if (result.ok() && doc.contains("economy")) result.error = economy::parseEconomySettings(doc["economy"], s.economy);
    return result;
}

SettingsResult loadSettingsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SettingsResult result;
        result.error = "cannot read settings file " + path;
        return result;
    }
    // An empty file ends up as empty text, which parseSettings refuses as not being a JSON object.
    std::ostringstream text;
    text << in.rdbuf();
    SettingsResult result = parseSettings(text.str());
    // parseSettings knows only the text, so the path is put in front here.
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

}  // namespace server
