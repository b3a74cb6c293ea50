/*
 * Writes each message to the optional file and then to either the installed sink or stderr, with
 * one mutex guarding the state that all callers share.
 */
#include "engine/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    Log::Sink sink;
};

LogState& state() {
    // Created on first use, so logging also works during static initialisation.
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}

}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    Sink sink;
    {
        std::lock_guard lock(s.mutex);
        if (s.file.is_open()) {
            s.file << prefix(level) << message << '\n';
            // Flushed per line, so the last lines are not left in the stream's buffer if the
            // process crashes.
            s.file.flush();
        }
        // Copied under the lock and called outside it, so a sink may call back into Log without
        // deadlocking on the mutex.
        sink = s.sink;
        if (!sink) std::cerr << prefix(level) << message << std::endl;
    }
    if (sink) sink(level, message);
}

bool Log::setFile(const std::filesystem::path& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace engine
