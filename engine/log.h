#pragma once
// Process-wide logger: info / warning / error to stderr, optionally also to a file, and to a
// capture hook tests can install.
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... Args>
    static void info(const Args&... args) {
        write(LogLevel::Info, join(args...));
    }
    template <class... Args>
    static void warning(const Args&... args) {
        write(LogLevel::Warning, join(args...));
    }
    template <class... Args>
    static void error(const Args&... args) {
        write(LogLevel::Error, join(args...));
    }

    static void write(LogLevel level, std::string_view message);
    // Appends every line to the file as well; returns false (and keeps logging to stderr) when
    // the file cannot be opened. An empty path closes the file sink.
    static bool setFile(const std::filesystem::path& path);
    // Replaces the capture hook (empty to remove). While a hook is installed stderr is quiet.
    static void setSink(Sink sink);

private:
    template <class... Args>
    static std::string join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

}  // namespace engine
