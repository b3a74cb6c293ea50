#pragma once
// Arranges the active children in a row or a column inside the node's rectangle, in sibling
// order, each frame (lateUpdate) or on layoutNow().
#include "engine/node.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Node {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Align { Start, Center, End };  // along the cross axis and for leftover space

    explicit LayoutGroup(Axis axis) : axis_(axis) {}

    float spacing = 0;
    Padding padding;
    Align childAlignment = Align::Start;  // cross axis
    Align mainAlignment = Align::Start;   // leftover space on the main axis
    bool stretchCross = false;            // children take the full cross size
    bool fitContent = false;              // the group's main size follows its children

    void layoutNow();
    void lateUpdate() override { layoutNow(); }

private:
    Axis axis_;
};

class HorizontalLayout : public LayoutGroup {
public:
    HorizontalLayout() : LayoutGroup(Axis::Horizontal) {}
};

class VerticalLayout : public LayoutGroup {
public:
    VerticalLayout() : LayoutGroup(Axis::Vertical) {}
};

}  // namespace engine
