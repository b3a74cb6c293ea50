/*
 * Shrinks the parent item by its world x distance from zero: 35 of 70 gives a scale of 0.8.
 */
#include "effects/fish_eye_view.h"

#include <algorithm>
#include <cmath>

void fishEyeView::onStart() { myWidget = parent(); }

void fishEyeView::fixedUpdate() {
    if (!myWidget || widthLimit <= 0) return;
    dist = std::clamp(std::fabs(myWidget->position().x), 0.0f, widthLimit);
    const float s = 1 + (downScale - 1) * (dist / widthLimit);
    myWidget->setLocalScale(s);
}
