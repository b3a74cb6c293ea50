/*
 * Assembles pop-ups from a PopupSpec and animates them in and out. addPopup nests the optional
 * layers, fade group, backdrop and moving part, then the panel with its title bar and close
 * button, and returns handles to what it built. Screens later pass the group and part to riseIn
 * and sinkOut, which skip whichever of them no longer exists.
 */
#include "screens/popup_shell.h"

#include <cmath>

#include "engine/tween.h"
#include "screens/escape_closes.h"

namespace screens {

namespace {

// Shared by addPopup and sinkOut, so a part that has sunk rests where riseIn first found it.
constexpr float kParkedY = -450;

// Uses the sprite when the look asks for one and it can be loaded; otherwise falls back to a red
// button marked "X". Both carry the same name, command and handler.
std::shared_ptr<engine::Button> addCloseButton(engine::Node& panel, const PopupSpec& shell) {
    const PanelLook& look = shell.look;
    const float x = shell.w / 2 - look.closeInset, y = shell.h / 2 - look.barHeight / 2, size = look.closeSize;
    if (look.closeSprite) {
        if (auto picture = optionalSprite("UI/", "close")) {
            auto b = panel.addChild<engine::Button>(look.closeName);
            b->setLocalPosition(x, y);
            b->setSize(size, size);
            b->setSprite(picture);
            b->setCommand(shell.closeCommand);
            b->onClick = shell.onClose;
            return b;
        }
    }
    auto b = addButton(panel, look.closeName, shell.closeCommand, "X", x, y, size, size, palette::red, shell.onClose,
                       look.closeFont);
    if (look.closeRadius > 0) b->setCornerRadius(look.closeRadius);
    return b;
}

// The tween belongs to the screen but holds the group weakly, so a group destroyed midway is
// skipped.
void fadeGroup(engine::Node& screen, const engine::Ref<engine::Node>& group, float from, float to, float seconds) {
    engine::Tween::value(screen.shared_from_this(), from, to, seconds, [group](float v) {
        if (auto g = group.lock()) g->setAlpha(v);
    });
}

}  // namespace

// Handles for layers the spec leaves out stay null. The group starts at alpha 0, so a grouped
// pop-up stays invisible until riseIn or the caller raises it.
Popup addPopup(engine::Node& parent, const PopupSpec& shell) {
    Popup p;
    engine::Node* holder = &parent;
    if (!shell.group.empty()) {
        p.group = parent.addChild<engine::Node>(shell.group);
        p.group->setSize(1280, 720);
        p.group->setAlpha(0);
        // From here each layer becomes the parent of the next, so fading the group or moving the
        // part carries the panel along. The backdrop stays outside the part and does not move.
        holder = p.group.get();
    }
    if (!shell.backdrop.empty()) {
        p.backdrop = holder->addChild<engine::Image>(shell.backdrop);
        p.backdrop->setSize(1280, 720);
        p.backdrop->setColor(engine::Color::black());
        p.backdrop->setAlpha(shell.dim);
    }
    if (shell.rises) {
        p.part = holder->addChild<engine::Node>("Obj");
        p.part->setLocalPosition(0, kParkedY);
        holder = p.part.get();
    }
    if (shell.panel.empty()) return p;

    const PanelLook& look = shell.look;
    p.panel = addPanel(*holder, shell.panel, 0, 0, shell.w, shell.h, palette::panel, look.radius);
    const float barY = shell.h / 2 - look.barHeight / 2;
    addPanel(*p.panel, look.barName, 0, barY, shell.w, look.barHeight, look.bar, look.radius);
    p.title = addLabel(*p.panel, "Title", shell.title, 0, barY, shell.w - look.titleInset, look.titleHeight,
                       look.titleFont, look.titleColor);
    p.title->setBold(true);
    if (shell.onClose) {
        p.close = addCloseButton(*p.panel, shell);
        p.close->addChild<EscapeCloses>("EscapeCloses");
    }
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
    // Runs closed after 0.3 s, as the part's move ends and while the 0.4 s fade is still under
    // way.
    screen.invoke("Close", 0.3f, std::move(closed));
}

}  // namespace screens
