#pragma once
// The desktop window: a resizable SDL2 window whose 1280x720 canvas is letterboxed to any size,
// and the translation of SDL events into the scene's input (pointer, keys, text, the back key
// as Escape or the Android back button, pause on minimise). The mouse and each finger on a touch
// screen reach the scene as pointers of their own; SDL's mouse made up from a finger is not used,
// so a finger presses once and a second finger stays a second pointer, which the scene ignores.
#include "engine/sdl/sdl_renderer.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class MainQueue;
class Scene;
}  // namespace engine

namespace engine::sdl {

class SdlWindow {
public:
    // Null with the reason in error when the video driver or the renderer cannot start.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* window() { return window_; }
    // The picture the desktop shows for the window (task bar, title bar).
    void setIcon(const Bitmap& picture);

    // Where Ctrl+V / Shift+Insert take their text from (the platform clipboard).
    std::function<std::string()> pasteSource;

    // From now on a post to this queue ends pumpEvents' wait, so the frame loop runs the task at
    // once rather than after the frame's remaining sleep. Undone when the window closes (or
    // wakes on another queue), which the queue must outlive.
    void wakeOn(MainQueue& queue);

    // Delivers every waiting event to the scene, waiting up to timeoutMs for the first one (or a
    // post to the queue of wakeOn). Returns false once the player closed the window.
    bool pumpEvents(Scene& scene, int timeoutMs);
    // True while the window is minimised or hidden: the loop may tick slowly.
    bool hidden() const { return hidden_; }

private:
    SdlWindow() = default;
    void handle(const SDL_Event& event, Scene& scene);
    void handleFinger(const SDL_TouchFingerEvent& finger, Scene& scene);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    MainQueue* wakeQueue_ = nullptr;
    Uint32 wakeEvent_ = 0;                              // our own event type: a task is waiting in wakeQueue_
    std::vector<std::optional<SDL_FingerID>> fingers_;  // the finger pressing as pointer i + 1
    bool hidden_ = false;
    bool quit_ = false;
    bool offscreen_ = false;  // SDL's offscreen driver: no display, no events from outside
};

}  // namespace engine::sdl
