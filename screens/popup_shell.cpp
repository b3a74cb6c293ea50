#include "screens/popup_shell.h"

#include <cmath>

#include "engine/tween.h"

namespace screens {

namespace {

constexpr float kParkedY = -450;

std::shared_ptr<engine::Button> addCloseButton(engine::Node& panel, const PopupSpec& spec) {
    const PanelLook& look = spec.look;
    const float x = spec.w / 2 - look.closeInset, y = spec.h / 2 - look.barHeight / 2, size = look.closeSize;
    if (look.closeSprite) {
        if (auto picture = optionalSprite("UI/", "close")) {
            auto b = panel.addChild<engine::Button>(look.closeName);
            b->setLocalPosition(x, y);
            b->setSize(size, size);
            b->setSprite(picture);
            b->setCommand(spec.closeCommand);
            b->onClick = spec.onClose;
            return b;
        }
    }
    auto b = addButton(panel, look.closeName, spec.closeCommand, "X", x, y, size, size, palette::red, spec.onClose,
                       look.closeFont);
    if (look.closeRadius > 0) b->setCornerRadius(look.closeRadius);
    return b;
}

void fadeGroup(engine::Node& screen, const engine::Ref<engine::Node>& group, float from, float to, float seconds) {
    engine::Tween::value(screen.shared_from_this(), from, to, seconds, [group](float v) {
        if (auto g = group.lock()) g->setAlpha(v);
    });
}

}  // namespace

Popup addPopup(engine::Node& parent, const PopupSpec& spec) {
    Popup p;
    engine::Node* holder = &parent;
    if (!spec.group.empty()) {
        p.group = parent.addChild<engine::Node>(spec.group);
        p.group->setSize(1280, 720);
        p.group->setAlpha(0);
        holder = p.group.get();
    }
    if (!spec.backdrop.empty()) {
        p.backdrop = holder->addChild<engine::Image>(spec.backdrop);
        p.backdrop->setSize(1280, 720);
        p.backdrop->setColor(engine::Color::black());
        p.backdrop->setAlpha(spec.dim);
    }
    if (spec.rises) {
        p.part = holder->addChild<engine::Node>("Obj");
        p.part->setLocalPosition(0, kParkedY);
        holder = p.part.get();
    }
    if (spec.panel.empty()) return p;

    const PanelLook& look = spec.look;
    p.panel = addPanel(*holder, spec.panel, 0, 0, spec.w, spec.h, palette::panel, look.radius);
    const float barY = spec.h / 2 - look.barHeight / 2;
    addPanel(*p.panel, look.barName, 0, barY, spec.w, look.barHeight, look.bar, look.radius);
    p.title = addLabel(*p.panel, "Title", spec.title, 0, barY, spec.w - look.titleInset, look.titleHeight,
                       look.titleFont, look.titleColor);
    p.title->setBold(true);
    if (spec.onClose) p.close = addCloseButton(*p.panel, spec);
    return p;
}

void riseIn(engine::Node& screen, const engine::Ref<engine::Node>& group, const engine::Ref<engine::Node>& part) {
    if (auto p = part.lock())
        engine::Tween::localMove(p, {0, 0, 0}, 0.5f)->setEasing(engine::Trans::Bounce, engine::Ease::Out);
    fadeGroup(screen, group, 0, 1, 0.5f);
}

void sinkOut(engine::Node& screen, const engine::Ref<engine::Node>& group, const engine::Ref<engine::Node>& part,
             std::function<void()> closed) {
    if (auto p = part.lock())
        engine::Tween::localMove(p, {0, kParkedY, 0}, 0.3f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    fadeGroup(screen, group, 1, 0, 0.4f);
    screen.invoke("Close", 0.3f, std::move(closed));
}

}  // namespace screens
