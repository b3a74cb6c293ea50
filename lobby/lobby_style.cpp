/*
 * Builds the lobby's common interface pieces as children of a given parent and returns each one
 * for further changes. addPanel, addLabel and addButton do the basic work, and the titled panel
 * and plain label are put together from them. Positions are measured from the parent's centre, so
 * offsets such as h / 2 reach its edge. The functions keep no state of their own.
 */
#include "lobby/lobby_style.h"

#include <cmath>

#include "engine/resources.h"

namespace lobby {

std::shared_ptr<engine::Image> addPanel(engine::Node& parent, std::string name, float x, float y, float w, float h,
                                        engine::Color color, float radius) {
    auto p = parent.addChild<engine::Image>(std::move(name));
    p->setLocalPosition(x, y);
    p->setSize(w, h);
    p->setColor(color);
    p->setCornerRadius(radius);
    return p;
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
                                          std::string caption, float x, float y, float w, float h,
                                          engine::Color color, ClickHandler onClick, float fontSize) {
    auto b = parent.addChild<engine::Button>(std::move(name));
    b->setLocalPosition(x, y);
    b->setSize(w, h);
    b->setColor(color);
    // The corners follow the height: a button 64 high gets round(19.2) = 19.
    b->setCornerRadius(std::round(h * 0.3f));
    b->setCommand(std::move(command));
    b->onClick = std::move(onClick);
    // The caption is centred and 12 narrower than the button, leaving 6 free on each side.
    // buttonLabel searches for the name "Label", so the two must change together.
    auto label = addLabel(*b, "Label", std::move(caption), 0, 0, w - 12, h, fontSize);
    label->setBold(true);
    return b;
}

std::shared_ptr<engine::Text> buttonLabel(const engine::Button& button) {
    return button.findChild<engine::Text>("Label");
}

engine::SpritePtr optionalSprite(std::string_view folder, std::string_view name) {
    // Asking has() first is what keeps absent art from reaching the sprite lookup.
    return engine::Resources::has(folder, name) ? engine::Resources::sprite(folder, name) : nullptr;
}

std::shared_ptr<engine::Image> addBackdrop(engine::Node& parent, std::string name, float alpha) {
    auto b = parent.addChild<engine::Image>(std::move(name));
    // The size is fixed to the 1280 by 720 canvas and does not follow the parent, and the default
    // position is kept.
    b->setSize(1280, 720);
    b->setColor(engine::Color::black());
    b->setAlpha(alpha);
    return b;
}

std::shared_ptr<engine::Image> addTitledPanel(engine::Node& parent, std::string name, std::string title, float w,
                                              float h, ClickHandler onClose) {
    auto panel = addPanel(parent, std::move(name), 0, 0, w, h, palette::panel, 28);
    // The bar lies flush with the top edge: for h = 500 its centre is at 210 and it spans 170 to
    // 250.
    addPanel(*panel, "Bar", 0, h / 2 - 40, w, 80, palette::panelLight, 28);
    // The title stops 100 short of each side. The close button starts 82 from the right edge, so
    // the two do not overlap.
    auto t = addLabel(*panel, "Title", std::move(title), 0, h / 2 - 40, w - 200, 60, 34, palette::gold);
    t->setBold(true);
    // An empty handler means no close button, so such a panel must be closed some other way.
    if (onClose) addButton(*panel, "CloseBtn", "close", "X", w / 2 - 50, h / 2 - 40, 64, 64, palette::red, onClose, 30);
    return panel;
}

std::shared_ptr<engine::Text> addPlainLabel(engine::Node& parent, std::string name, float x, float y, float w,
                                            float h, float fontSize, engine::Color color, engine::TextAlign align) {
    auto t = addLabel(parent, std::move(name), "", x, y, w, h, fontSize, color, align);
    // Markup is switched off while the text is still empty, so whatever the caller sets afterwards
    // is shown literally.
    t->setRichText(false);
    return t;
}

}  // namespace lobby
