/*
 * Builds the token and flies it once: the amount label starts empty for the creator to fill, and
 * the end of the move destroys the node.
 */
#include "table/coin_collect_cell.h"

#include "engine/resources.h"
#include "engine/tween.h"
#include "lobby/lobby_style.h"

std::shared_ptr<engine::Node> CoinCollectCell::Create(engine::Node& parent) {
    return parent.addChild<CoinCollectCell>("CoinCollectCell");
}

void CoinCollectCell::onAwake() {
    setSize(44, 44);
    auto chip = lobby::addPanel(*this, "Chip", 0, 0, 44, 44, lobby::palette::gold, 22);
    // Without the chip picture the gold panel stays: 44 wide with radius 22, it is a disc.
    if (auto sprite = lobby::optionalSprite("Economy/", "chip")) {
        chip->setSprite(sprite);
        chip->setCornerRadius(0);
        chip->setColor(engine::Color::white());
    }
    chip->setRaycastTarget(false);
    auto t = lobby::addLabel(*this, "ChipTxt", "", 0, -32, 120, 26, 20, lobby::palette::gold);
    t->setBold(true);
    t->setRichText(false);
    ChipTxt = t;
}

void CoinCollectCell::MoveTransformTarget(float duration, engine::Vec3 _to) {
    // The callback locks a weak reference, so a token already gone is skipped.
    engine::Tween::move(shared_from_this(), _to, duration)->onComplete([self = ref<CoinCollectCell>()] {
        if (auto c = self.lock()) c->CompleteMove();
    });
}

void CoinCollectCell::CompleteMove() { destroy(); }
