#pragma once
// Opening an address in the player's web browser (store page, help links).
#include <string>

namespace platform {

class Browser {
public:
    virtual ~Browser() = default;
    // Returns false when the address is refused (not http/https) or no browser could be started.
    virtual bool open(const std::string& url) = 0;
};

// Only plain web addresses leave the game: "http://" or "https://" (any letter case), a host,
// and no spaces or control characters.
bool isWebAddress(const std::string& url);

// Starts the desktop's opener program with the address as its single argument, without a shell,
// so nothing in the address is ever interpreted as a command.
class DesktopBrowser : public Browser {
public:
    explicit DesktopBrowser(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    bool open(const std::string& url) override;

private:
    std::string opener_;
};

}  // namespace platform
