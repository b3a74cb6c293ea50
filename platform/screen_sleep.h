#pragma once
// Keeping the screen awake while the game runs: a table is watched more than it is touched.
namespace platform {

class ScreenSleep {
public:
    virtual ~ScreenSleep() = default;
    virtual void setKeepScreenOn(bool on) = 0;
};

// The desktop form holds off the screen saver through SDL. A wish made before the window
// exists is remembered and applied when the window calls apply().
class DesktopScreenSleep : public ScreenSleep {
public:
    void setKeepScreenOn(bool on) override;
    void apply();
    bool keepScreenOn() const { return on_; }

private:
    bool on_ = true;
};

}  // namespace platform
