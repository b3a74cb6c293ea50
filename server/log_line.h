#pragma once
// The server's log: one line per event on standard error, as plain text (the default) or as
// one JSON object per line for a log collector. An entry names the player and the table it
// concerns when it concerns one. Nothing secret is ever put in an entry: no key, vector, token
// or receipt, only ids the operator already holds.
#include <functional>
#include <string>

namespace server {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogEntry(std::string text) : message(std::move(text)) {}
    LogEntry(const char* text) : message(text) {}
    LogEntry(LogLevel lvl, std::string text, std::string playerId = {}, std::string tableId = {})
        : level(lvl), message(std::move(text)), player(std::move(playerId)), table(std::move(tableId)) {}
    // Whoever keeps only the text (a test's list, the per-connection limiter) takes the message.
    operator const std::string&() const { return message; }

    LogLevel level = LogLevel::Info;
    std::string message;
    std::string player;
    std::string table;
};

using Log = std::function<void(const LogEntry&)>;

enum class LogFormat { Plain, Json };

// "plain" or "json"; false for anything else.
bool parseLogFormat(const std::string& name, LogFormat& format);
// Set once at start, before any thread logs.
void setLogFormat(LogFormat format);

// The entry as one line of `format`, without the line break; `unixMillis` is its time.
std::string formatLogLine(const LogEntry& entry, LogFormat format, long long unixMillis);

// One line on standard error, safe from any thread.
void logLine(const LogEntry& entry);

}  // namespace server
