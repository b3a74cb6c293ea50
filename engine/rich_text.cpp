/*
 * Turns markup into styled spans in one pass from left to right, with a stack of open styles whose
 * top applies to the next piece of text. Tags push or remove styles, entities become single
 * characters, and whatever is not recognised is output literally. Stripping reuses the parser and
 * joins the span texts, while escaping does the reverse job of making text survive parsing
 * unchanged.
 */
#include "engine/rich_text.h"

#include <optional>

namespace engine {

namespace {

// Holds the complete style in force, not just what its tag changed, so the top of the stack is
// enough to style text.
struct Style {
    Color color;
    bool bold;
    char tag;  // 'c' colour, 'b' bold, 0 the base
};

void append(std::vector<TextSpan>& out, std::string_view text, const Style& s) {
    if (text.empty()) return;
    if (!out.empty() && out.back().color == s.color && out.back().bold == s.bold) {
        out.back().text.append(text);
        return;
    }
    out.push_back({std::string(text), s.color, s.bold});
}

// Removes one matching pair of quotes; a lone or mismatched quote stays. The result is a view into
// the input.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Length of a known entity at the start of `s` and what it stands for.
std::optional<std::pair<size_t, char>> entity(std::string_view s) {
    if (s.starts_with("&lt;")) return std::pair<size_t, char>{4, '<'};
    if (s.starts_with("&gt;")) return std::pair<size_t, char>{4, '>'};
    if (s.starts_with("&amp;")) return std::pair<size_t, char>{5, '&'};
    return std::nullopt;
}

}  // namespace

std::vector<TextSpan> parseRichText(std::string_view m, Color base) {
    std::vector<TextSpan> out;
    // The base entry stays at index 0, so stack.back() is valid even after stray closing tags.
    std::vector<Style> stack{{base, false, 0}};
    size_t i = 0;
    while (i < m.size()) {
        char c = m[i];
        if (c == '&') {
            if (auto e = entity(m.substr(i))) {
                // The decoded character goes straight to the output and is not scanned again, so
                // &lt;b&gt; shows as <b> and opens no tag.
                append(out, std::string_view(&e->second, 1), stack.back());
                i += e->first;
                continue;
            }
        }
        if (c == '<') {
            size_t close = m.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = m.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag.starts_with("color=")) {
                    if (auto col = Color::parse(unquote(tag.substr(6))))
                        stack.push_back({*col, stack.back().bold, 'c'});
                    else handled = false;
                } else if (tag == "b") {
                    stack.push_back({stack.back().color, true, 'b'});
                } else if (tag == "/color" || tag == "/b") {
                    // Closes the innermost open tag of its kind; a stray one is dropped.
                    char kind = tag == "/b" ? 'b' : 'c';
                    // Runs from the top down to index 1: with three entries it tries 2, then 1;
                    // with the base alone it does nothing.
                    for (size_t k = stack.size(); k-- > 1;)
                        if (stack[k].tag == kind) {
                            stack.erase(stack.begin() + std::ptrdiff_t(k));
                            break;
                        }
                    // Styles opened inside keep their own colour but lose what was closed.
                    for (size_t k = 1; k < stack.size(); ++k) {
                        // In <color=#FF0000><b>x</color>y, the bold entry had copied the red; it
                        // now takes the base colour, so y is bold but not red. Going upwards lets
                        // each entry copy from one already corrected.
                        if (stack[k].tag == 'b') stack[k].color = stack[k - 1].color;
                        if (stack[k].tag == 'c') stack[k].bold = stack[k - 1].bold;
                    }
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Searching from i + 1 keeps a rejected '<' or '&' as text and guarantees progress. In "1
        // < 2 <b>x</b>", "< 2 " is output literally and <b> still works.
        size_t next = m.find_first_of("<&", i + 1);
        if (next == std::string_view::npos) next = m.size();
        append(out, m.substr(i, next - i), stack.back());
        i = next;
    }
    return out;
}

std::string stripRichText(std::string_view markup) {
    std::string out;
    for (auto& span : parseRichText(markup, Color::white())) out += span.text;
    return out;
}

std::string escapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // '&' needs escaping as well: a typed "&lt;" becomes "&amp;lt;", which parses back to
        // "&lt;" and not to '<'.
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out.push_back(c);
    }
    return out;
}

}  // namespace engine
