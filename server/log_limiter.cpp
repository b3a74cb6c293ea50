#include "server/log_limiter.h"

namespace server {

namespace {
constexpr auto kWindow = std::chrono::seconds(1);
}  // namespace

std::string LogLimiter::clip(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t cut = limit;
    // Back up over continuation bytes so the line stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…(cut, " + std::to_string(text.size()) + " bytes)";
}

std::string LogLimiter::suppressedLine(const std::string& source, long count) {
    return source + ": … " + std::to_string(count) + " more line" + (count == 1 ? "" : "s") + " suppressed";
}

void LogLimiter::log(const std::string& source, const std::string& line, const Sink& sink, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    sweep(now, sink);
    auto [it, fresh] = windows_.try_emplace(source);
    Window& window = it->second;
    if (!fresh && now - window.start >= kWindow) {
        // Its second is over (the sweep has not come by yet): tell what it held back and start anew.
        if (window.suppressed > 0) sink(suppressedLine(source, window.suppressed));
        window = Window{};
    }
    if (window.lines == 0) window.start = now;
    if (window.lines < linesPerSecond_) {
        ++window.lines;
        sink(line);
    } else {
        ++window.suppressed;
    }
}

void LogLimiter::sweep(Clock::time_point now, const Sink& sink) {
    // One pass a window's length at most: a flood from one source costs no scan of the others.
    if (now - lastSweep_ < kWindow) return;
    lastSweep_ = now;
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now - it->second.start < kWindow) {
            ++it;
            continue;
        }
        if (it->second.suppressed > 0) sink(suppressedLine(it->first, it->second.suppressed));
        it = windows_.erase(it);
    }
}

}  // namespace server
