#include "table/card_cell.h"

#include "engine/scene.h"
#include "engine/tween.h"
#include "table/play_ui.h"
#include "table/table_layout.h"

namespace {

engine::SpritePtr faceOf(const CARD& card) {
    return std::static_pointer_cast<const engine::Sprite>(card.card_sprite.image);
}

}  // namespace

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
    b->onClick = [self = ref<CardCell>()](const std::string&) {
        if (auto c = self.lock()) c->OnCardButtonClick();
    };
    b->setActive(false);
    cardBtn = b;
    UpdateSize(true, cardSize);
}

void CardCell::setCard(CardRef card) { _card = std::move(card); }

void CardCell::ShowFace() {
    if (auto img = card_img.lock()) img->setSprite(_card ? faceOf(*_card) : nullptr);
}

void CardCell::ShowBack() {
    if (auto img = card_img.lock()) img->setSprite(_deckCard);
}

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
    auto* play = PlayUI::Inst;
    if (!play || !play->userTurn || play->cardTaken) return;
    play->TakeCardFromDeck(1);
}

void CardCell::CardReInit(engine::Vec3 targetPos, float, bool isLocalUser) {
    setLocalPosition(targetPos);
    if (!isLocalUser) setLocalScale(table::layout::kFanScale);
    UpdateSize(isLocalUser, cardSize);
}

void CardCell::CardDistributeAnimate(engine::Vec3 targetPos, float time, bool isLocalUser) {
    auto self = shared_from_this();
    engine::Tween::localMove(self, targetPos, time)->setTrans(engine::Trans::Linear)->setIgnoreTimeScale();
    if (!isLocalUser)
        engine::Tween::scale(self, table::layout::kFanScale, time)->setTrans(engine::Trans::Linear)->setIgnoreTimeScale();
    UpdateSize(isLocalUser, cardSize);
}

void CardCell::UpdateSize(bool, engine::Vec2 size) {
    setSize(size);
    for (const auto& r : {engine::Ref<engine::Node>(card_img), engine::Ref<engine::Node>(cardUpShadow),
                          engine::Ref<engine::Node>(cardBtn)})
        if (auto n = r.lock()) n->setSize(size);
    if (auto img = card_img.lock()) img->setCornerRadius(size.x * 0.08f);
    if (auto s = cardUpShadow.lock()) s->setCornerRadius(size.x * 0.08f);
}

// ---- the hand: hand positions, neighbours, swaps

engine::Vec3 CardCell::GetLeftTargetPos(int index) const {
    auto* play = PlayUI::Inst;
    if (!play) return position();
    const int slot = PlayUI::HandSlotOffset(static_cast<int>(play->UserCards.size())) + index;
    if (slot < 0 || slot >= 15) return position();
    auto marker = play->userCardRef[static_cast<size_t>(slot)].lock();
    return marker ? marker->position() : position();
}

void CardCell::neighbours() {
    auto* play = PlayUI::Inst;
    preCard.reset();
    nextCard.reset();
    if (!play) return;
    const int n = static_cast<int>(play->UserCards.size());
    if (sourceIndex - 1 >= 0 && sourceIndex - 1 < n) preCard = play->UserCards[static_cast<size_t>(sourceIndex - 1)];
    if (sourceIndex + 1 < n) nextCard = play->UserCards[static_cast<size_t>(sourceIndex + 1)];
}

void CardCell::SwapLeftCard(int i) {
    auto* play = PlayUI::Inst;
    if (!play || i <= 0 || i >= static_cast<int>(play->UserCards.size())) return;
    auto& cards = play->UserCards;
    std::swap(cards[static_cast<size_t>(i)], cards[static_cast<size_t>(i - 1)]);
    auto neighbour = cards[static_cast<size_t>(i)].lock();
    setSiblingIndex(i - 1);
    if (neighbour) neighbour->setSiblingIndex(i);
    sourceIndex = i - 1;
    if (neighbour) engine::Tween::move(neighbour, GetLeftTargetPos(i), 0.2f);
    neighbours();
}

