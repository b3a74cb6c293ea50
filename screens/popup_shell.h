#pragma once
// The one frame every pop-up is built in: a full-canvas dimmed backdrop that swallows taps meant
// for what lies below, optionally inside a fade group, and a rounded panel with a title bar and a
// close button. The pop-ups differ only in the look they pick and the names their tests know.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "screens/style.h"

namespace screens {

// How a panel's corners, title bar, title and close button look.
struct PanelLook {
    float radius;
    const char* barName;
    float barHeight;
    engine::Color bar;
    engine::Color titleColor;
    float titleFont, titleHeight;
    float titleInset;  // the title box is the panel's width less this
    const char* closeName;
    float closeSize;
    float closeInset;   // from the panel's right edge to the button's centre
    float closeRadius;  // 0: the rounding of every captioned button
    float closeFont;
    bool closeSprite;  // the "UI/close" picture when it is loaded, else the red disc
};

// The lobby's pop-ups: gold title on a lighter bar.
inline constexpr PanelLook kLobbyLook{
    28, "Bar", 80, palette::panelLight, palette::gold, 34, 60, 200, "CloseBtn", 64, 50, 0, 30, false};
// The stores: a title on a bar of the store's colour, a round close button.
inline constexpr PanelLook kStoreLook{
    26, "TitleBar", 80, palette::panelLight, palette::text, 36, 64, 200, "CloseBtn", 60, 46, 30, 30, false};
// The message box and the gift store: a slimmer bar.
inline constexpr PanelLook kBoxLook{
    24, "TitleBar", 76, palette::panelLight, palette::gold, 34, 60, 40, "BtnClose", 52, 44, 26, 26, true};

// A store's look with the bar in the store's own colour.
constexpr PanelLook storeLook(engine::Color bar) {
    PanelLook look = kStoreLook;
    look.bar = bar;
    look.titleColor = palette::textOn(bar);
    return look;
}
// The stores and their rewards dim the screen below a little more than the lobby's pop-ups.
inline constexpr float kStoreDim = 0.72f;

struct PopupSpec {
    // A transparent full-canvas group holding the whole pop-up, faded in through its alpha;
    // empty: the backdrop and the panel go straight under the parent.
    std::string group{};
    std::string backdrop = "Dim";  // empty: no backdrop
    float dim = 0.6f;              // the backdrop's alpha
    // The moving part "Obj" that holds the panel, parked below the canvas until riseIn().
    bool rises = false;
    std::string panel{};  // empty: no panel (the pop-up lays out its own content)
    std::string title{};
    float w = 0, h = 0;
    PanelLook look = kLobbyLook;
    ClickHandler onClose{};  // empty: no close button
    std::string closeCommand = "close";
};

struct Popup {
    std::shared_ptr<engine::Node> group;      // null without a group
    std::shared_ptr<engine::Image> backdrop;  // null without a backdrop
    std::shared_ptr<engine::Node> part;       // null unless the panel rises
    std::shared_ptr<engine::Image> panel;     // its children: the bar, "Title" and the close button
    std::shared_ptr<engine::Text> title;
    std::shared_ptr<engine::Button> close;
};

Popup addPopup(engine::Node& parent, const PopupSpec& shell);

// Brings the rising part up with a bounce while the group fades in (0.5 s), run by `screen`.
void riseIn(engine::Node& screen, const engine::Ref<engine::Node>& group, const engine::Ref<engine::Node>& part);
// Sends the part down again while the group fades out; `closed` runs once it is out of sight.
void sinkOut(engine::Node& screen, const engine::Ref<engine::Node>& group, const engine::Ref<engine::Node>& part,
             std::function<void()> closed);

}  // namespace screens
