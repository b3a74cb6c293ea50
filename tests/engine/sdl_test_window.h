#pragma once
// The one SDL window of the engine tests, on the offscreen driver: SDL's X11 driver does not
// start twice in a process, so every test of the binary shares it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/sdl/sdl_window.h"

namespace engine::sdl {

inline SdlWindow* sharedTestWindow() {
    static std::unique_ptr<SdlWindow> opened = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto w = SdlWindow::open("engine tests", 1280, 720, error);
        if (!w) ADD_FAILURE() << "no window: " << error;
        return w;
    }();
    return opened.get();
}

}  // namespace engine::sdl
