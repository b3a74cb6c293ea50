/*
 * Turns a pointer click into a sound and a handler call, and darkens the image to show its state.
 * Down and up only set the flag that draw() reads.
 */
#include "engine/ui/button.h"

#include "engine/audio.h"

namespace engine {

namespace {
bool clickSound = true;
}  // namespace

bool Button::clickSoundOn() { return clickSound; }
void Button::setClickSoundOn(bool on) { clickSound = on; }

void Button::click() {
    if (!interactableInHierarchy() || !activeInHierarchy()) return;
    auto self = shared_from_this();  // the handler may destroy this button
    if (clickSound && !silent_) Audio::current().play(0);
    // Copies, so a handler that replaces onClick or the command does not destroy what it is
    // running on.
    auto handler = onClick;
    std::string command = command_;
    if (handler) handler(command);
}

bool Button::onPointerDown(PointerEvent&) {
    pressed_ = true;
    return true;
}

bool Button::onPointerUp(PointerEvent&) {
    pressed_ = false;
    return true;
}

bool Button::onPointerClick(PointerEvent&) {
    click();
    return true;
}

void Button::draw(Renderer& renderer, const DrawState& state) {
    // Image::draw() reads the stored colour, so the tint is set there and undone afterwards; left
    // in place, it would darken further every frame.
    Color base = color();
    if (!interactableInHierarchy()) setColor({base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, base.a});
    else if (pressed_) setColor({base.r * 0.8f, base.g * 0.8f, base.b * 0.8f, base.a});
    Image::draw(renderer, state);
    setColor(base);
}

}  // namespace engine
