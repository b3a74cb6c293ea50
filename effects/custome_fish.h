#pragma once
// CustomeFish: attached to one item (added as its child), it scales the item by its distance
// from a centre every frame: `_maxLimit` on the centre, falling linearly to `_minLimit` at
// `_divident` and beyond. The distance is rounded to hundredths first.
#include "engine/node.h"
#include "engine/ref.h"

class CustomeFish : public engine::Node {
public:
    engine::Ref<engine::Node> center;  // the point the scale is measured from
    float _divident = 2;
    float _minLimit = 0.7f;
    float _maxLimit = 1;
    engine::Node* _rect = nullptr;  // the item, taken when the effect is added

    void onAwake() override;
    void update() override;
};
