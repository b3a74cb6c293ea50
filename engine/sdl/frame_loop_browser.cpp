#include <emscripten/emscripten.h>

#include <memory>

#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_window.h"

namespace engine::sdl {
namespace {

// The loop's state outlives runFrames' call: the browser calls back after it has "returned".
struct BrowserLoop {
    SdlWindow* window;
    Scene* scene;
    std::function<bool(double)> frame;
    std::function<bool()> stop;
    double lastMs;
};

void onAnimationFrame(void* state) {
    auto* loop = static_cast<BrowserLoop*>(state);
    // The browser paces the frames to the display; the main queue is drained by the scene's tick.
    const bool open = !loop->window || loop->window->pumpEvents(*loop->scene, 0);
    const double now = emscripten_get_now();
    const double delta = (now - loop->lastMs) / 1000.0;
    loop->lastMs = now;
    if (!open || loop->stop() || !loop->frame(delta)) emscripten_cancel_main_loop();
}

}  // namespace

void runFrames(SdlWindow* window, Scene& scene, std::function<bool(double delta)> frame, std::function<bool()> stop) {
    static std::unique_ptr<BrowserLoop> loop;
    loop = std::make_unique<BrowserLoop>(
        BrowserLoop{window, &scene, std::move(frame), std::move(stop), emscripten_get_now()});
    // Never returns: emscripten unwinds to the browser and leaves this stack in place.
    emscripten_set_main_loop_arg(onAnimationFrame, loop.get(), 0, 1);
}

}  // namespace engine::sdl
