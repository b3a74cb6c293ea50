/*
 * Answers RecyclingView's questions from the list's callbacks: a missing or negative count means
 * no entries, a missing length falls back to cellLength, and a missing cell callback gives null.
 */
#include "engine/ui/scroll_list.h"

namespace engine {

size_t ScrollList::entryCount() const {
    int n = itemCount ? itemCount() : 0;
    return n > 0 ? size_t(n) : 0;
}

float ScrollList::entryLength(size_t entry) const { return itemLength ? itemLength(int(entry)) : cellLength; }

ScrollCellPtr ScrollList::cellForEntry(size_t entry) {
    return cellForIndex ? cellForIndex(*this, int(entry)) : nullptr;
}

ScrollCellPtr ScrollList::cellAt(int index) const { return index < 0 ? nullptr : visibleCell(size_t(index)); }

}  // namespace engine
