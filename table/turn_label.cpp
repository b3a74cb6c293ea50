/*
 * Builds a captioned ribbon and animates it once: the creator picks a caption with setLabel() and
 * starts the flight with MoveTransformTarget(), whose end destroys the node.
 */
#include "table/turn_label.h"

#include "engine/tween.h"
#include "screens/style.h"

const std::array<std::string, 8> TurnLabel::kCaptions{"Your turn", "Draw",  "Discard",   "Spread",
                                                      "Hit",       "Tonk!", "Time out!", "Check"};

std::shared_ptr<TurnLabel> TurnLabel::Create(engine::Node& parent) { return parent.addChild<TurnLabel>("TurnLabel"); }

void TurnLabel::onAwake() {
    // The fade is applied to the label node itself, not to the ribbon alone.
    _lblAlpha = shared_from_this();
    auto ribbon = screens::addPanel(*this, "Lbl", 0, 0, 220, 56, screens::palette::red, 16);
    ribbon->setRaycastTarget(false);
    _lbl = ribbon;
    auto text = screens::addLabel(*ribbon, "Caption", "", 0, 0, 210, 50, 30, screens::palette::text);
    text->setBold(true);
    _lblText = text;
}

void TurnLabel::setLabel(int index) {
    // An index outside the table, such as -1 or 8, gives an empty caption instead of reading past
    // the array; 6 gives "Time out!".
    if (auto t = _lblText.lock())
        t->setText(index >= 0 && index < static_cast<int>(kCaptions.size()) ? kCaptions[static_cast<size_t>(index)]
                                                                            : "");
}

void TurnLabel::MoveTransformTarget(float duration, engine::Vec3 _to) {
    auto self = shared_from_this();
    // The callback holds a Ref and not the shared pointer, so it does not keep the label alive and
    // does nothing if the label went away earlier.
    engine::Tween::move(self, _to, duration)->onComplete([me = ref<TurnLabel>()] {
        if (auto l = me.lock()) l->CompleteMove();
    });
    // The target is twice the current scale, so a label set to 0.5 beforehand ends at 1.
    engine::Tween::scale(self, localScale() * 2, duration);
    engine::Tween::value(self, 1, 0.3f, duration, [this](float v) { LblAlpha(v); });
}

void TurnLabel::LblAlpha(float val) {
    if (auto n = _lblAlpha.lock()) n->setAlpha(val);
}

void TurnLabel::CompleteMove() { destroy(); }
