#pragma once
// SpinWheel: the roulette's 16-segment wheel. One spin per screen: it turns along its curve for
// 4 to 4.8 s and always stops on the segment of the prize the server chose at login.
#include <functional>
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

class SpinWheel : public engine::Node {
public:
    static inline SpinWheel* Inst = nullptr;
    // The wheel's values, segment 0 first (the server's settings hold the same list).
    static const std::vector<int32_t> kPrizes;

    std::vector<int32_t> prize = kPrizes;
    // The elapsed fraction of the spin to the fraction of the angle turned: fast at once, a
    // long slowing down at the end.
    std::function<float(float)> animationCurve = [](float x) { return 1 - (1 - x) * (1 - x) * (1 - x); };
    engine::Ref<engine::Node> _blurObj;
    engine::Ref<engine::Button> spinBTN;
    engine::Ref<engine::Image> spinImg;
    engine::Color spinSprite[2] = {engine::Color::rgba8(242, 193, 78), engine::Color::rgba8(96, 108, 120)};
    float anglePerItem = 0;
    int32_t randomTime = 0;
    int32_t index = 0;
    float speed = 20;
    // Whole turns of a spin, 20 to 24 (tests fix it).
    std::function<int()> drawTurns;
    // Called with the prize when the wheel stops (RouleteUI::OnSpinComplete by default).
    std::function<void(int32_t)> onSpinComplete;

    void OnSpinBtnClick();
    void SpinBtnOption(bool isenable);
    // The segment a prize stops on: its place on the wheel, or when it is not there the
    // segment of the nearest value (so the wheel never shows one amount and pays another).
    int TargetOf(int64_t prizeValue) const;
    // The rotation the wheel ends at for a target after `turns` whole turns.
    int MaxAngle(int target, int turns) const;
    // The segment under the pointer at a rotation (degrees).
    static int IndexAt(float degrees);
    engine::Ref<engine::Node> disc() const { return disc_; }

    void onAwake() override;
    void onDestroy() override;

private:
    engine::Routine SpinTheWheel(float time, float maxAngle);
    engine::Ref<engine::Node> disc_;
    bool spun_ = false;
};
