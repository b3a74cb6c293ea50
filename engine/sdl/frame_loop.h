#pragma once
// The frame loop's driver: the window's events and the main queue's tasks are handled between
// frames, and `frame` runs about 60 times a second with the seconds since the last one, until it
// returns false, the player closes the window or `stop` says so. The desktop drives it from a
// loop of its own and returns at the end; the browser drives it from the page's animation
// frames and never returns (its caller's stack stays in place for the frames to use).
#include <functional>

namespace engine {
class Scene;
}

namespace engine::sdl {

class SdlWindow;

// `window` may be null (no window: a headless run).
void runFrames(SdlWindow* window, Scene& scene, std::function<bool(double delta)> frame, std::function<bool()> stop);

}  // namespace engine::sdl
