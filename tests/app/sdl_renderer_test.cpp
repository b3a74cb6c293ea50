// The SDL window and renderer under the offscreen video driver: frames are drawn for real and
// read back through a PNG screenshot.
#include "engine/sdl/sdl_window.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Color;

struct Pixel {
    int r, g, b, a;
};

// Each test opens its own window at the size of the canvas, so a canvas coordinate is also a pixel
// of the screenshot. frame() leaves its picture in `shot_`, which at(), isRed() and isBlack()
// read, so a test must call frame() before them.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = engine::sdl::SdlWindow::open("test", 1280, 720, error);
        ASSERT_TRUE(window_) << error;
        // The process id keeps test processes running side by side from overwriting each other's
        // picture.
        file_ = fs::temp_directory_path() / ("tonk_shot_" + std::to_string(::getpid()) + ".png");
        red_ = std::make_shared<engine::Bitmap>(10, 10, Color::rgba8(255, 0, 0));
    }
    void TearDown() override {
        if (shot_) SDL_FreeSurface(shot_);
        // The error code keeps remove() from throwing, so a file that can't be removed does not
        // fail the test.
        std::error_code ec;
        fs::remove(file_, ec);
    }

    engine::sdl::SdlRenderer& r() { return window_->renderer(); }

    // The place is the centre, not a corner: image(640, 360, 200, 100) covers x 540..740 and y
    // 310..410. Without a bitmap the quad is filled with the plain colour. The bitmap is held by
    // raw pointer, so it must outlive the drawing.
    engine::ImageDraw image(float cx, float cy, float w, float h, const engine::Bitmap* bitmap = nullptr,
                            Color c = Color::white()) {
        engine::ImageDraw d;
        d.bitmap = bitmap;
        d.quad.center = {cx, cy};
        d.quad.width = w;
        d.quad.height = h;
        d.color = c;
        return d;
    }

    // Draws one frame with the commands, then captures it.
    template <class F>
    void frame(F draw) {
        r().beginFrame(Color::black());
        draw();
        r().endFrame();
        ASSERT_EQ(r().saveScreenshot(file_), "");
        if (shot_) SDL_FreeSurface(shot_);
        SDL_Surface* loaded = IMG_Load(file_.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // at() reads four bytes per pixel in the order R, G, B, A, which only holds after this
        // conversion.
        shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }

    // Steps by `pitch` from row to row, as rows may be padded. The place is not checked, so it
    // must lie inside the picture.
    Pixel at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(shot_->pixels) + y * shot_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The limits allow for small rounding, but a half-covered pixel, red 128 over black, counts
    // neither as red nor as black.
    bool isRed(int x, int y) const {
        auto p = at(x, y);
        return p.r > 200 && p.g < 40 && p.b < 40;
    }
    bool isBlack(int x, int y) const {
        auto p = at(x, y);
        return p.r < 20 && p.g < 20 && p.b < 20;
    }

    std::unique_ptr<engine::sdl::SdlWindow> window_;
    fs::path file_;
    std::shared_ptr<engine::Bitmap> red_;
    SDL_Surface* shot_ = nullptr;
};

TEST_F(SdlRendererTest, ScreenshotIsTheWholeCanvas) {
    frame([&] { r().drawImage(image(640, 360, 200, 100, red_.get())); });
    EXPECT_EQ(shot_->w, 1280);
    EXPECT_EQ(shot_->h, 720);
    EXPECT_TRUE(isRed(640, 360));
    // Just inside the corner at (540, 310). The two black points below lie 10 pixels outside the
    // left and bottom edges.
    EXPECT_TRUE(isRed(545, 315));
    EXPECT_TRUE(isBlack(530, 360));
    EXPECT_TRUE(isBlack(640, 420));
}

TEST_F(SdlRendererTest, TintAndAlphaMultiplyTheBitmap) {
    frame([&] { r().drawImage(image(100, 100, 50, 50, red_.get(), Color{1, 1, 1, 0.5f})); });
    auto p = at(100, 100);
    // Full red at half alpha over black: 255 * 0.5 is about 128.
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_LT(p.g, 5);
}

