#pragma once
// Single- or multi-line text entry: a background image with a "Text" and a "Placeholder" child,
// both kept a small margin inside the field's edges.
// Clicking focuses it; typing, paste, backspace/delete and the arrow, home and end keys edit at
// the caret (counted in code points). The content filter and the character limit apply to
// every change, typed, pasted or set. A click on a focused field puts the caret at the nearest
// character boundary.
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

class InputField : public Image {
public:
    void onAwake() override;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);  // filtered, limited; notifies on change
    void setTextWithoutNotify(std::string_view text);
    size_t caret() const { return caret_; }
    void setCaret(size_t codePoint);
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int limit);  // 0: none
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on);  // single lines never wrap
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType type);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;  // focus lost or Enter on a single line
    // The form's one action: when set, Enter calls it (keeping the focus) instead of ending the
    // edit or starting a new line.
    std::function<void(const std::string&)> onSubmit;

    bool isFocused() const { return focused_; }
    void activate();    // takes the keyboard focus
    void deactivate();  // gives it up (ends the edit)
    void insert(std::string_view utf8);

    const std::shared_ptr<Text>& textComponent() const { return textNode_; }
    const std::shared_ptr<Text>& placeholder() const { return placeholder_; }

    bool acceptsFocus() const override { return interactable() && !readOnly_; }
    bool takesText() const override { return acceptsFocus(); }
    void onFocusChanged(bool focused) override;
    void onKeyDown(Key key) override;
    void onTextInput(std::string_view utf8) override;
    void onPaste(std::string_view utf8) override;
    bool onPointerDown(PointerEvent&) override;
    bool onPointerClick(PointerEvent&) override;
    void lateUpdate() override;

private:
    std::string filtered(std::string_view utf8, size_t insertAt) const;
    std::string shownText() const;
    size_t caretAt(Vec2 world);
    void changed();
    void refreshDisplay();
    // Sizes a text child to the field less its inner margin.
    void fitInside(Node& child) const;

    std::string text_;
    size_t caret_ = 0;
    int limit_ = 0;
    bool multiLine_ = false;
    bool readOnly_ = false;
    bool focused_ = false;
    ContentType contentType_ = ContentType::Standard;
    std::shared_ptr<Text> textNode_, placeholder_;
};

}  // namespace engine
