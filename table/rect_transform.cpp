/*
 * Finds the live PairRend children of the node in _rect, which onAwake points at this node itself,
 * and destroys them on request.
 */
#include "table/rect_transform.h"

#include "table/pair_rend.h"

void RECTTransform::onAwake() { _rect = shared_from_this(); }

std::vector<std::shared_ptr<PairRend>> RECTTransform::playerCardList() const {
    std::vector<std::shared_ptr<PairRend>> out;
    auto rect = _rect.lock();
    if (!rect) return out;
    for (const auto& c : rect->children())
        if (auto p = std::dynamic_pointer_cast<PairRend>(c); p && !p->isDestroyed()) out.push_back(p);
    return out;
}

void RECTTransform::ClearRectTransform() {
    auto spreads = playerCardList();
    if (spreads.empty()) return;
    if (onCleared) onCleared();
    // The loop runs over its own list, not over children(), which the destruction may change.
    for (const auto& p : spreads) p->destroyImmediate();
}
