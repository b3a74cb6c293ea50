#pragma once
// RECTTransform: an area of the table that holds spread views.
#include <memory>
#include <vector>

#include "engine/node.h"

class PairRend;

class RECTTransform : public engine::Node {
public:
    engine::Ref<engine::Node> _rect;  // the container of the area's spread views

    std::vector<std::shared_ptr<PairRend>> playerCardList() const;
    // Empties the table's list of spreads and destroys every spread view of the area at once.
    void ClearRectTransform();

    void onAwake() override;
};
