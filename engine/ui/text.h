#pragma once
// Rich text in the node's rectangle: size, alignment, colour, word wrap. Markup as in
// rich_text.h; use Text::escape() for anything a player typed before it enters the markup.
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/rich_text.h"

namespace engine {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Node {
public:
    // One laid-out span: local coordinates of its top-left corner (y up, so top > bottom).
    struct Run {
        std::string text;
        Color color;
        bool bold = false;
        float x = 0, top = 0, width = 0;
    };

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }
    void setFontSize(float size) { fontSize_ = size; }
    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign a) { align_ = a; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool richText() const { return rich_; }
    void setRichText(bool on) { rich_ = on; }
    bool wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    // While wrapping, a word wider than the whole line is broken where it overflows (text that
    // players type); otherwise it runs past the edge.
    bool breakLongWords() const { return breakWords_; }
    void setBreakLongWords(bool on) { breakWords_ = on; }
    bool bold() const { return bold_; }
    void setBold(bool on) { bold_ = on; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float factor) { lineSpacing_ = factor; }

    std::string plainText() const;
    // Width of the widest line and total height, unwrapped (for layouts and fitting).
    Vec2 preferredSize() const;
    // Lines and spans in local space for the current rectangle, alignment and font metrics;
    // kept until one of them changes.
    const std::vector<Run>& layout() const;
    static std::string escape(std::string_view untrusted) { return escapeRichText(untrusted); }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    std::string text_;
    float fontSize_ = 24;
    TextAlign align_ = TextAlign::MiddleCenter;
    Color color_ = Color::white();
    bool rich_ = true;
    bool wrap_ = true;
    bool breakWords_ = false;
    bool bold_ = false;
    float lineSpacing_ = 1;

    struct LayoutKey {
        std::string text;
        float fontSize, lineSpacing;
        TextAlign align;
        Color color;
        bool rich, wrap, breakWords, bold;
        Vec2 size, pivot;
        const void* metrics;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable LayoutKey cacheKey_{};
    mutable std::vector<Run> cache_;
    mutable bool cached_ = false;
};

}  // namespace engine