void CardCell::SwapRightCard(int i) {
    auto* play = PlayUI::Inst;
    if (!play || i < 0 || i + 1 >= static_cast<int>(play->UserCards.size())) return;
    auto& cards = play->UserCards;
    std::swap(cards[static_cast<size_t>(i)], cards[static_cast<size_t>(i + 1)]);
    auto neighbour = cards[static_cast<size_t>(i)].lock();
    if (neighbour) neighbour->setSiblingIndex(i);
    setSiblingIndex(i + 1);
    sourceIndex = i + 1;
    if (neighbour) engine::Tween::move(neighbour, GetRightTargetPos(i), 0.2f);
    neighbours();
}

// ---- pointer handling

bool CardCell::onPointerDown(engine::PointerEvent&) { return scriptEnabled; }

bool CardCell::onBeginDrag(engine::PointerEvent&) {
    if (!scriptEnabled) return false;
    auto* play = PlayUI::Inst;
    if (!play || play->isDealing) return true;
    dragging_ = true;
    setShadow(true);
    engine::Tween::scale(shared_from_this(), 1.2f, 0.2f);
    sourceIndex = siblingIndex();
    neighbours();
    return true;
}

void CardCell::onDrag(engine::PointerEvent& e) {
    auto* play = PlayUI::Inst;
    if (!dragging_ || !play || play->isDealing) return;
    const engine::Camera& cam = play->mainCam ? *play->mainCam : engine::Scene::current()->camera();
    const engine::Vec2 world = cam.screenToWorld(e.screenPosition);
    setPosition(engine::Vec3{world.x, world.y, position().z});
    if (play->isSpreadCard) return;
    const float half = size().x * localScale().x / 2;
    const float x = world.x;
    if (e.delta.x < 0) {
        auto first = play->userCardRef[0].lock();
        auto pre = preCard.lock();
        if (first && pre && x >= first->position().x - half && position().x <= pre->position().x)
            SwapLeftCard(sourceIndex);
    } else {
        const int n = static_cast<int>(play->UserCards.size());
        auto next = nextCard.lock();
        if (next && n > 0 && x <= GetLeftTargetPos(n - 1).x + half && position().x >= next->position().x)
            SwapRightCard(sourceIndex);
    }
}

void CardCell::onEndDrag(engine::PointerEvent&) {
    auto* play = PlayUI::Inst;
    if (!dragging_) return;
    dragging_ = false;
    if (!play || play->isDealing) return;
    setShadow(false);
    engine::Tween::scale(shared_from_this(), 1, 0.2f);
    if (!_isRelease && (!play->userTurn || !play->cardTaken)) play->ReArrUpdateGrp(false);
    _isRelease = false;
}

bool CardCell::onPointerUp(engine::PointerEvent& e) {
    auto* play = PlayUI::Inst;
    if (!scriptEnabled || !play || !play->userTurn || play->isDealing) return true;
    if (play->isSpreadCard) {
        if (play->spreadPick) play->spreadPick(*this);
        return true;
    }
    if (!play->cardTaken) return true;
    auto pile = play->deckCardRef[1].lock();
    const engine::Camera& cam = play->mainCam ? *play->mainCam : engine::Scene::current()->camera();
    const engine::Vec2 world = cam.screenToWorld(e.screenPosition);
    if (pile && pile->containsWorldPoint(world)) ThrowCard();
    else play->ReArrUpdateGrp(false);
    return true;
}

void CardCell::ThrowCard() {
    auto* play = PlayUI::Inst;
    if (!play || !_card) return;
    _isRelease = true;
    // Cards picked into a group are still the hand's: they go back before the discard.
    play->ReturnGroupToHand();
    play->ClearhitIndicator();
    play->TouchDeckDisable(1);
    cancelTweens();
    play->userTurn = false;
    setShadow(false);
    setLocalScale(1);
    play->sendDiscard(*this);
}
