#pragma once
// Short notices for the player. Phones show them as OS toasts; the desktop keeps a queue that an
// overlay at the bottom of the window draws.
#include <string>

namespace platform {

class Toast {
public:
    virtual ~Toast() = default;
    // durationCode follows the phone's convention: 1 is long, anything else is short.
    virtual void show(const std::string& text, int durationCode) = 0;
};

// How long a notice with this duration code stays up, in real seconds.
double toastSeconds(int durationCode);

}  // namespace platform
