/*
 * Builds the basic nodes that screens are laid out with. Each add function creates a named child
 * under the given parent, places and styles it in one go, and returns it so that the caller can
 * adjust it further. The functions build on one another: buttons and plain labels start from
 * addLabel, and icons ask optionalSprite whether their picture is loaded.
 */
#include "screens/style.h"

#include <algorithm>
#include <cmath>

#include "engine/resources.h"

namespace screens {

std::shared_ptr<engine::Image> addPanel(engine::Node& parent, std::string name, float x, float y, float w, float h,
                                        engine::Color color, float radius) {
    auto p = parent.addChild<engine::Image>(std::move(name));
    p->setLocalPosition(x, y);
    p->setSize(w, h);
    p->setColor(color);
    p->setCornerRadius(radius);
    return p;
}

std::shared_ptr<engine::InputField> addInputField(engine::Node& parent, std::string name, float x, float y, float w,
                                                  float h, const std::string& hint, float radius) {
    auto f = parent.addChild<engine::InputField>(std::move(name));
    f->setLocalPosition(x, y);
    f->setSize(w, h);
    f->setColor(palette::text);
    f->setCornerRadius(radius);
    // The field's own colour is the light ground, so what the player types needs the dark ink to
    // be readable on it.
    if (auto t = f->textComponent()) t->setColor(palette::dark);
    if (auto p = f->placeholder()) {
        // Markup is turned off before the hint is set, so the hint shows exactly as it was passed.
        p->setRichText(false);
        p->setText(hint);
    }
    return f;
}

std::shared_ptr<engine::Text> addLabel(engine::Node& parent, std::string name, std::string text, float x, float y,
                                       float w, float h, float fontSize, engine::Color color, engine::TextAlign align) {
    auto t = parent.addChild<engine::Text>(std::move(name));
    t->setLocalPosition(x, y);
    t->setSize(w, h);
    t->setText(std::move(text));
    t->setFontSize(fontSize);
    t->setColor(color);
    t->setAlignment(align);
    return t;
}

std::shared_ptr<engine::Button> addButton(engine::Node& parent, std::string name, std::string command,
                                          std::string caption, float x, float y, float w, float h, engine::Color color,
                                          ClickHandler onClick, float fontSize) {
    auto b = parent.addChild<engine::Button>(std::move(name));
    b->setLocalPosition(x, y);
    b->setSize(w, h);
    b->setColor(color);
    // The rounding follows the height, to a whole number: h = 64 gives 19.2, so a radius of 19.
    b->setCornerRadius(std::round(h * 0.3f));
    b->setCommand(std::move(command));
    b->onClick = std::move(onClick);
    // The caption box is 12 narrower than the button, which leaves 6 free on either side.
    auto label = addLabel(*b, "Label", std::move(caption), 0, 0, w - 12, h, fontSize, palette::textOn(color));
    label->setBold(true);
    return b;
}

std::shared_ptr<engine::Text> buttonLabel(const engine::Button& button) {
    // Depends on the child name that addButton gives its caption, so the two must change together.
    return button.findChild<engine::Text>("Label");
}

engine::SpritePtr optionalSprite(std::string_view folder, std::string_view name) {
    // Asking has() first keeps a missing picture from reaching sprite().
    return engine::Resources::has(folder, name) ? engine::Resources::sprite(folder, name) : nullptr;
}

std::shared_ptr<engine::Image> addIcon(engine::Node& parent, std::string nodeName, const std::string& sprite, float x,
                                       float y, float w, float h) {
    auto icon = parent.addChild<engine::Image>(std::move(nodeName));
    icon->setLocalPosition(x, y);
    icon->setSize(w, h);
    // An icon takes no taps, so one placed on a button does not cover it.
    icon->setRaycastTarget(false);
    if (auto s = optionalSprite("Economy/", sprite)) {
        icon->setSprite(s);
        icon->setPreserveAspect(true);
    } else {
        icon->setColor(palette::gold);
        // Half the shorter side gives a full circle in a square box; a 60 x 40 box becomes a pill
        // with radius 20.
        icon->setCornerRadius(std::min(w, h) / 2);
    }
    return icon;
}

std::shared_ptr<engine::Text> addPlainLabel(engine::Node& parent, std::string name, float x, float y, float w, float h,
                                            float fontSize, engine::Color color, engine::TextAlign align) {
    // The label starts empty, and markup is already off by the time the caller sets its text.
    auto t = addLabel(parent, std::move(name), "", x, y, w, h, fontSize, color, align);
    t->setRichText(false);
    return t;
}

}  // namespace screens
