#pragma once
// Keeps what a stranger can make the server write small. Text that comes from a client is cut
// (clip), and each source of lines (a connection, by its sid) gets at most a few lines a second;
// the lines over that are counted and told in one line once its second is over (with its next
// line, or at the sweep that a line from any source makes once a second). Thread-safe; the sweep
// forgets the sources whose second is over, so the state stays as small as the set of sources
// that logged in the last second or two.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class LogLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string& line)>;

    // Long enough for any event name or address we produce, short enough that a flood of
    // long names costs little.
    static constexpr size_t kClipLength = 64;
    // `text` as it is when it has at most `limit` bytes, else its first `limit` bytes (never
    // half a UTF-8 character) and a mark saying how long it was.
    static std::string clip(std::string_view text, size_t limit = kClipLength);

    explicit LogLimiter(int linesPerSecond) : linesPerSecond_(linesPerSecond) {}

    // Writes `line` to `sink`, or counts it when `source` has had its lines this second.
    void log(const std::string& source, const std::string& line, const Sink& sink) {
        log(source, line, sink, Clock::now());
    }
    void log(const std::string& source, const std::string& line, const Sink& sink, Clock::time_point now);

private:
    struct Window {
        Clock::time_point start;
        int lines = 0;
        long suppressed = 0;
    };
    static std::string suppressedLine(const std::string& source, long count);
    // With the mutex held: ends the windows that are over, telling their suppressed counts.
    void sweep(Clock::time_point now, const Sink& sink);

    const int linesPerSecond_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    Clock::time_point lastSweep_{};
};

}  // namespace server
