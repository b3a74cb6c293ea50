#pragma once
// The system copy buffer.
#include <string>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() = 0;
};

// The desktop's clipboard through SDL. Without a video subsystem (headless runs) the text is
// kept in the process, so copy and paste inside the game still work.
class DesktopClipboard : public Clipboard {
public:
    void setText(const std::string& text) override;
    std::string text() override;

private:
    std::string local_;
};

}  // namespace platform
