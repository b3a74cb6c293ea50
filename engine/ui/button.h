#pragma once
// A pressable image carrying one command string. A click (when interactable) plays sound 0
// through Audio::current() first, unless click sounds are off, then calls onClick(command).
#include <functional>
#include <string>

#include "engine/ui/image.h"

namespace engine {

class Button : public Image {
public:
    const std::string& command() const { return command_; }
    void setCommand(std::string command) { command_ = std::move(command); }
    // Capture the button (or its screen) as a Ref, not a shared_ptr: the handler lives inside
    // the button, and a shared_ptr to it there keeps it alive forever.
    std::function<void(const std::string& command)> onClick;

    // What a pointer click does (sound, then handler); nothing when not interactable.
    void click();
    bool isPressed() const { return pressed_; }

    // The player's sound switch: off silences every button's click at once.
    static bool clickSoundOn();
    static void setClickSoundOn(bool on);
    // A press that changes nothing (the page already shown, a form on its way out) is still
    // handled, but not heard: a click promises that something happened.
    bool silent() const { return silent_; }
    void setSilent(bool on) { silent_ = on; }

    bool onPointerDown(PointerEvent&) override;
    bool onPointerUp(PointerEvent&) override;
    bool onPointerClick(PointerEvent&) override;
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    std::string command_;
    bool pressed_ = false;
    bool silent_ = false;
};

}  // namespace engine
