#pragma once
// Rich text markup: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> ... </color> (nested),
// <b> ... </b>; entities &lt; &gt; &amp;. Anything else is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"

namespace engine {

struct TextSpan {
    std::string text;  // may contain '\n'
    Color color;
    bool bold = false;
};

// Splits marked-up text into spans of one style; adjacent spans of equal style are merged.
std::vector<TextSpan> parseRichText(std::string_view markup, Color baseColor);
// The text without markup.
std::string stripRichText(std::string_view markup);
// Makes untrusted text (player names, chat) show literally inside rich text: no tags injected.
std::string escapeRichText(std::string_view text);

}  // namespace engine
