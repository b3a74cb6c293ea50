#pragma once
// Recycling list: itemCount() items, each itemLength(index) long (or cellLength), cells from
// cellForIndex(list, index), which should start with list.dequeueCell(identifier).
#include <functional>

#include "engine/ui/recycling_view.h"

namespace engine {

class ScrollList : public RecyclingView {
public:
    std::function<int()> itemCount;
    std::function<float(int index)> itemLength;  // optional
    std::function<ScrollCellPtr(ScrollList& list, int index)> cellForIndex;
    float cellLength = 80;

    void scrollToIndex(int index) {
        if (index >= 0) scrollToEntry(static_cast<size_t>(index));
    }
    // The cell showing that item, or null when it is out of view.
    ScrollCellPtr cellAt(int index) const;

protected:
    size_t entryCount() const override;
    float entryLength(size_t entry) const override;
    ScrollCellPtr cellForEntry(size_t entry) override;
};

}  // namespace engine
