/*
 * Measures the children along the main axis, optionally resizes the group to fit, then walks a
 * cursor through them, setting sizes and pivot-based positions. Local y points up, so rows measure
 * from the bottom edge while columns run down from the top.
 */
#include "engine/ui/layout.h"

namespace engine {

void LayoutGroup::layoutNow() {
    std::vector<Node*> items;
    for (auto& c : children())
        if (c->activeSelf() && !c->isPendingDestroy()) items.push_back(c.get());
    bool horizontal = axis_ == Axis::Horizontal;
    float mainPad = horizontal ? padding.left + padding.right : padding.top + padding.bottom;

    float total = 0;
    // Spacing goes only between items: three of 10 with spacing 2 make 34.
    for (size_t i = 0; i < items.size(); ++i)
        total += (horizontal ? items[i]->size().x : items[i]->size().y) + (i ? spacing : 0);
    if (fitContent) {
        Vec2 s = size();
        if (horizontal) s.x = total + mainPad;
        else s.y = total + mainPad;
        // Must come before localRect(), which the inner rectangle and leftover space are taken
        // from.
        setSize(s);
    }
    Rect r = localRect();
    Rect inner{r.x + padding.left, r.y + padding.bottom, r.w - padding.left - padding.right,
               r.h - padding.top - padding.bottom};
    float leftover = (horizontal ? inner.w : inner.h) - total;
    // Leftover is negative when the children overflow; Center then lets them stick out equally at
    // both ends.
    float lead = mainAlignment == Align::Start ? 0 : mainAlignment == Align::Center ? leftover / 2 : leftover;
    float cursor = lead;

    for (Node* n : items) {
        Vec2 s = n->size();
        if (stretchCross) (horizontal ? s.y : s.x) = horizontal ? inner.h : inner.w;
        n->setSize(s);
        Vec2 p = n->pivot();
        Vec3 pos = n->localPosition();
        if (horizontal) {
            pos.x = inner.x + cursor + p.x * s.x;
            float free = inner.h - s.y;
            // Start means the top of a row, so all the free height goes below the child.
            float bottom = childAlignment == Align::Start    ? inner.y + free
                           : childAlignment == Align::Center ? inner.y + free / 2
                                                             : inner.y;
            pos.y = bottom + p.y * s.y;
            cursor += s.x + spacing;
        } else {
            float top = inner.y + inner.h - cursor;
            // From the top edge down to the pivot: height 20 with pivot 0.25 puts it 15 lower.
            pos.y = top - (1 - p.y) * s.y;
            float free = inner.w - s.x;
            float left = childAlignment == Align::Start    ? inner.x
                         : childAlignment == Align::Center ? inner.x + free / 2
                                                           : inner.x + free;
            pos.x = left + p.x * s.x;
            cursor += s.y + spacing;
        }
        n->setLocalPosition(pos);
    }
}

}  // namespace engine
