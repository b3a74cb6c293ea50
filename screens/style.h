#pragma once
// The game's look in one place: its colours and the few building blocks every screen is laid out
// with (panels, labels, buttons with a caption, pictures that may be missing).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace screens {

namespace palette {
constexpr engine::Color felt = engine::Color::rgba8(11, 61, 46);
constexpr engine::Color feltDark = engine::Color::rgba8(6, 38, 29);
constexpr engine::Color panel = engine::Color::rgba8(18, 38, 58);
constexpr engine::Color panelLight = engine::Color::rgba8(33, 62, 92);
constexpr engine::Color gold = engine::Color::rgba8(242, 193, 78);
constexpr engine::Color green = engine::Color::rgba8(46, 160, 90);
constexpr engine::Color red = engine::Color::rgba8(196, 62, 62);
constexpr engine::Color blue = engine::Color::rgba8(52, 120, 206);
constexpr engine::Color purple = engine::Color::rgba8(128, 74, 190);
constexpr engine::Color grey = engine::Color::rgba8(96, 108, 120);
constexpr engine::Color text = engine::Color::rgba8(240, 244, 248);
constexpr engine::Color textDim = engine::Color::rgba8(170, 186, 200);
constexpr engine::Color dark = engine::Color::rgba8(20, 24, 30);

// The ink for words on `ground`: dark on a light ground such as gold, where white is unreadable.
constexpr engine::Color textOn(engine::Color ground) {
    return 0.2126f * ground.r + 0.7152f * ground.g + 0.0722f * ground.b > 0.6f ? dark : text;
}
}  // namespace palette

using ClickHandler = std::function<void(const std::string& command)>;

// A flat rounded rectangle centred at (x, y) of its parent.
std::shared_ptr<engine::Image> addPanel(engine::Node& parent, std::string name, float x, float y, float w, float h,
                                        engine::Color color, float radius = 18);
// A text box centred at (x, y).
std::shared_ptr<engine::Text> addLabel(engine::Node& parent, std::string name, std::string text, float x, float y,
                                       float w, float h, float fontSize, engine::Color color = palette::text,
                                       engine::TextAlign align = engine::TextAlign::MiddleCenter);
// A rounded button with a centred caption (its child "Label"), sending `command` to onClick.
std::shared_ptr<engine::Button> addButton(engine::Node& parent, std::string name, std::string command,
                                          std::string caption, float x, float y, float w, float h, engine::Color color,
                                          ClickHandler onClick, float fontSize = 26);
// The caption of a button made by addButton.
std::shared_ptr<engine::Text> buttonLabel(const engine::Button& button);
// A registered picture, or null without a warning when the art is not loaded (headless runs):
// the decorations are then simply left out.
engine::SpritePtr optionalSprite(std::string_view folder, std::string_view name);
// A money picture "Economy/<sprite>" at (x, y) in a w x h box; a gold disc when it is missing.
std::shared_ptr<engine::Image> addIcon(engine::Node& parent, std::string nodeName, const std::string& sprite, float x,
                                       float y, float w, float h);
// A text that shows whatever it is given as it is (player names, chat): no markup is read.
std::shared_ptr<engine::Text> addPlainLabel(engine::Node& parent, std::string name, float x, float y, float w, float h,
                                            float fontSize, engine::Color color = palette::text,
                                            engine::TextAlign align = engine::TextAlign::MiddleLeft);
// An entry field centred at (x, y): dark text and caret on a light ground, whatever the panel
// behind it, with `hint` shown while it is empty.
std::shared_ptr<engine::InputField> addInputField(engine::Node& parent, std::string name, float x, float y, float w,
                                                  float h, const std::string& hint, float radius = 12);

}  // namespace screens
