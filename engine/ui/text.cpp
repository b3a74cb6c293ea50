/*
 * Breaks styled text into lines, places them in the node's rectangle and sends them to the
 * renderer. The text becomes spans, breakLines() measures these into runs positioned from the
 * start of their line, and layout() shifts the runs to local coordinates and caches them for
 * draw(). preferredSize() breaks lines the same way but with unlimited width and without the
 * cache.
 */
#include "engine/ui/text.h"

#include <cmath>
#include <limits>

#include "engine/font_metrics.h"
#include "engine/renderer.h"

namespace engine {

namespace {

struct Line {
    std::vector<Text::Run> runs;
    float width = 0;    // including trailing spaces
    float trimmed = 0;  // without them, used for alignment
};

void addPiece(Line& line, std::string_view piece, const TextSpan& span, bool bold, float width) {
    // Neighbouring pieces of the same style are merged, so a line in one colour and weight is a
    // single run.
    if (!line.runs.empty() && line.runs.back().color == span.color && line.runs.back().bold == bold) {
        line.runs.back().text.append(piece);
        line.runs.back().width += width;
    } else {
        line.runs.push_back({std::string(piece), span.color, bold, line.width, 0, width});
    }
    line.width += width;
}

// The length of the longest run of whole UTF-8 characters at the start of `word` that fits in
// `maxWidth`, and at least one character.
size_t fittingPrefix(std::string_view word, float fontSize, bool bold, float maxWidth) {
    const FontMetrics& fm = FontMetrics::current();
    size_t fits = 0;
    while (fits < word.size()) {
        size_t next = fits + 1;
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
        // The first character is taken even if it is too wide, so the caller moves forward on each
        // pass. The 0.01 allows for rounding in the measured widths.
        if (fits > 0 && fm.textWidth(word.substr(0, next), fontSize, bold) > maxWidth + 0.01f) break;
        fits = next;
    }
    return fits;
}

std::vector<Line> breakLines(const std::vector<TextSpan>& spans, bool forceBold, float fontSize, float maxWidth,
                             bool breakWords = false) {
    const FontMetrics& fm = FontMetrics::current();
    // Starting with one line gives empty text the height of a line.
    std::vector<Line> lines(1);
    for (const auto& span : spans) {
        bool bold = span.bold || forceBold;
        std::string_view rest = span.text;
        while (!rest.empty()) {
            if (rest.front() == '\n') {
                lines.emplace_back();
                rest.remove_prefix(1);
                continue;
            }
            // A word and the spaces after it.
            size_t wordEnd = 0;
            while (wordEnd < rest.size() && rest[wordEnd] != ' ' && rest[wordEnd] != '\n') ++wordEnd;
            // A word wider than a whole line is broken where it overflows, between characters.
            if (breakWords && maxWidth > 0 &&
                fm.textWidth(rest.substr(0, wordEnd), fontSize, bold) > maxWidth + 0.01f) {
                if (lines.back().width > 0) lines.emplace_back();
                const size_t cut = fittingPrefix(rest.substr(0, wordEnd), fontSize, bold, maxWidth);
                // A lone character wider than the line leaves nothing to cut and is placed as an
                // ordinary word below.
                if (cut < wordEnd) {
                    const float w = fm.textWidth(rest.substr(0, cut), fontSize, bold);
                    addPiece(lines.back(), rest.substr(0, cut), span, bold, w);
                    lines.back().trimmed = lines.back().width;
                    lines.emplace_back();
                    rest.remove_prefix(cut);
                    continue;
                }
            }
            size_t end = wordEnd;
            while (end < rest.size() && rest[end] == ' ') ++end;
            std::string_view piece = rest.substr(0, end);
            float wordWidth = fm.textWidth(rest.substr(0, wordEnd), fontSize, bold);
            // Only the word counts against the width, not the spaces after it: at 60 of 100, a
            // word of 40 stays and one of 45 wraps. An empty line takes any word, which avoids a
            // blank line before it.
            if (lines.back().width > 0 && lines.back().width + wordWidth > maxWidth + 0.01f) lines.emplace_back();
            addPiece(lines.back(), piece, span, bold, fm.textWidth(piece, fontSize, bold));
            // Takes off the last piece's spaces only: with a line of 60 and a piece of 50 whose
            // word is 40, trimmed is 50.
            lines.back().trimmed = lines.back().width - (fm.textWidth(piece, fontSize, bold) - wordWidth);
            rest.remove_prefix(end);
        }
    }
    return lines;
}

}  // namespace

std::string Text::plainText() const { return rich_ ? stripRichText(text_) : text_; }

static std::vector<TextSpan> spansOf(const Text& t) {
    if (t.richText()) return parseRichText(t.text(), t.color());
    return {{t.text(), t.color(), false}};
}

Vec2 Text::preferredSize() const {
    // With no width limit, lines end only at '\n'.
    auto lines = breakLines(spansOf(*this), bold_, fontSize_, std::numeric_limits<float>::infinity());
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.trimmed);
    return {w, float(lines.size()) * FontMetrics::current().lineHeight(fontSize_) * lineSpacing_};
}

const std::vector<Text::Run>& Text::layout() const {
    // Size and pivot are part of the key because the runs are placed from localRect(); the metrics
    // are compared by address, so switching to another metrics object causes a new layout.
    LayoutKey key{text_, fontSize_,   lineSpacing_, align_, color_,  rich_,
                  wrap_, breakWords_, bold_,        size(), pivot(), &FontMetrics::current()};
    if (cached_ && key == cacheKey_) return cache_;
    cacheKey_ = std::move(key);
    cached_ = true;
    Rect r = localRect();
    float maxWidth = wrap_ ? r.w : std::numeric_limits<float>::infinity();
    auto lines = breakLines(spansOf(*this), bold_, fontSize_, maxWidth, breakWords_);
    float lh = FontMetrics::current().lineHeight(fontSize_) * lineSpacing_;
    float total = lh * float(lines.size());
    // Relies on TextAlign listing its values in rows of three: MiddleRight is 5, giving column 2
    // and row 1.
    int col = static_cast<int>(align_) % 3, row = static_cast<int>(align_) / 3;
    // Top edge of the first line, with y up: for 40 of text in a rectangle from 0 to 100, upper
    // gives 100, middle 70 and lower 40.
    float top = row == 0 ? r.y + r.h : row == 1 ? r.y + r.h / 2 + total / 2 : r.y + total;
    std::vector<Run>& out = cache_;
    out.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - line.trimmed) / 2 : r.x + r.w - line.trimmed;
        for (auto& run : line.runs) {
            run.x += x;
            run.top = top - lh * float(i);
            out.push_back(std::move(run));
        }
    }
    return out;
}

void Text::draw(Renderer& renderer, const DrawState& state) {
    if (text_.empty()) return;
    // How long one local unit of height is on screen, used to scale the font size.
    float scale = state.screen.applyVector({0, 1}).length();
    if (scale <= 0) return;
    TextDraw d;
    d.name = name();
    for (const auto& run : layout()) {
        // Runs of spaces draw nothing, and the runs after them already have their width in x.
        if (run.text.find_first_not_of(' ') == std::string::npos) continue;
        Color c = run.color.withAlpha(run.color.a * state.alpha);
        if (c.a <= 0) continue;
        d.runs.push_back({run.text, c, state.screen.apply({run.x, run.top}), fontSize_ * scale, run.bold});
    }
    if (!d.runs.empty()) renderer.drawText(d);
}

}  // namespace engine
