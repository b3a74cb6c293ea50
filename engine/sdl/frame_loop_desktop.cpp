#include <algorithm>
#include <chrono>

#include "engine/main_queue.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_window.h"

namespace engine::sdl {

void runFrames(SdlWindow* window, Scene& scene, std::function<bool(double delta)> frame, std::function<bool()> stop) {
    using Clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto last = Clock::now();
    auto due = last + frameTime;
    bool running = true;
    while (running && !stop()) {
        // At most 60 frames a second whether or not the display waits for its refresh: input
        // and the network's hand-overs that come sooner are handled as they come (a reply is
        // acted on at once), and the frame that shows them waits for its time. A flood of
        // mouse motion or messages therefore never draws more frames. The waits are whole
        // milliseconds: a frame starts within one before its time, and the times keep to
        // 1/60 s apart, so the frames average 60 a second.
        for (;;) {
            const auto left = std::chrono::floor<std::chrono::milliseconds>(due - Clock::now()).count();
            int waitMs = int(std::max<long long>(0, left));
            if (window && window->hidden()) waitMs = 100;
            if (waitMs <= 0) {
                if (window) running = window->pumpEvents(scene, 0);
                break;
            }
            if (window) {
                running = window->pumpEvents(scene, waitMs);
            } else {
                MainQueue::instance().waitFor(std::chrono::milliseconds(waitMs));
            }
            if (!running || stop()) break;
            MainQueue::instance().drain();
            if (window && window->hidden()) break;
        }
        // A frame late by more than half a frame (a slow frame, a stop) starts the count
        // again rather than running the missed ones back to back.
        due = std::max(due + frameTime, Clock::now() + frameTime / 2);
        if (!running) break;
        auto now = Clock::now();
        const double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        running = frame(delta);
    }
}

}  // namespace engine::sdl
