#include "server/log_line.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>

namespace server {

namespace {

std::atomic<LogFormat> chosenFormat{LogFormat::Plain};

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Info: break;
    }
    return "info";
}

}  // namespace

bool parseLogFormat(const std::string& name, LogFormat& format) {
    if (name == "plain") format = LogFormat::Plain;
    else if (name == "json") format = LogFormat::Json;
    else return false;
    return true;
}

void setLogFormat(LogFormat format) { chosenFormat = format; }

std::string formatLogLine(const LogEntry& entry, LogFormat format, long long unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    if (format == LogFormat::Plain) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
        return std::string(stamp) + " " + entry.message;
    }
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03lldZ", unixMillis % 1000);
    nlohmann::json line = {
        {"time", std::string(stamp) + millis}, {"level", levelName(entry.level)}, {"message", entry.message}};
    if (!entry.player.empty()) line["player"] = entry.player;
    if (!entry.table.empty()) line["table"] = entry.table;
    // A client's text in a message may be cut inside a character: replaced, never a broken line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void logLine(const LogEntry& entry) {
    static std::mutex mutex;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string line =
        formatLogLine(entry, chosenFormat.load(), std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    std::lock_guard<std::mutex> lock(mutex);
    std::cerr << line << std::endl;
}

}  // namespace server