TEST_F(SdlRendererTest, RoundedPanelLeavesItsCornersEmpty) {
    frame([&] {
        auto d = image(300, 300, 200, 200, nullptr, Color::white());
        d.cornerRadius = 40;
        r().drawImage(d);
    });
    // The panel spans 200..400 and its corner arc is centred at (240, 240). This point is about 54
    // away from there, beyond the radius of 40, while (300, 202) lies on the straight part of the
    // top edge.
    EXPECT_TRUE(isBlack(202, 202));
    auto centre = at(300, 300);
    EXPECT_GT(centre.r, 240);
    auto edge = at(300, 202);
    EXPECT_GT(edge.r, 240);
    // The arc is smoothed: along the corner's diagonal some pixels are partly covered.
    int partial = 0;
    // Walks from the corner (200, 200) towards the middle. The arc crosses this diagonal near 240
    // - 40 / 1.414, about 212, well within the 30 steps.
    for (int i = 0; i < 30; ++i) {
        int v = at(200 + i, 200 + i).r;
        partial += v > 10 && v < 245;
    }
    EXPECT_GE(partial, 1);
}

TEST_F(SdlRendererTest, ARoundedPanelAtAFractionalPlaceHasNoSeams) {
    struct Case {
        float cx, cy, w, h, radius;
    };
    // A pulsing hint mid-pulse, a panel half a pixel off, a wide bar moved by a tween.
    const Case cases[] = {{565.3f, 240.6f, 110.4f, 39.1f, 13.8f},
                          {640.5f, 360.5f, 97.0f, 35.0f, 12.0f},
                          {300.7f, 500.2f, 401.3f, 61.7f, 22.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cx);
        frame([&] {
            auto d = image(c.cx, c.cy, c.w, c.h, nullptr, Color::rgba8(255, 0, 0));
            d.cornerRadius = c.radius;
            r().drawImage(d);
        });
        // Through the middle, across every cell, each pixel is the panel's.
        const int midY = int(c.cy), midX = int(c.cx);
        // The margins skip the edge pixels, which may be partly covered. In the first case the
        // panel runs from 510.1 to 620.5, so x goes from 512 to 618.
        for (int x = int(c.cx - c.w / 2) + 2; x < int(c.cx + c.w / 2) - 1; ++x) EXPECT_TRUE(isRed(x, midY)) << x;
        for (int y = int(c.cy - c.h / 2) + 2; y < int(c.cy + c.h / 2) - 1; ++y) EXPECT_TRUE(isRed(midX, y)) << y;
    }
}

TEST_F(SdlRendererTest, RoundedBarFillsFromItsStart) {
    frame([&] {
        auto d = image(640, 360, 400, 40, nullptr, Color::rgba8(255, 0, 0));
        d.cornerRadius = 20;
        d.fill = engine::FillMethod::Horizontal;
        d.fillAmount = 0.5f;
        r().drawImage(d);
    });
    // The bar spans x 440..840, so half of it ends at 640: 630 is filled and 660 is not.
    EXPECT_TRUE(isRed(460, 360));
    EXPECT_TRUE(isRed(630, 360));
    EXPECT_TRUE(isBlack(660, 360));
    EXPECT_TRUE(isBlack(441, 341));  // the rounded start keeps its corner
}

TEST_F(SdlRendererTest, RotationTurnsTheQuadClockwiseOnScreen) {
    frame([&] {
        auto d = image(640, 360, 400, 20, red_.get());
        d.quad.angle = 90;
        r().drawImage(d);
    });
    // A quarter turn makes the 400 by 20 bar 20 wide and 400 high, covering y 160..560. The point
    // (800, 360) would be red if the bar had not turned.
    EXPECT_TRUE(isRed(640, 200));
    EXPECT_TRUE(isBlack(800, 360));
}

