/*
 * Draws a wheel of prize segments, turns it once and reports the value it stops on. onAwake builds
 * the turning disc and, outside it, the fixed rim, hub, pointer and button. A click picks the
 * segment nearest to the server's bonus, turns it into a final angle and starts the routine that
 * moves the disc frame by frame. The value reported is read back from that final angle, so
 * MaxAngle and IndexAt must agree on the degrees per segment.
 */
#include "economy/spin_wheel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/time.h"
#include "screens/style.h"
#include "state/gs.h"

// The position in this list is the segment number, so reordering it moves the prizes on the wheel.
// IndexAt is written for exactly sixteen entries.
const std::vector<int32_t> SpinWheel::kPrizes = {500, 1000, 250, 2000,  750, 5000, 300, 1500,
                                                 600, 2500, 400, 10000, 800, 3000, 200, 1200};

namespace {

constexpr float kRadius = 230;
const engine::Color kSegmentColours[] = {
    engine::Color::rgba8(196, 62, 62),  engine::Color::rgba8(242, 193, 78), engine::Color::rgba8(46, 160, 90),
    engine::Color::rgba8(52, 120, 206), engine::Color::rgba8(128, 74, 190), engine::Color::rgba8(240, 138, 36),
};

// A white disc with a soft edge: tinted and cut into wedges by a radial fill, it draws one
// segment of the wheel.
engine::SpritePtr discSprite() {
    // Built on first use and then shared by every segment, since only tint, fill and rotation
    // differ.
    static const engine::SpritePtr sprite = [] {
        constexpr int kSize = 256;
        auto bitmap = std::make_shared<engine::Bitmap>(kSize, kSize);
        const float r = kSize / 2.0f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
                // The edge fades over the last pixel: with r = 128, a pixel centre 127.5 away gets
                // alpha 0.5, and one at 127 or nearer is solid.
                const float a = std::clamp(r - d, 0.0f, 1.0f);
                if (a > 0) bitmap->setPixel(x, y, engine::Color::white().withAlpha(a));
            }
        return std::make_shared<const engine::Sprite>(engine::Sprite{"wheel_disc", bitmap});
    }();
    return sprite;
}

// The value as the wheel prints it: 500, 2.5K, 10K.
std::string shortAmount(int32_t v) {
    // Anything below a hundred is cut off, not rounded: 1250 prints as 1.2K.
    if (v < 1000) return std::to_string(v);
    const int thousands = v / 1000, hundreds = (v % 1000) / 100;
    return std::to_string(thousands) + (hundreds ? "." + std::to_string(hundreds) : "") + "K";
}

}  // namespace

void SpinWheel::onAwake() {
    Inst = this;
    // Whole-number division: 360 / 16 gives 22, while the segments are drawn 22.5 wide. The gap
    // grows to 7.5 degrees at segment 15 (330 against 337.5), still inside the half width of
    // 11.25. An empty prize list would divide by zero.
    anglePerItem = static_cast<float>(360 / static_cast<int>(prize.size()));
    setSize(2 * kRadius + 40, 2 * kRadius + 40);
    screens::addPanel(*this, "Rim", 0, 0, 2 * kRadius + 28, 2 * kRadius + 28, screens::palette::gold, kRadius + 14)
        ->setRaycastTarget(false);
    auto disc = addChild<engine::Node>("Disc");
    disc_ = disc;
    const int n = static_cast<int>(prize.size());
    const float wedge = 360.0f / static_cast<float>(n);
    for (int t = 0; t < n; ++t) {
        // Segment t sits under the pointer (at the top) when the wheel has turned 22 * t degrees.
        const float centre = 90 - wedge * static_cast<float>(t);
        auto seg = disc->addChild<engine::Image>("Segment" + std::to_string(t));
        seg->setSize(2 * kRadius, 2 * kRadius);
        seg->setSprite(discSprite());
        // Six colours over sixteen segments end on colour 3, so the last segment also differs from
        // segment 0 beside it.
        seg->setColor(kSegmentColours[t % 6]);
        seg->setFillMethod(engine::FillMethod::Radial360);
        seg->setFillOrigin(2);
        seg->setFillClockwise(true);
        seg->setFillAmount(1.0f / static_cast<float>(n));
        // The half wedge puts the middle of the fill on the segment's centre: segment 1 is centred
        // at 67.5 degrees and is turned by -11.25.
        seg->setLocalEulerAngles({0, 0, centre - 90 + wedge / 2});
        seg->setRaycastTarget(false);
    }
    // The labels after every segment, so no segment covers a neighbour's value.
    for (int t = 0; t < n; ++t) {
        const float centre = 90 - wedge * static_cast<float>(t);
        const float rad = centre * 3.14159265f / 180;
        auto label = screens::addLabel(*disc, "Prize" + std::to_string(t), shortAmount(prize[t]),
                                       std::cos(rad) * kRadius * 0.74f, std::sin(rad) * kRadius * 0.74f, 80, 30, 22,
                                       t % 6 == 1 ? screens::palette::dark : screens::palette::text);
        label->setBold(true);
        // Each label is tilted with its segment, so it reads upright when that segment is at the
        // top.
        label->setLocalEulerAngles({0, 0, centre - 90});
    }
    screens::addPanel(*this, "Hub", 0, 0, 120, 120, screens::palette::panel, 60)->setRaycastTarget(false);
    auto blur = screens::addPanel(*this, "Blur", 0, 0, 2 * kRadius, 2 * kRadius,
                                  engine::Color::white().withAlpha(0.35f), kRadius);
    blur->setAlpha(0);
    blur->setRaycastTarget(false);
    _blurObj = blur;
    auto pointer = screens::addPanel(*this, "Pointer", 0, kRadius + 6, 36, 56, screens::palette::red, 10);
    pointer->setRaycastTarget(false);
    auto btn = screens::addButton(
        *this, "SpinBtn", "spin", "SPIN", 0, 0, 104, 104, spinSprite[0],
        [self = ref<SpinWheel>()](const std::string&) {
            if (auto w = self.lock()) w->OnSpinBtnClick();
        },
        30);
    btn->setCornerRadius(52);
    if (auto l = screens::buttonLabel(*btn)) l->setColor(screens::palette::dark);
    spinBTN = btn;
    // The same button is kept twice, once to enable it and once to colour it.
    spinImg = btn;
}

