#pragma once
// The server configuration: socket host, port and protocol, timer lengths, conversion rate,
// minimum app version and the maintenance window.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// An instant with millisecond precision; wide enough for the minimum date-time (year 1).
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

struct Config {
    std::string host;
    std::string port;
    std::string proto;
    std::string mobileNumber;
    std::string CryptoId;
    int STT = 0;
    int diamondRate = 100;
    // The least time between two video rewards; the server refuses one that comes sooner. The
    // server sends its own; this is its default, for a document without one.
    double videoRewardSpacingSeconds = 30;
    int RST = 0;
    int NRT = 0;
    int CTimer = 15;
    float AV = 0;
    float IV = 0;
    bool MMSFLAG = false;
    DateTime MMSD{};
    DateTime MMED{};
    std::string MMMSG;

    // The start-up default: CTimer 15, diamondRate 100, everything else empty or zero.
    Config() = default;

    // Builds the configuration from the decrypted document ("host", "port", "proto" at top level,
    // the rest under "config"). Fails, with a reason in `error`, when "AV" or "IV" is missing or is
    // not a number: such a document cannot be used.
    static std::optional<Config> fromDocument(const nlohmann::json& data, std::string& error);

    // A start at a fixed socket address gets no document, so its timers take the values a document
    // without them gives (turn 10 s, round countdown 4 s, next round 5 s). The start-up default's
    // zeros would end every turn the moment it starts.
    static Config withoutDocument();

    // Reads "MMSD", "MMED" and "MMMSG" (start configuration or a maintenance-change payload).
    void updateMMConfig(const nlohmann::json& obj);

    // Absent key: now. Otherwise the text (quotes trimmed) as a date-time; an unreadable text gives
    // minDateTime().
    static DateTime GetParsingDate(const nlohmann::json& obj, const std::string& key);

    // Accepts "2026-12-24T18:30:00" (optionally ".fff", "Z" or "+hh:mm"), the same with a space,
    // "2026-12-24", and "12/24/2026 6:30:00 PM" style; times without an offset are local time.
    static std::optional<DateTime> parseDateTime(const std::string& text);
    static DateTime minDateTime();

    // Seconds from `now` to the start of maintenance (negative once it has begun), and to its end
    // (negative once it is over). Exact for any date the reader gives, from minDateTime() to the
    // year 9999.
    double secondsUntilMaintenance(std::chrono::system_clock::time_point now) const;
    double secondsUntilMaintenanceEnds(std::chrono::system_clock::time_point now) const;
};
