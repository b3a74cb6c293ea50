/*
 * Builds a box and its label once in onAwake; each update then advances the queue's clock, copies
 * the current notice into the label when it differs, and sets the overlay's alpha from that
 * notice's age. The overlay keeps no timer of its own, so timing rests with the queue.
 */
#include "app/toast_overlay.h"

#include "engine/camera.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace app {

namespace {

constexpr float kFadeIn = 0.2f, kFadeOut = 0.3f;
constexpr float kFontSize = 24, kPadding = 28, kHeight = 56, kMaxWidth = 1100;
constexpr float kDistanceFromBottom = 50;

}  // namespace

void ToastOverlay::onAwake() {
    setSize(engine::Camera::kCanvasWidth, engine::Camera::kCanvasHeight);
    box_ = addChild<engine::Image>("ToastBox");
    box_->setColor(engine::Color::rgba8(20, 22, 28, 225));
    box_->setCornerRadius(kHeight / 2);
    box_->setRaycastTarget(false);
    box_->setLocalPosition(0, -engine::Camera::kCanvasHeight / 2 + kDistanceFromBottom);
    label_ = box_->addChild<engine::Text>("ToastText");
    label_->setFontSize(kFontSize);
    label_->setRichText(false);
    label_->setWrap(false);
    label_->setColor(engine::Color::white());
    label_->setRaycastTarget(false);
    setAlpha(0);
}

void ToastOverlay::update() {
    // Overlays stay on top of screens added after them.
    if (parent() && siblingIndex() != int(parent()->childCount()) - 1) setAsLastSibling();
    queue_->advance(engine::Time::unscaledDeltaTime());
    auto text = queue_->current();
    if (!text) {
        setAlpha(0);
        return;
    }
    if (label_->text() != *text) {
        label_->setText(*text);
        // The box follows the unwrapped text: 300 wide gives 356, while text over 1044 stops at
        // 1100.
        float width = std::min(kMaxWidth, label_->preferredSize().x + 2 * kPadding);
        box_->setSize(width, kHeight);
        label_->setSize(width - 2 * kPadding, kHeight);
    }
    float shown = float(queue_->shownFor()), left = float(queue_->currentDuration()) - shown;
    // The lower ramp wins: 0.1 s in gives 0.1 / 0.2 = 0.5, and 0.15 s before the end gives 0.15 /
    // 0.3 = 0.5.
    setAlpha(std::clamp(std::min(shown / kFadeIn, left / kFadeOut), 0.0f, 1.0f));
}

}  // namespace app
