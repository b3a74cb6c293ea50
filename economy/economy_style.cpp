/*
 * Builds the widgets that the pop-ups share, and applies server wallet totals to the player's
 * record. A rising pop-up is made in layers: addDimmedGroup gives the transparent backdrop,
 * addRisingPart hangs a movable node under it, and the window goes on that node. riseIn and
 * sinkOut then animate the two layers separately, the backdrop by alpha and the part by position.
 */
#include "economy/economy_style.h"

#include <algorithm>

#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "state/gs.h"

namespace economy {

std::shared_ptr<engine::Image> addIcon(engine::Node& parent, std::string nodeName, const std::string& sprite, float x,
                                       float y, float w, float h) {
    auto icon = parent.addChild<engine::Image>(std::move(nodeName));
    icon->setLocalPosition(x, y);
    icon->setSize(w, h);
    // The icon lets taps through, so one laid over a button does not block it.
    icon->setRaycastTarget(false);
    if (auto s = lobby::optionalSprite("Economy/", sprite)) {
        icon->setSprite(s);
        icon->setPreserveAspect(true);
    } else {
        icon->setColor(lobby::palette::gold);
        icon->setCornerRadius(std::min(w, h) / 2);
    }
    return icon;
}

std::shared_ptr<engine::Image> addDimmedGroup(engine::Node& parent, std::string name) {
    auto group = parent.addChild<engine::Image>(std::move(name));
    group->setSize(1280, 720);
    group->setColor(engine::Color::black().withAlpha(0.72f));
    group->setAlpha(0);
    return group;
}

std::shared_ptr<engine::Image> addWindow(engine::Node& parent, std::string name, const std::string& title, float w,
                                         float h, engine::Color bar, const lobby::ClickHandler& onClose,
                                         const std::string& closeCommand) {
    auto window = lobby::addPanel(parent, std::move(name), 0, 0, w, h, lobby::palette::panel, 26);
    lobby::addPanel(*window, "TitleBar", 0, h / 2 - 40, w, 80, bar, 26);
    // The title is kept clear of the close button: at w = 640 it ends at x = 220, and the button
    // starts at 244.
    auto t = lobby::addLabel(*window, "Title", title, 0, h / 2 - 40, w - 200, 64, 36, lobby::palette::text);
    t->setBold(true);
    auto close = lobby::addButton(*window, "CloseBtn", closeCommand, "X", w / 2 - 46, h / 2 - 40, 60, 60,
                                  lobby::palette::red, onClose, 30);
    close->setCornerRadius(30);
    return window;
}

namespace {

constexpr float kParkedY = -450;

// The tween belongs to the screen and holds the group weakly, so a step that finds the group gone
// does nothing.
void fadeGroup(engine::Node& screen, const engine::Ref<engine::Image>& group, float from, float to, float seconds) {
    engine::Tween::value(screen.shared_from_this(), from, to, seconds, [group](float v) {
        if (auto g = group.lock()) g->setAlpha(v);
    });
}

}  // namespace

std::shared_ptr<engine::Node> addRisingPart(engine::Node& group) {
    auto part = group.addChild<engine::Node>("Obj");
    part->setLocalPosition(0, kParkedY);
    return part;
}

void riseIn(engine::Node& screen, const engine::Ref<engine::Image>& group, const engine::Ref<engine::Node>& part) {
    if (auto p = part.lock()) engine::Tween::localMove(p, {0, 0, 0}, 0.5f)->setEasing(engine::Trans::Bounce, engine::Ease::Out);
    fadeGroup(screen, group, 0, 1, 0.5f);
}

void sinkOut(engine::Node& screen, const engine::Ref<engine::Image>& group, const engine::Ref<engine::Node>& part,
             std::function<void()> closed) {
    if (auto p = part.lock())
        engine::Tween::localMove(p, {0, kParkedY, 0}, 0.3f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    fadeGroup(screen, group, 1, 0, 0.4f);
    // The callback is due when the 0.3 s move ends, with 0.1 s of the fade left, so a callback
    // that destroys the screen cuts the fade short.
    screen.invoke("Close", 0.3f, std::move(closed));
}

void applyWalletTotals(const nlohmann::json& data) {
    if (!GS::Inst || !data.is_object()) return;
    auto& me = GS::Inst->myProfile;
    // A key that is absent leaves its balance alone, and the current balance is also the fallback
    // handed to the parser. Note that "totalCoins" feeds userdiamonds.
    if (data.contains("totalChips")) me.userchips = GS::LONG_ParseAndGetValue(data, "totalChips", me.userchips);
    if (data.contains("totalCoins")) me.userdiamonds = GS::LONG_ParseAndGetValue(data, "totalCoins", me.userdiamonds);
    if (DashboardUI::Inst) DashboardUI::Inst->DashboardDataUI();
}

}  // namespace economy