TEST_F(SdlRendererTest, FillAmounts) {
    struct Case {
        engine::FillMethod method;
        // What the number means depends on the method. Horizontal starts at the left for 0 and at
        // the right for 1; Vertical starts at the bottom for 0 and at the top for 1, with y
        // growing downwards. For Radial360, 2 is the top.
        int origin;
        float amount;
        std::pair<int, int> filled, empty;
    };
    // A 200x200 quad centred at (640, 360): x 540..740, y 260..460.
    const Case cases[] = {
        {engine::FillMethod::Horizontal, 0, 0.5f, {560, 360}, {720, 360}},
        {engine::FillMethod::Horizontal, 1, 0.5f, {720, 360}, {560, 360}},
        {engine::FillMethod::Vertical, 0, 0.5f, {640, 440}, {640, 280}},
        {engine::FillMethod::Vertical, 1, 0.5f, {640, 280}, {640, 440}},
        // A quarter, clockwise from the top: the upper right quarter.
        {engine::FillMethod::Radial360, 2, 0.25f, {700, 300}, {580, 300}},
        {engine::FillMethod::Radial360, 2, 0.75f, {580, 420}, {580, 300}},
    };
    // Each point lies well inside its part, away from the fill's edge. At 0.75 the sweep from the
    // top covers the right half and the lower left, so only the upper left stays empty.
    for (const auto& c : cases) {
        frame([&] {
            auto d = image(640, 360, 200, 200, red_.get());
            d.fill = c.method;
            d.fillOrigin = c.origin;
            d.fillAmount = c.amount;
            r().drawImage(d);
        });
        EXPECT_TRUE(isRed(c.filled.first, c.filled.second)) << int(c.method) << " " << c.origin << " " << c.amount;
        EXPECT_TRUE(isBlack(c.empty.first, c.empty.second)) << int(c.method) << " " << c.origin << " " << c.amount;
    }
}

TEST_F(SdlRendererTest, ClipHidesWhatIsOutside) {
    frame([&] {
        // The clip covers x 600..640 and y 300..340. The point (660, 360) lies inside the image
        // but outside the clip, so black there shows that the clip worked.
        r().pushClip({600, 300, 40, 40});
        r().drawImage(image(640, 360, 400, 400, red_.get()));
        r().popClip();
        r().drawImage(image(100, 600, 20, 20, red_.get()));
    });
    EXPECT_TRUE(isRed(620, 320));
    EXPECT_TRUE(isBlack(660, 360));
    EXPECT_TRUE(isRed(100, 600));  // drawn after the clip was popped
}

TEST_F(SdlRendererTest, TextIsSetInTheRunsColour) {
    frame([&] {
        engine::TextDraw t;
        t.runs.push_back({"HHHH", Color::rgba8(0, 255, 0), {100, 100}, 40, true});
        r().drawText(t);
    });
    // Counts pixels over the whole area, because which single pixels a letter covers depends on
    // the font.
    int green = 0;
    for (int y = 100; y < 150; ++y) {
        for (int x = 100; x < 220; ++x) {
            auto p = at(x, y);
            green += p.g > 200 && p.r < 60;
        }
    }
    EXPECT_GT(green, 200);
    // Widths are compared with each other, not with fixed numbers, so the check does not depend on
    // the font's exact measures.
    EXPECT_GT(r().textWidth("HHHH", 40, true), r().textWidth("HH", 40, true));
    EXPECT_GT(r().lineHeight(40), 40);
}

TEST_F(SdlRendererTest, AnUnchangedFrameIsNotDrawnAgain) {
    // Sends the same commands each time and takes no screenshot, so the counter reflects these
    // frames alone.
    auto draw = [&] {
        r().beginFrame(Color::black());
        r().drawImage(image(640, 360, 100, 100, red_.get()));
        r().endFrame();
    };
    draw();
    // The count is taken after the first frame, and the later checks are relative to it.
    long long drawn = r().framesDrawn();
    draw();
    draw();
    EXPECT_EQ(r().framesDrawn(), drawn);
    // The command still carries the same bitmap pointer, so comparing pointers alone would miss
    // this change.
    red_->setPixel(0, 0, Color::white());  // a changed bitmap is a changed frame
    draw();
    EXPECT_EQ(r().framesDrawn(), drawn + 1);
    // Forces the next frame to be drawn although its commands and bitmap are unchanged.
    r().invalidate();
    draw();
    EXPECT_EQ(r().framesDrawn(), drawn + 2);
}

TEST_F(SdlRendererTest, ScreenshotIntoAMissingFolderFailsWithAReason) {
    r().beginFrame(Color::black());
    r().endFrame();
    // The returned text is the only report of failure: empty means the file was saved.
    EXPECT_NE(r().saveScreenshot("/nonexistent-folder/x.png"), "");
}

}  // namespace
