#pragma once
// fishEyeView: attached to one item of a horizontally scrolled row (added as the item's child),
// it shrinks the item the further it stands from the middle: full size at world x = 0, down to
// `downScale` at `widthLimit` and beyond. Worked on every physics step.
#include "engine/node.h"

class fishEyeView : public engine::Node {
public:
    engine::Node* myWidget = nullptr;  // the item, taken when the effect starts
    float downScale = 0.6f;
    float widthLimit = 70;
    float dist = 0;  // the last clamped distance

    void onStart() override;
    void fixedUpdate() override;
};
