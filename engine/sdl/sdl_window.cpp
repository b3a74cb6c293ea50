#include "engine/sdl/sdl_window.h"

#include "engine/camera.h"
#include "engine/main_queue.h"
#include "engine/scene.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace engine::sdl {

namespace {

// True for an OpenGL renderer whose driver draws with the processor.
bool rasterizesOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return false;
    constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view driver(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (driver.find(cpu) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Fingers come as fingers (handleFinger): a mouse made up from the first one would press
    // twice, and would jump to a second finger on some systems.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without a display (the offscreen driver of CI and screenshots) there is no GPU to gain
    // from; the software renderer gives the same pixels on every machine.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::string_view(driver) == "offscreen";
    w->offscreen_ = offscreen;
    if (offscreen) {
        // The window surface would otherwise be shown through a GL texture, loading EGL and Mesa
        // for nothing (and leaving their allocations behind at exit).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        w->sdlRenderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // A GL that rasterizes on the processor (Mesa's llvmpipe on a virtual X server or a
        // machine without a GPU driver) redraws the whole window every frame, on several threads;
        // SDL's software renderer keeps the last frame and redraws only what changed.
        if (w->sdlRenderer_ && rasterizesOnProcessor(w->sdlRenderer_)) {
            SDL_DestroyRenderer(w->sdlRenderer_);
            w->sdlRenderer_ = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!w->sdlRenderer_) w->sdlRenderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->sdlRenderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RenderSetLogicalSize(w->sdlRenderer_, int(Camera::kCanvasWidth), int(Camera::kCanvasHeight));
    w->renderer_ = std::make_unique<SdlRenderer>(w->sdlRenderer_);
    SDL_StartTextInput();
    return w;
}

// The order matters: the queue is unhooked first so it pushes no more events, then the textures go
// before the SDL renderer that made them, and the window last. A queue given to wakeOn() must
// still be alive here.
SdlWindow::~SdlWindow() {
    if (wakeQueue_) wakeQueue_->setWake({});
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::setIcon(const Bitmap& picture) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.pixels().data()), picture.width(),
                                           picture.height(), 32, picture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}

void SdlWindow::wakeOn(MainQueue& queue) {
    if (wakeQueue_) wakeQueue_->setWake({});
    wakeQueue_ = nullptr;
    // The event type is registered once and reused for later queues, since SDL has a limited
    // number and takes none back.
    if (wakeEvent_ == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == Uint32(-1)) return;  // every user event type taken: frames still drain it
        wakeEvent_ = type;
    }
    wakeQueue_ = &queue;
    // The callback carries its own copy of the event type and does not reach into the window.
    queue.setWake([type = wakeEvent_] {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);  // thread-safe; its only effect is to end the wait
    });
}

bool SdlWindow::pumpEvents(Scene& scene, int timeoutMs) {
    SDL_Event event;
    if (timeoutMs > 0 && offscreen_ && wakeQueue_) {
        // SDL's wait on the offscreen driver looks for events once a millisecond, a thousand
        // wake-ups a second; nothing but our own posts comes there, so the queue's wait serves.
        wakeQueue_->waitFor(std::chrono::milliseconds(timeoutMs));
    } else if (timeoutMs > 0 && SDL_WaitEventTimeout(&event, timeoutMs)) {
        handle(event, scene);
    }
    while (!quit_ && SDL_PollEvent(&event)) handle(event, scene);
    return !quit_;
}

void SdlWindow::handle(const SDL_Event& e, Scene& scene) {
    auto point = [](float x, float y) { return Vec2{x, y}; };
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_MOUSEBUTTONDOWN:
            // A system that makes a mouse of a touch itself marks it; the finger came already.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT) scene.pointerDown(point(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT) scene.pointerUp(point(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) scene.pointerMove(point(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(e.tfinger, scene); break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(sdlRenderer_, x, y, &lx, &ly);
            scene.scroll(point(lx, ly), float(e.wheel.y));
            break;
        }
        case SDL_TEXTINPUT: scene.textInput(e.text.text); break;
        case SDL_KEYDOWN: {
            bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK: scene.backKey(); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: scene.keyDown(Key::Enter); break;
                case SDLK_BACKSPACE: scene.keyDown(Key::Backspace); break;
                case SDLK_DELETE: scene.keyDown(Key::Delete); break;
                case SDLK_LEFT: scene.keyDown(Key::Left); break;
                case SDLK_RIGHT: scene.keyDown(Key::Right); break;
                case SDLK_UP: scene.keyDown(Key::Up); break;
                case SDLK_DOWN: scene.keyDown(Key::Down); break;
                case SDLK_HOME: scene.keyDown(Key::Home); break;
                case SDLK_END: scene.keyDown(Key::End); break;
                case SDLK_TAB: scene.keyDown(Key::Tab); break;
                case SDLK_v:
                    if (ctrl && pasteSource) scene.paste(pasteSource());
                    break;
                case SDLK_INSERT:
                    if (shift && pasteSource) scene.paste(pasteSource());
                    break;
                default: break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!hidden_) {
                        hidden_ = true;
                        scene.pause();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (hidden_) {
                        hidden_ = false;
                        scene.resume();
                    }
                    renderer_->invalidate();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_MAXIMIZED: renderer_->invalidate(); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: scene.pause(); break;
        case SDL_APP_DIDENTERFOREGROUND:
            scene.resume();
            renderer_->invalidate();
            break;
        default: break;
    }
}

void SdlWindow::handleFinger(const SDL_TouchFingerEvent& finger, Scene& scene) {
    // The renderer has already taken the letterbox bars out: the place is a fraction of the canvas.
    const Vec2 at{finger.x * Camera::kCanvasWidth, finger.y * Camera::kCanvasHeight};
    auto slot = std::find(fingers_.begin(), fingers_.end(), finger.fingerId);
    if (finger.type == SDL_FINGERDOWN) {
        if (slot == fingers_.end()) slot = std::find(fingers_.begin(), fingers_.end(), std::nullopt);
        if (slot == fingers_.end()) slot = fingers_.insert(fingers_.end(), std::nullopt);
        *slot = finger.fingerId;
    } else if (slot == fingers_.end()) {
        return;  // down before the window took input: it presses nothing
    }
    const int pointerId = int(slot - fingers_.begin()) + 1;
    switch (finger.type) {
        case SDL_FINGERDOWN: scene.pointerDown(at, pointerId); break;
        case SDL_FINGERMOTION: scene.pointerMove(at, pointerId); break;
        default:
            scene.pointerUp(at, pointerId);
            slot->reset();
            break;
    }
}

}  // namespace engine::sdl
