/*
 * Edits a UTF-8 string at a caret counted in code points and mirrors it into a child text node.
 * Typing, pasting and setting all pass through filtered(), which applies the content type and the
 * limit. User edits end in changed(), which redraws and then notifies. refreshDisplay() rebuilds
 * the visible string from text_, caret_ and focused_, so the child's text is never the source of
 * truth. Code that changes text_ must keep caret_ within its length and convert it with
 * utf8::offset() before touching bytes.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/event_system.h"
#include "engine/font_metrics.h"
#include "engine/time.h"
#include "engine/utf8.h"

namespace engine {

namespace {

// The room between the field's edge and its text: a little less in a very small field.
constexpr float kMargin = 12;

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void InputField::onAwake() {
    setColor(Color::white());
    textNode_ = addChild<Text>("Text");
    textNode_->setAlignment(TextAlign::MiddleLeft);
    textNode_->setColor(Color::black());
    // Picks up a line mode chosen before the child existed, when setMultiLine() could only store
    // the flag.
    textNode_->setWrap(multiLine_);
    placeholder_ = addChild<Text>("Placeholder");
    placeholder_->setAlignment(TextAlign::MiddleLeft);
    placeholder_->setColor(Color::rgba8(128, 128, 128));
    refreshDisplay();
}

// Keeps what the content type and the line mode allow, then what fits under the limit.
std::string InputField::filtered(std::string_view in, size_t insertAt) const {
    std::string out;
    size_t existing = utf8::length(text_);
    // Code points still free: limit 5 with 3 present leaves 2, and text already over the limit
    // leaves 0 rather than wrapping round as an unsigned value.
    size_t room = limit_ > 0 ? (size_t(limit_) > existing ? size_t(limit_) - existing : 0) : SIZE_MAX;
    bool hasDot = text_.find('.') != std::string::npos;
    bool hasMinus = text_.find('-') != std::string::npos;
    size_t count = 0;
    for (size_t i = 0; i < in.size() && count < room;) {
        size_t start = i;
        char32_t c = utf8::next(in, i);
        // Where this character would land in the field, counting only those kept so far. A minus
        // is accepted only at position 0.
        size_t pos = insertAt + count;
        bool ok;
        if (c == '\n' || c == '\r') {
            // A carriage return is always dropped, so a pasted CR LF pair leaves one line feed in
            // a multi-line Standard field.
            ok = multiLine_ && c == '\n' && contentType_ == ContentType::Standard;
        } else if (c < 0x20 || c == 0x7F || c == U'\uFFFD') {
            ok = false;
        } else {
            switch (contentType_) {
                case ContentType::IntegerNumber: ok = isDigit(c) || (c == '-' && pos == 0 && !hasMinus); break;
                case ContentType::DecimalNumber:
                    // The flags cover both the existing text and what this call has kept: "1.2.3"
                    // set on a decimal field becomes "1.23".
                    ok = isDigit(c) || (c == '-' && pos == 0 && !hasMinus) || (c == '.' && !hasDot);
                    break;
                case ContentType::Pin: ok = isDigit(c); break;
                case ContentType::Alphanumeric: ok = isDigit(c) || isAsciiLetter(c); break;
                case ContentType::Name: ok = c >= 0x80 || isAsciiLetter(c) || c == ' ' || c == '\'' || c == '-'; break;
                case ContentType::EmailAddress:
                    // The ASCII test must come before the cast to char, which would cut U+0140
                    // down to 0x40 and let it pass as '@'.
                    ok =
                        c < 0x80 && (isDigit(c) || isAsciiLetter(c) ||
                                     std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(char(c)) != std::string_view::npos);
                    break;
                default: ok = true;
            }
        }
        if (!ok) continue;
        if (c == '.') hasDot = true;
        if (c == '-') hasMinus = true;
        // Copies the character's original bytes, while count advances by one code point whatever
        // its byte length.
        out.append(in.substr(start, i - start));
        ++count;
    }
    return out;
}

void InputField::setText(std::string_view text) {
    // Compares the result after filtering, so setting text that ends up the same does not notify,
    // though the caret still moves to the end.
    std::string before = text_;
    setTextWithoutNotify(text);
    if (text_ != before && onValueChanged) onValueChanged(text_);
}

void InputField::setTextWithoutNotify(std::string_view text) {
    // Emptied first so that filtered() measures the limit, the dot and the minus against an empty
    // field, not the text being replaced. The argument must therefore not be a view into text_.
    text_.clear();
    text_ = filtered(text, 0);
    caret_ = utf8::length(text_);
    refreshDisplay();
}

void InputField::setCaret(size_t codePoint) {
    caret_ = std::min(codePoint, utf8::length(text_));
    refreshDisplay();
}

void InputField::setCharacterLimit(int limit) {
    limit_ = limit < 0 ? 0 : limit;
    if (limit_ > 0 && utf8::length(text_) > size_t(limit_)) {
        // Cuts from the end on a code point boundary, so no multi-byte character is split; the
        // caret is then pulled back if it lay in the removed part.
        text_.resize(utf8::offset(text_, size_t(limit_)));
        caret_ = std::min(caret_, size_t(limit_));
        changed();
    }
}

void InputField::setContentType(ContentType type) {
    contentType_ = type;
    // Filters the current text again under the new type: "a1b2" becomes "12" for IntegerNumber.
    // The copy is needed because text_ is cleared before the argument is read.
    setText(std::string(text_));
}

void InputField::changed() {
    refreshDisplay();
    if (onValueChanged) onValueChanged(text_);
}

void InputField::insert(std::string_view in) {
    if (readOnly_) return;
    // The caret position goes along because the minus rule depends on where the text lands. If
    // nothing survives the filter, there is no redraw and no notification.
    std::string add = filtered(in, caret_);
    if (add.empty()) return;
    text_.insert(utf8::offset(text_, caret_), add);
    caret_ += utf8::length(add);
    changed();
}

void InputField::activate() {
    if (auto* es = EventSystem::current()) es->setFocus(this);
}

void InputField::deactivate() {
    // Checks ownership first, so ending this edit cannot take the focus from another field.
    if (auto* es = EventSystem::current(); es && es->focused() == this) es->setFocus(nullptr);
}

void InputField::onFocusChanged(bool focused) {
    // Ignores a repeated state, so onEndEdit runs once for each loss of focus and the caret does
    // not jump to the end again.
    if (focused_ == focused) return;
    focused_ = focused;
    if (focused) caret_ = utf8::length(text_);
    refreshDisplay();
    if (!focused && onEndEdit) onEndEdit(text_);
}

void InputField::onKeyDown(Key key) {
    size_t len = utf8::length(text_);
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0 && !readOnly_) {
                // Both ends are byte offsets of code point boundaries: after a two-byte character
                // at the start, caret 1 gives the range 0 to 2, and both bytes go.
                size_t from = utf8::offset(text_, caret_ - 1), to = utf8::offset(text_, caret_);
                text_.erase(from, to - from);
                --caret_;
                changed();
            }
            break;
        case Key::Delete:
            if (caret_ < len && !readOnly_) {
                size_t from = utf8::offset(text_, caret_), to = utf8::offset(text_, caret_ + 1);
                // The caret stays put, since the text after it moves up to meet it.
                text_.erase(from, to - from);
                changed();
            }
            break;
        case Key::Left:
            if (caret_ > 0) --caret_;
            break;
        case Key::Right:
            if (caret_ < len) ++caret_;
            break;
        case Key::Home: caret_ = 0; break;
        case Key::End: caret_ = len; break;
        case Key::Enter:
            if (onSubmit) {
                auto submit = onSubmit;  // the action may close the form and this field with it
                // Keeps the field alive through the call, as text_ is passed by reference.
                // Returning straight afterwards avoids redrawing a form that may have closed.
                auto self = shared_from_this();
                submit(text_);
                return;
            }
            if (multiLine_) insert("\n");
            else deactivate();
            break;
        default: break;
    }
    refreshDisplay();
}

void InputField::onTextInput(std::string_view in) { insert(in); }

void InputField::onPaste(std::string_view in) {
    if (multiLine_) {
        insert(in);
        return;
    }
    // A pasted block becomes one line: breaks turn into spaces rather than vanishing.
    std::string flat(in);
    // Working byte by byte is fine in UTF-8, where these two values never occur inside a
    // multi-byte character. Number and Pin fields then drop the spaces in filtered().
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    insert(flat);
}

void InputField::setMultiLine(bool on) {
    multiLine_ = on;
    if (textNode_) textNode_->setWrap(on);
}

bool InputField::onPointerDown(PointerEvent&) { return interactable(); }

bool InputField::onPointerClick(PointerEvent& e) {
    if (focused_) setCaret(caretAt(e.worldPosition));
    return true;
}

// Lays the shown text out without the caret bar and finds the character boundary nearest to
// the point: the line under it, then the closest gap between two characters on that line.
size_t InputField::caretAt(Vec2 world) {
    std::string shown = shownText();
    fitInside(*textNode_);
    // The caret bar has a width of its own and would shift the characters after it, so the text is
    // measured without it.
    textNode_->setText(escapeRichText(shown));
    const auto runs = textNode_->layout();  // a copy: refreshDisplay() relays the text below
    refreshDisplay();
    if (runs.empty()) return 0;
    Vec2 p = textNode_->worldToLocal(world);
    const FontMetrics& fm = FontMetrics::current();
    float lineHeight = fm.lineHeight(textNode_->fontSize()) * textNode_->lineSpacing();

    // Runs are the shown text in order with its line breaks taken out: recover where each starts.
    std::vector<size_t> starts;
    // For "ab\ncd" the runs "ab" and "cd" start at code points 0 and 3: the skipped break still
    // counts, so a click after 'c' gives caret 4.
    size_t byte = 0, codePoint = 0;
    for (const auto& run : runs) {
        while (byte < shown.size() && shown[byte] == '\n') ++byte, ++codePoint;
        starts.push_back(codePoint);
        byte += run.text.size();
        codePoint += utf8::length(run.text);
    }
    // The line whose middle is nearest to the point.
    float lineTop = runs.front().top, nearest = -1;
    for (const auto& run : runs) {
        // Local y points up, so the middle lies below the top: top 20 with line height 10 gives
        // 15.
        float d = std::fabs(p.y - (run.top - lineHeight / 2));
        if (nearest < 0 || d < nearest) {
            nearest = d;
            lineTop = run.top;
        }
    }

    size_t best = 0;
    float bestDistance = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        // Exact comparison works because lineTop was copied from one of these runs; runs sharing a
        // line share the search.
        if (run.top != lineTop) continue;
        size_t n = utf8::length(run.text);
        // Includes k equal to n, the gap after the last character, so the caret can go to the end
        // of the line.
        for (size_t k = 0; k <= n; ++k) {
            float x = run.x + fm.textWidth(std::string_view(run.text).substr(0, utf8::offset(run.text, k)),
                                           textNode_->fontSize(), run.bold);
            float d = std::fabs(x - p.x);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = starts[i] + k;
            }
        }
    }
    return best;
}

// Runs every frame to drive the blink and to follow a change of the field's size.
void InputField::lateUpdate() { refreshDisplay(); }

std::string InputField::shownText() const {
    if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin)
        return std::string(utf8::length(text_), '*');
    return text_;
}

void InputField::fitInside(Node& child) const {
    const Vec2 field = size(), from = {-pivot().x * field.x, -pivot().y * field.y};
    // At most a quarter of the field on each side, so the room stays at least half: width 200
    // leaves 176, width 20 leaves 10.
    const float mx = std::min(kMargin, field.x / 4);
    const float my = multiLine_ ? std::min(kMargin / 2, field.y / 4) : 0;
    const Vec2 room = {field.x - 2 * mx, field.y - 2 * my};
    child.setSize(room);
    // Converts the inner corner to the child's pivot point, as positions refer to pivots: width
    // 200 with both pivots at 0.5 gives x = -100 + 12 + 88 = 0.
    child.setLocalPosition(from.x + mx + child.pivot().x * room.x, from.y + my + child.pivot().y * room.y);
}

void InputField::refreshDisplay() {
    // Setters may run before onAwake() has made the children.
    if (!textNode_) return;
    fitInside(*textNode_);  // the field may have been resized since
    fitInside(*placeholder_);
    std::string shown = shownText();
    size_t caretByte = utf8::offset(shown, caret_);
    // The two halves are escaped separately, so the bar goes in between them and cannot land
    // inside an escape sequence.
    std::string display = escapeRichText(std::string_view(shown).substr(0, caretByte));
    // A blinking bar at the caret while focused (real time, so a paused game still blinks).
    if (focused_ && std::fmod(Time::realtimeSinceStartup(), 1.06) < 0.53) display += "|";
    display += escapeRichText(std::string_view(shown).substr(caretByte));
    textNode_->setText(std::move(display));
    placeholder_->setActive(text_.empty() && !focused_);
}

}  // namespace engine
