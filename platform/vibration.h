#pragma once
// A short buzz of the device (the start of the player's turn).
namespace platform {

class Vibration {
public:
    virtual ~Vibration() = default;
    virtual void vibrate() = 0;
};

// Desktops have no motor; the buzz is counted so the gallery and logs can show it happened.
class DesktopVibration : public Vibration {
public:
    void vibrate() override { ++count_; }
    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace platform
