// SDL events reaching the scene through the window (offscreen driver), and the letterboxed
// canvas of a window of another size.
#include "engine/main_queue.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui/image.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// Remembers what reached it.
class Probe : public engine::Image {
public:
    // Counts and appended text, rather than flags, let a test notice an event that arrives twice.
    int backs = 0, clicks = 0;
    std::string typed, pasted;
    bool onBackKey() override {
        ++backs;
        return true;
    }
    bool onPointerDown(engine::PointerEvent&) override { return true; }
    bool onPointerClick(engine::PointerEvent&) override {
        ++clicks;
        return true;
    }
    // SetUp gives this node the focus, which is how typed and pasted text finds it.
    bool acceptsFocus() const override { return true; }
    void onTextInput(std::string_view text) override { typed += text; }
    void onPaste(std::string_view text) override { pasted += text; }
};

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = engine::sdl::SdlWindow::open("test", 1280, 720, error);
        ASSERT_TRUE(window_) << error;
        // Opening a window can queue events of its own; dropping them leaves each test with just
        // the events it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        probe_ = scene_.root()->addChild<Probe>("Probe");
        probe_->setSize(200, 200);
        scene_.tick(1.0 / 60);
        scene_.eventSystem().setFocus(probe_.get());
    }

    // SDL copies the event into its queue, so a local event may go out of scope, or be changed and
    // pushed again.
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    void button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    // Members are destroyed in reverse order, so the window goes before the scene it delivered
    // events to.
    engine::Scene scene_;
    std::unique_ptr<engine::sdl::SdlWindow> window_;
    std::shared_ptr<Probe> probe_;
};

TEST_F(SdlWindowTest, KeysTextPasteAndClicksReachTheScene) {
    // The paste text comes from this function, so the test does not depend on a real clipboard.
    window_->pasteSource = [] { return std::string("from the clipboard"); };
    // Escape and the Android back key both count as back, hence the two backs expected below.
    key(SDLK_ESCAPE);
    key(SDLK_AC_BACK);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by its size. The é takes
    // two bytes in UTF-8, which also checks that text passes through unaltered.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "héllo");
    push(text);
    key(SDLK_v, KMOD_LCTRL);
    key(SDLK_v);  // a plain v is text, not a paste
    button(SDL_MOUSEBUTTONDOWN, 640, 360);
    button(SDL_MOUSEBUTTONUP, 640, 360);
    button(SDL_MOUSEBUTTONDOWN, 10, 10);  // outside the probe
    button(SDL_MOUSEBUTTONUP, 10, 10);
    // One call with no waiting time handles the whole queue in order.
    EXPECT_TRUE(window_->pumpEvents(scene_, 0));
    EXPECT_EQ(probe_->backs, 2);
    EXPECT_EQ(probe_->typed, "héllo");
    EXPECT_EQ(probe_->pasted, "from the clipboard");
    EXPECT_EQ(probe_->clicks, 1);
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsThePump) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // False tells the caller's loop to stop.
    EXPECT_FALSE(window_->pumpEvents(scene_, 0));
}

TEST_F(SdlWindowTest, APostToTheMainQueueEndsTheWaitForEvents) {
    using namespace std::chrono_literals;
    engine::MainQueue queue;
    window_->wakeOn(queue);
    bool ran = false;
    const auto start = std::chrono::steady_clock::now();
    // The worker uses queue and ran by reference, so it must be joined before they go out of
    // scope. The join also makes it correct to read ran on this thread.
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);  // most likely the pump waits by now
        queue.post([&] { ran = true; });
    });
    // Without the wake the pump would sleep the whole minute.
    EXPECT_TRUE(window_->pumpEvents(scene_, 60'000));
    // The bound is far above the worker's 20 ms, to allow for a slow machine, and far below the 60
    // s the pump may wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    worker.join();
    EXPECT_FALSE(ran);  // the pump only wakes; the frame's drain runs the task
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_TRUE(ran);

    // A queue the window no longer wakes on pushes no event.
    engine::MainQueue other;
    // Waking on another queue replaces the first one, so the post below must leave no event
    // behind.
    window_->wakeOn(other);
    queue.post([] {});
    SDL_Event event;
    // Peeking takes nothing off the queue. The range starts at SDL_USEREVENT, so system events do
    // not disturb the count.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 0);
    // Locals end with the test body, but the fixture's window_ would live on past them, so it is
    // closed here by hand.
    window_.reset();  // the queues it woke on must outlive it
}

TEST_F(SdlWindowTest, MinimisingPausesAndRestoringResumes) {
    struct Listener : engine::Node {
        int pauses = 0, resumes = 0;
        void onPause() override { ++pauses; }
        void onResume() override { ++resumes; }
    };
    auto listener = scene_.root()->addChild<Listener>("Listener");
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
    // The second minimise changes nothing: the scene is paused on the change of state, so one
    // pause is expected for two events.
    push(e);
    window_->pumpEvents(scene_, 0);
    EXPECT_TRUE(window_->hidden());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    window_->pumpEvents(scene_, 0);
    EXPECT_FALSE(window_->hidden());
    EXPECT_EQ(listener->pauses, 1);
    EXPECT_EQ(listener->resumes, 1);
}

TEST_F(SdlWindowTest, ACanvasInAWindowOfAnotherShapeIsLetterboxed) {
    // The canvas scales by the smaller of 640 / 1280 and 640 / 720, which is 0.5. It becomes 640 x
    // 360, with bars of 140 above and below.
    SDL_SetWindowSize(window_->window(), 640, 640);
    window_->pumpEvents(scene_, 0);
    auto& r = window_->renderer();
    auto red = std::make_shared<engine::Bitmap>(4, 4, engine::Color::rgba8(255, 0, 0));
    r.beginFrame(engine::Color::black());
    engine::ImageDraw d;
    // The draw command holds a plain pointer, so red must stay alive while the frame is drawn.
    d.bitmap = red.get();
    // Drawing keeps to canvas units of 1280 x 720 whatever the window's size, so this quad fills
    // the canvas.
    d.quad.center = {640, 360};
    d.quad.width = 1280;
    d.quad.height = 720;
    r.drawImage(d);
    r.endFrame();
    auto file = std::filesystem::temp_directory_path() / ("tonk_letterbox_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(r.saveScreenshot(file), "");
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_NE(shot, nullptr);
    // The whole 16:9 canvas at half size: 640 x 360, bars above and below left out.
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 360);
    SDL_FreeSurface(shot);
    std::filesystem::remove(file);
}

}  // namespace
