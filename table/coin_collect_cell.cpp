/*
 * Shows a chip with a text label that glides to a target and removes itself on arrival.
 */
#include "table/coin_collect_cell.h"

#include "engine/resources.h"
#include "engine/tween.h"
#include "screens/style.h"

std::shared_ptr<engine::Node> CoinCollectCell::Create(engine::Node& parent) {
    return parent.addChild<CoinCollectCell>("CoinCollectCell");
}

void CoinCollectCell::onAwake() {
    setSize(44, 44);
    auto chip = screens::addPanel(*this, "Chip", 0, 0, 44, 44, screens::palette::gold, 22);
    // Without the picture the chip stays a gold disc, its radius of 22 being half of 44; with it,
    // white keeps the gold from tinting the picture.
    if (auto sprite = screens::optionalSprite("Economy/", "chip")) {
        chip->setSprite(sprite);
        chip->setCornerRadius(0);
        chip->setColor(engine::Color::white());
    }
    chip->setRaycastTarget(false);
    auto t = screens::addLabel(*this, "ChipTxt", "", 0, -32, 120, 26, 20, screens::palette::gold);
    t->setBold(true);
    t->setRichText(false);
    ChipTxt = t;
}

// The weak reference makes the end of the move harmless if the cell is already gone.
void CoinCollectCell::MoveTransformTarget(float duration, engine::Vec3 _to) {
    engine::Tween::move(shared_from_this(), _to, duration)->onComplete([self = ref<CoinCollectCell>()] {
        if (auto c = self.lock()) c->CompleteMove();
    });
}

void CoinCollectCell::CompleteMove() { destroy(); }
