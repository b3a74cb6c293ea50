// The SDL renderer on the offscreen driver (SDL's software renderer): a frame like the one before
// is not drawn at all, and a change after a quiet stretch is drawn on the very next frame, where
// the software renderer draws only the parts that changed over the background it keeps. Each case
// reads the window back and compares it, pixel by pixel, with the same frame drawn in full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine::sdl {
namespace {

// One window for the whole binary: SDL's X11 driver does not start twice in a process.
SdlWindow* window() {
    static std::unique_ptr<SdlWindow> opened = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto w = SdlWindow::open("sdl_renderer_test", 1280, 720, error);
        if (!w) ADD_FAILURE() << "no window: " << error;
        return w;
    }();
    return opened.get();
}

std::shared_ptr<Bitmap> checkerboard(Color a, Color b) {
    auto bitmap = std::make_shared<Bitmap>(40, 40, a);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x / 5 + y / 5) % 2) bitmap->setPixel(x, y, b);
    return bitmap;
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown = window();
        if (!shown) GTEST_SKIP() << "no SDL window";
        build();
    }

    // A small table: felt, a translucent rounded panel with a label, a picture, a turn ring and a
    // hidden badge.
    void build() {
        scene.clearColor = Color{0.1f, 0.2f, 0.3f, 1};
        auto felt = scene.root()->addChild<Image>("Felt");
        felt->setSize(1200, 660);
        felt->setColor(Color{0.1f, 0.5f, 0.25f, 1});
        panel = scene.root()->addChild<Image>("Panel");
        panel->setSize(300, 120);
        panel->setLocalPosition(-400, 200);
        panel->setCornerRadius(20);
        panel->setColor(Color{0, 0, 0, 0.5f});
        label = panel->addChild<Text>("Label");
        label->setSize(280, 60);
        label->setFontSize(28);
        label->setText("Waiting");
        card = scene.root()->addChild<Image>("Card");
        card->setSize(80, 80);
        card->setLocalPosition(300, -150);
        card->setSprite(std::make_shared<Sprite>(Sprite{"card", checkerboard(Color::white(), Color::black())}));
        ring = scene.root()->addChild<Image>("Ring");
        ring->setSize(90, 90);
        ring->setLocalPosition(0, 100);
        ring->setColor(Color{1, 0.8f, 0.1f, 1});
        ring->setFillMethod(FillMethod::Radial360);
        ring->setFillAmount(0.4f);
        badge = scene.root()->addChild<Image>("Badge");
        badge->setSize(60, 30);
        badge->setLocalPosition(500, 250);
        badge->setColor(Color{0.9f, 0.1f, 0.1f, 1});
        badge->setActive(false);
        shown->renderer().invalidate();
    }

    void frame() {
        scene.tick(1.0 / 60);
        scene.render(shown->renderer());
    }

    // What the window shows now (the last frame drawn, in whole or in parts).
    std::vector<uint32_t> picture() {
        SDL_Renderer* r = SDL_GetRenderer(shown->window());
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<uint32_t> pixels(size_t(w) * h);
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
            ADD_FAILURE() << SDL_GetError();
        return pixels;
    }

    // The same frame drawn in full by a renderer that has drawn nothing before (no background
    // kept, nothing to leave out). The window's renderer then draws its next frame in full.
    std::vector<uint32_t> pictureDrawnWhole() {
        {
            SdlRenderer fresh(SDL_GetRenderer(shown->window()));
            scene.render(fresh);
        }
        shown->renderer().invalidate();
        return picture();
    }

    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }

public:  // the cases' changes reach the table through a reference to the fixture
    SdlWindow* shown = nullptr;
    Scene scene;
    std::shared_ptr<Image> panel, card, ring, badge;
    std::shared_ptr<Text> label;
};

TEST_F(SdlRendererTest, AQuietFrameIsNotDrawn) {
    frame();
    const long long drawn = shown->renderer().framesDrawn(), submitted = shown->renderer().framesSubmitted();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(shown->renderer().framesSubmitted(), submitted + 30);
    EXPECT_EQ(shown->renderer().framesDrawn(), drawn);
}

TEST_F(SdlRendererTest, AChangeAfterAQuietStretchIsDrawnOnTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(SdlRendererTest&)> change;
        bool inPart;  // small enough to be drawn only where it changed
    };
    const Case cases[] = {
        {"a text set by a message", [](SdlRendererTest& t) { t.label->setText("Your turn"); }, true},
        {"a node enabled", [](SdlRendererTest& t) { t.badge->setActive(true); }, true},
        {"a node disabled", [](SdlRendererTest& t) { t.panel->setActive(false); }, true},
        {"a sprite loaded",
         [](SdlRendererTest& t) {
             t.card->setSprite(std::make_shared<Sprite>(Sprite{"other", checkerboard(Color::black(), Color::white())}));
         },
         true},
        {"a bitmap drawn into",
         [](SdlRendererTest& t) {
             auto bitmap = std::const_pointer_cast<Bitmap>(t.card->sprite()->bitmap);
             bitmap->setPixel(20, 20, Color{0, 1, 0, 1});
             bitmap->touch();
         },
         true},
        {"a node moved", [](SdlRendererTest& t) { t.card->setLocalPosition(-100, -200); }, true},
        {"a turn ring going round", [](SdlRendererTest& t) { t.ring->setFillAmount(0.45f); }, true},
        {"two far corners at once",
         [](SdlRendererTest& t) {
             t.ring->setFillAmount(0.7f);
             t.badge->setActive(true);
             t.label->setColor(Color{1, 1, 0, 1});
         },
         true},
        {"the whole table fading", [](SdlRendererTest& t) { t.scene.root()->setAlpha(0.5f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        for (int i = 0; i < 20; ++i) frame();
        const auto quiet = picture();
        const long long drawn = shown->renderer().framesDrawn(), inPart = shown->renderer().framesDrawnInPart();
        c.change(*this);
        frame();
        EXPECT_EQ(shown->renderer().framesDrawn(), drawn + 1);
        EXPECT_EQ(shown->renderer().framesDrawnInPart(), inPart + (c.inPart ? 1 : 0));
        const auto next = picture();
        EXPECT_GT(differing(quiet, next), 0u) << "the change does not show";
        EXPECT_EQ(differing(next, pictureDrawnWhole()), 0u) << "pixels differ from the frame drawn in full";
        scene.root()->destroyChildren();
        scene.root()->setAlpha(1);
        frame();  // the destruction itself happens at the end of a tick
    }
}

// A window larger than the canvas scales every picture and the kept background up to it.
TEST_F(SdlRendererTest, AChangeInALargerWindowIsDrawnAsInFull) {
    SDL_SetWindowSize(shown->window(), 1920, 1080);
    SDL_PumpEvents();
    shown->renderer().invalidate();
    for (int i = 0; i < 20; ++i) frame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(shown->window()), &w, &h);
    EXPECT_EQ(w, 1920);
    const long long inPart = shown->renderer().framesDrawnInPart();
    label->setText("Your turn");
    card->setLocalPosition(-100, -200);
    frame();
    EXPECT_EQ(shown->renderer().framesDrawnInPart(), inPart + 1);
    EXPECT_EQ(differing(picture(), pictureDrawnWhole()), 0u);
    SDL_SetWindowSize(shown->window(), 1280, 720);
    SDL_PumpEvents();
}

}  // namespace
}  // namespace engine::sdl
