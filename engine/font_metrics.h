#pragma once
// Text measurement for layout. The renderer supplies the real one; without it a deterministic
// approximation is used (headless runs and tests get identical layouts on every machine).
#include <string_view>

namespace engine {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Width in pixels of one line of UTF-8 text at the given pixel size.
    virtual float textWidth(std::string_view utf8, float fontSize, bool bold) const = 0;
    // Distance between baselines of consecutive lines.
    virtual float lineHeight(float fontSize) const = 0;

    // The metrics text layout uses now; never null.
    static const FontMetrics& current();
    // Installs metrics (null restores the approximation). The object must outlive its use.
    static void setCurrent(const FontMetrics* metrics);
};

// Every code point is 0.5 em wide (0.55 em bold); lines are 1.2 em apart.
class ApproxFontMetrics : public FontMetrics {
public:
    float textWidth(std::string_view utf8, float fontSize, bool bold) const override;
    float lineHeight(float fontSize) const override { return fontSize * 1.2f; }
};

}  // namespace engine
