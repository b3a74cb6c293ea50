#pragma once
// PairRend: a spread laid on the table: its cards as small faces (CharRend) side by side, its
// number on the table, and the button that takes a hit while the spread is offered.
#include <functional>
#include <memory>

#include "cards/card.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "table/char_rend.h"

class PairRend : public engine::Node {
public:
    using Template = std::function<std::shared_ptr<PairRend>(engine::Node& parent)>;
    static std::shared_ptr<PairRend> Create(engine::Node& parent);

    int _seatIndex = 0;  // the spread's number on the table
    std::function<std::shared_ptr<CharRend>(engine::Node& parent)> rend = &CharRend::Create;
    engine::Ref<engine::Button> btn;
    CardList _list;
    bool _isEnable = false;
    float scale = 1;

    void SPread(const CardRef& card, bool isFirstAdd);
    void onHitOptionClick();
    void EnableDisable(bool isEnable);
    // The spread's display scale for a number of cards.
    static float ScaleFor(size_t cards);
    // The small faces, in the order shown.
    std::vector<std::shared_ptr<CharRend>> faces() const;

    // What a press on an offered spread does (the table's hit request).
    std::function<void(PairRend&)> onHit;

    void onAwake() override;

private:
    void layoutFaces();
    engine::Ref<engine::Node> faces_;
};
