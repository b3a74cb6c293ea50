#pragma once
// CoinCollectCell: a chip token with an amount that flies to a place and destroys itself there
// (boots into the pot; the roulette's coin shower).
#include <memory>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ui/text.h"

class CoinCollectCell : public engine::Node {
public:
    static std::shared_ptr<engine::Node> Create(engine::Node& parent);

    engine::Ref<engine::Text> ChipTxt;

    void MoveTransformTarget(float duration, engine::Vec3 _to);
    void CompleteMove();

    void onAwake() override;
};
