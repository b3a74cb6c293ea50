#include "engine/input.h"

namespace engine {

namespace {
unsigned bit(Key key) { return 1u << static_cast<unsigned>(key); }
}  // namespace

bool Input::getKeyDown(Key key) { return (visible_ & bit(key)) != 0; }
void Input::pressKey(Key key) { pressed_ |= bit(key); }

// Keys injected between two ticks become visible for the whole of the next tick.
void Input::beginFrame() {
    visible_ = pressed_;
    pressed_ = 0;
}

void Input::endFrame() { visible_ = 0; }

void Input::reset() {
    pressed_ = visible_ = 0;
    pointer_ = {};
    held_ = false;
}

}  // namespace engine
