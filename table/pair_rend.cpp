/*
 * Keeps a row of small card faces in step with the list of card records, and turns a press on the
 * button over them into onHit. Cards come in through SPread, which changes the list, the face
 * order, the layout and the scale together. A press gets through only while EnableDisable has
 * switched the spread on, because the click checks the flag as well as the button.
 */
#include "table/pair_rend.h"

#include <algorithm>

#include "engine/tween.h"
#include "table/table_layout.h"

std::shared_ptr<PairRend> PairRend::Create(engine::Node& parent) { return parent.addChild<PairRend>("PairRend"); }

void PairRend::onAwake() {
    setSize(CharRend::kSize.x, CharRend::kSize.y);
    faces_ = addChild<engine::Node>("Faces");
    auto b = addChild<engine::Button>("HitBtn");
    b->setColor(engine::Color::rgba8(242, 193, 78, 90));
    b->setCornerRadius(8);
    // The callback holds a weak reference, so the button does not keep its own spread alive.
    b->onClick = [self = ref<PairRend>()](const std::string&) {
        if (auto p = self.lock()) p->onHitOptionClick();
    };
    b->setActive(false);
    btn = b;
}

namespace {

// Each face after the first adds 72% of a face width: five faces span 1 + 4 * 0.72 = 3.88 widths.
// The zero check keeps the unsigned subtraction from wrapping on an empty row.
float widthOf(size_t faces) {
    const float step = CharRend::kSize.x * 0.72f;
    return CharRend::kSize.x + step * static_cast<float>(faces > 0 ? faces - 1 : 0);
}

}  // namespace

// A spread keeps to its place on the table, so that a long run does not reach over its neighbours.
float PairRend::ScaleFor(size_t cards) {
    const float fit = table::layout::kSpreadMaxWidth / widthOf(cards);
    return std::clamp(fit, table::layout::kSpreadMinScale, 1.0f);
}

void PairRend::SPread(const CardRef& card, bool isFirstAdd) {
    auto parent = faces_.lock();
    if (!parent || !card) return;
    auto face = rend(*parent);
    face->Init(*card);
    if (isFirstAdd) {
        _list.insert(_list.begin(), card);
        face->setAsFirstSibling();
    } else {
        _list.push_back(card);
        face->setAsLastSibling();
    }
    layoutFaces();
    scale = ScaleFor(_list.size());
    engine::Tween::scale(shared_from_this(), scale, 0.2f);
}

void PairRend::layoutFaces() {
    auto parent = faces_.lock();
    if (!parent) return;
    const float step = CharRend::kSize.x * 0.72f;
    const size_t n = parent->childCount();
    // The row is centred on the node: two faces span 1.72 widths, so their centres lie at -0.36
    // and +0.36 of a width.
    const float width = widthOf(n);
    for (size_t i = 0; i < n; ++i)
        parent->child(i)->setLocalPosition(-width / 2 + CharRend::kSize.x / 2 + step * static_cast<float>(i), 0);
    setSize(width, CharRend::kSize.y);
    if (auto b = btn.lock()) b->setSize(width + 8, CharRend::kSize.y + 8);
}

std::vector<std::shared_ptr<CharRend>> PairRend::faces() const {
    std::vector<std::shared_ptr<CharRend>> out;
    if (auto parent = faces_.lock())
        for (const auto& c : parent->children())
            if (auto f = std::dynamic_pointer_cast<CharRend>(c)) out.push_back(f);
    return out;
}

void PairRend::onHitOptionClick() {
    if (_isEnable && onHit) onHit(*this);
}

void PairRend::EnableDisable(bool isEnable) {
    _isEnable = isEnable;
    if (auto b = btn.lock()) {
        b->setActive(isEnable);
        b->setInteractable(isEnable);
    }
}
