#pragma once
// Drains a main queue until a condition holds; bounded, so a broken peer fails a test instead of
// hanging it.
#include <chrono>
#include <functional>

#include "engine/main_queue.h"

namespace transport::test {

inline bool pumpUntil(engine::MainQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        queue.drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        queue.waitFor(std::chrono::milliseconds(5));  // back at once when something arrives
    }
}

// Lets whatever is in flight arrive (used to show that nothing more does).
inline void pumpFor(engine::MainQueue& queue, std::chrono::milliseconds span) {
    pumpUntil(
        queue, [] { return false; }, span);
}

}  // namespace transport::test
