#pragma once
// EscapeCloses: put under a pop-up's close button, it makes Escape (the back key) press that
// button while it can be seen and pressed, so the topmost pop-up closes the way a click would.
#include "engine/node.h"

namespace screens {

class EscapeCloses : public engine::Node {
public:
    bool onBackKey() override;
};

}  // namespace screens