void SpinWheel::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void SpinWheel::SpinBtnOption(bool isenable) {
    if (auto b = spinBTN.lock()) b->setInteractable(isenable);
    if (auto i = spinImg.lock()) i->setColor(spinSprite[isenable ? 0 : 1]);
}

int SpinWheel::TargetOf(int64_t prizeValue) const {
    int best = -1;
    int64_t bestGap = 0;
    for (size_t i = 0; i < prize.size(); ++i) {
        const int64_t gap = std::llabs(prize[i] - prizeValue);
        // Only a smaller gap replaces the best, so a tie goes to the lower segment: 1100 picks
        // 1000 at 1, not 1200 at 15. A value of 0 ends on 200, and an empty list gives -1.
        if (best < 0 || gap < bestGap) {
            best = static_cast<int>(i);
            bestGap = gap;
        }
    }
    return best;
}

int SpinWheel::MaxAngle(int target, int turns) const {
    // Segment 5 after 20 turns is 22 * 5 + 7200 = 7310 degrees.
    return static_cast<int>(anglePerItem * static_cast<float>(target) + 360.0f * static_cast<float>(turns));
}

int SpinWheel::IndexAt(float degrees) {
    float z = std::fmod(degrees, 360.0f);
    if (z < 0) z += 360;
    // Adding half of 22 rounds to the nearest segment: 7310 leaves 110, and 121 / 22 gives 5. From
    // 341 degrees on the result is 16, which is segment 0 again.
    int i = static_cast<int>((z + 11) / 22);
    return (i < 0 || i > 15) ? 0 : i;
}

void SpinWheel::OnSpinBtnClick() {
    if (spun_) return;  // one spin per screen
    spun_ = true;
    SpinBtnOption(false);
    if (drawTurns) {
        randomTime = drawTurns();
    } else {
        std::random_device rd;
        randomTime = std::uniform_int_distribution<int>(20, 24)(rd);
    }
    const int target = TargetOf(GS::Inst ? GS::Inst->player.dailySpinBonus : 0);
    // The routine's clock runs at speed 20, so 20 turns give 80 units or 4 s, and 24 turns give 96
    // units or 4.8 s.
    startRoutine(SpinTheWheel(4.0f * static_cast<float>(randomTime), static_cast<float>(MaxAngle(target, randomTime))));
}

engine::Routine SpinWheel::SpinTheWheel(float time, float maxAngle) {
    auto disc = disc_.lock();
    auto blur = _blurObj.lock();
    if (blur) blur->setAlpha(0);
    float clock = 0;
    while (clock < time) {
        const float v = animationCurve(clock / time);
        const float a = std::fabs(v);
        // The blur fades in over the first tenth of the angle and out over the last: 0.05 and 0.95
        // both give alpha 0.5. In between it keeps the last value set.
        if (blur && a <= 0.1f) blur->setAlpha(10 * a);
        if (blur && a >= 0.9f) blur->setAlpha(10 * std::fabs(a - 1));
        if (disc) disc->setLocalEulerAngles({0, 0, v * maxAngle});
        clock += engine::Time::deltaTime() * speed;
        co_await engine::NextFrame{};
    }
    if (blur) blur->setAlpha(0);
    // The last frame of the loop falls short of the full angle, so the disc is put exactly on it
    // before the prize is read.
    if (disc) disc->setLocalEulerAngles({0, 0, maxAngle});
    index = IndexAt(maxAngle);
    if (onSpinComplete && index < static_cast<int>(prize.size())) onSpinComplete(prize[static_cast<size_t>(index)]);
}
