#pragma once
// Easing curves as a (transition, ease) pair. Every curve maps 0 to exactly 0 and 1 to exactly 1.

namespace engine {

enum class Trans { Linear, Sine, Quad, Expo, Back, Bounce };
enum class Ease { In, Out, InOut };

// t in 0..1 (clamped); back overshoots in between, by design.
float ease(Trans trans, Ease ease, float t);

}  // namespace engine
