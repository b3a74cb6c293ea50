/*
 * Draws a single card and passes its touches on to whoever owns it. The cell changes only its own
 * look, position and drag state; taking, reordering and discarding happen in callbacks the owner
 * sets, and an unset callback makes the touch do nothing. A drag runs from onBeginDrag through
 * onDrag to onEndDrag, and dragging_ lets the later calls through only if the owner accepted the
 * first.
 */
#include "table/card_cell.h"

#include "engine/tween.h"
#include "state/gs.h"
#include "table/table_layout.h"

namespace {

// The cast is unchecked: card_sprite.image must hold an engine::Sprite or be null.
engine::SpritePtr faceOf(const CARD& card) {
    return std::static_pointer_cast<const engine::Sprite>(card.card_sprite.image);
}

}  // namespace

// The back picture has to be set before ShowBack, which copies it to the image.
std::shared_ptr<CardCell> CardCell::Create(engine::Node& parent) {
    auto cell = parent.addChild<CardCell>("CardCell");
    if (GS::Inst && !GS::Inst->assets.ExtraCard.empty()) cell->_deckCard = GS::Inst->assets.ExtraCard[0];
    cell->ShowBack();
    return cell;
}

void CardCell::onAwake() {
    setTag("CardCell");
    _recttransform = shared_from_this();
    auto shadow = addChild<engine::Image>("Shadow");
    shadow->setColor(engine::Color::rgba8(0, 0, 0, 110));
    shadow->setLocalPosition(6, -8);
    shadow->setRaycastTarget(false);
    shadow->setActive(false);
    cardUpShadow = shadow;
    auto img = addChild<engine::Image>("Face");
    img->setColor(engine::Color::white());
    card_img = img;
    auto b = addChild<engine::Button>("CardBtn");
    b->setColor(engine::Color::clear());
    // The handler holds a weak reference, so the button does not keep its own parent alive.
    b->onClick = [self = ref<CardCell>()](const std::string&) {
        if (auto c = self.lock()) c->OnCardButtonClick();
    };
    b->setActive(false);
    cardBtn = b;
    // Comes last because it reaches the three children through the references set above.
    UpdateSize(true, cardSize);
}

void CardCell::setCard(CardRef card) { _card = std::move(card); }

void CardCell::ShowFace() {
    if (auto img = card_img.lock()) img->setSprite(_card ? faceOf(*_card) : nullptr);
}

void CardCell::ShowBack() {
    if (auto img = card_img.lock()) img->setSprite(_deckCard);
}

// Compares sprite pointers; a card without a picture never counts as showing its face.
bool CardCell::showsFace() const {
    auto img = card_img.lock();
    return img && _card && img->sprite() && img->sprite() == faceOf(*_card);
}

void CardCell::setCardColor(engine::Color color) {
    if (auto img = card_img.lock()) img->setColor(color);
}

void CardCell::setShadow(bool shown) {
    if (auto s = cardUpShadow.lock()) s->setActive(shown);
}

void CardCell::setButtonEnabled(bool on) {
    if (auto b = cardBtn.lock()) b->setActive(on);
}

bool CardCell::buttonEnabled() const {
    auto b = cardBtn.lock();
    return b && b->activeSelf();
}

void CardCell::CardScaleRePos(float val) { engine::Tween::scale(shared_from_this(), val, 0.15f); }

void CardCell::OnCardButtonClick() {
    if (onPressed) onPressed(*this);
}

// The time is not used: the card jumps to its place. A local card keeps the scale it has.
void CardCell::CardReInit(engine::Vec3 targetPos, float, bool isLocalUser) {
    setLocalPosition(targetPos);
    if (!isLocalUser) setLocalScale(table::layout::kFanScale);
    UpdateSize(isLocalUser, cardSize);
}

// Ignores the time scale, so the deal runs at the same speed whatever that is set to.
void CardCell::CardDistributeAnimate(engine::Vec3 targetPos, float time, bool isLocalUser) {
    auto self = shared_from_this();
    engine::Tween::localMove(self, targetPos, time)->setTrans(engine::Trans::Linear)->setIgnoreTimeScale();
    if (!isLocalUser)
        engine::Tween::scale(self, table::layout::kFanScale, time)
            ->setTrans(engine::Trans::Linear)
            ->setIgnoreTimeScale();
    UpdateSize(isLocalUser, cardSize);
}

// Corners follow the width: 64 gives a radius of 5.12. cardSize itself is not changed.
void CardCell::UpdateSize(bool, engine::Vec2 size) {
    setSize(size);
    for (const auto& r : {engine::Ref<engine::Node>(card_img), engine::Ref<engine::Node>(cardUpShadow),
                          engine::Ref<engine::Node>(cardBtn)})
        if (auto n = r.lock()) n->setSize(size);
    if (auto img = card_img.lock()) img->setCornerRadius(size.x * 0.08f);
    if (auto s = cardUpShadow.lock()) s->setCornerRadius(size.x * 0.08f);
}

// ---- pointer handling

bool CardCell::onPointerDown(engine::PointerEvent&) { return scriptEnabled; }

// Returns true even when the owner refuses; dragging_ then stays false and the rest of the drag is
// ignored.
bool CardCell::onBeginDrag(engine::PointerEvent&) {
    if (!scriptEnabled) return false;
    dragging_ = onDragBegin && onDragBegin(*this);
    return true;
}

void CardCell::onDrag(engine::PointerEvent& e) {
    if (dragging_ && onDragMove) onDragMove(*this, e);
}

// Does not test scriptEnabled, so a drag under way still ends properly if the cell is switched off
// meanwhile.
void CardCell::onEndDrag(engine::PointerEvent&) {
    if (!dragging_) return;
    dragging_ = false;
    if (onDragEnd) onDragEnd(*this);
}

bool CardCell::onPointerUp(engine::PointerEvent& e) {
    if (scriptEnabled && onRelease) onRelease(*this, e);
    return true;
}

// _isRelease is set before the callback so the owner can already see it there.
void CardCell::ThrowCard() {
    if (!onDiscard || !_card) return;
    _isRelease = true;
    onDiscard(*this);
}
