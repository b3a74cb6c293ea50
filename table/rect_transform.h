#pragma once
// RECTTransform: an area of the table that holds spread views.
#include <functional>
#include <memory>
#include <vector>

#include "engine/node.h"

class PairRend;

class RECTTransform : public engine::Node {
public:
    engine::Ref<engine::Node> _rect;  // the container of the area's spread views

    std::vector<std::shared_ptr<PairRend>> playerCardList() const;
    // Called before the area's spread views go (the table forgets its list of spreads).
    std::function<void()> onCleared;

    // Destroys every spread view of the area at once, after telling onCleared.
    void ClearRectTransform();

    void onAwake() override;
};
