#pragma once
// The desktop toast: notices wait their turn and each stays up for its duration. The overlay
// that draws it advances it with real time, so a paused game still shows its notices.
#include "platform/toast.h"

#include <deque>
#include <optional>

namespace platform {

class ToastQueue : public Toast {
public:
    void show(const std::string& text, int durationCode) override;

    // Moves the clock on by real seconds; expired notices leave and the next one starts.
    void advance(double seconds);

    // The notice on screen now, if any.
    std::optional<std::string> current() const;
    // Seconds the current notice has been up (0 when none): lets the overlay fade it in and out.
    double shownFor() const { return shownFor_; }
    double currentDuration() const;
    size_t pending() const { return notices_.size(); }

private:
    struct Notice {
        std::string text;
        double seconds;
    };
    std::deque<Notice> notices_;
    double shownFor_ = 0;
};

}  // namespace platform
