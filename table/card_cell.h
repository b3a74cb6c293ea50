#pragma once
// CardCell: the view of one card on the table: in the local hand (dragged to reorder, dropped on
// the open pile to discard, tapped into a spread group), fanned face down at another seat, in
// flight, or on the open pile (pressed to take it).
#include <functional>
#include <memory>

#include "cards/card.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

class CardCell : public engine::Node {
public:
    using Template = std::function<std::shared_ptr<CardCell>(engine::Node& parent)>;
    // The table's card template: a card back with a drag shadow and the open pile's button.
    static std::shared_ptr<CardCell> Create(engine::Node& parent);

    CardRef _card;
    engine::Ref<engine::Button> cardBtn;
    engine::Ref<engine::Image> card_img;
    engine::Ref<engine::Node> _recttransform;
    engine::SpritePtr _deckCard;  // the card back
    engine::Ref<engine::Image> cardUpShadow;
    int sourceIndex = 0;
    engine::Ref<CardCell> preCard, nextCard;
    bool _isRelease = false;
    engine::Vec2 cardSize{64, 88};
    // The view's own input handling (drags, releases); the table switches it per card.
    bool scriptEnabled = true;

    void setCard(CardRef card);
    void ShowFace();
    void ShowBack();
    bool showsFace() const;
    void setCardColor(engine::Color color);
    void setShadow(bool shown);
    void setButtonEnabled(bool on);
    bool buttonEnabled() const;

    // What the card's touches ask of its owner, set by the owner (unset: the card only shows).
    std::function<void(CardCell&)> onPressed;  // its button: the open pile's top is taken
    // A drag begins; false refuses it (the hand is being dealt).
    std::function<bool(CardCell&)> onDragBegin;
    std::function<void(CardCell&, const engine::PointerEvent&)> onDragMove;
    std::function<void(CardCell&)> onDragEnd;
    std::function<void(CardCell&, const engine::PointerEvent&)> onRelease;
    std::function<void(CardCell&)> onDiscard;  // the owner runs the discard of ThrowCard

    void CardScaleRePos(float val);
    void OnCardButtonClick();
    void CardReInit(engine::Vec3 targetPos, float time, bool isLocalUser);
    void CardDistributeAnimate(engine::Vec3 targetPos, float time, bool isLocalUser);
    void UpdateSize(bool isLocalUser, engine::Vec2 size);
    // Asks the owner to discard the card; the drag that dropped it ends without a re-lay.
    void ThrowCard();

    void onAwake() override;
    bool onPointerDown(engine::PointerEvent&) override;
    bool onPointerUp(engine::PointerEvent& e) override;
    bool onBeginDrag(engine::PointerEvent& e) override;
    void onDrag(engine::PointerEvent& e) override;
    void onEndDrag(engine::PointerEvent& e) override;

private:
    bool dragging_ = false;  // a drag the owner accepted runs
};
