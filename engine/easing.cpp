#include "engine/easing.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The "in" form of each transition; out and in-out are derived from it.
float easeIn(Trans trans, float t) {
    switch (trans) {
        case Trans::Linear: return t;
        case Trans::Sine: return 1 - std::cos(t * kPi / 2);
        case Trans::Quad: return t * t;
        case Trans::Expo: return std::pow(2.0f, 10 * t - 10);
        case Trans::Back: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            return c3 * t * t * t - c1 * t * t;
        }
        case Trans::Bounce: return 1 - bounceOut(1 - t);
    }
    return t;
}

}  // namespace

float ease(Trans trans, Ease e, float t) {
    // The end points are exact whatever the curve's arithmetic gives there.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::In: return easeIn(trans, t);
        case Ease::Out: return 1 - easeIn(trans, 1 - t);
        case Ease::InOut: return t < 0.5f ? easeIn(trans, 2 * t) / 2 : 1 - easeIn(trans, 2 - 2 * t) / 2;
    }
    return t;
}

}  // namespace engine
