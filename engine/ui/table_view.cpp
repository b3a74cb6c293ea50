/*
 * Flattens sections and rows into one list of entries, each section's header first, so that
 * RecyclingView can scroll them as a single sequence. entryCount() rebuilds the list from the data
 * source; the other overrides index it unchecked, so they need an entry number below the latest
 * count.
 */
#include "engine/ui/table_view.h"

#include <algorithm>

namespace engine {

void TableView::rebuildEntries() const {
    entries_.clear();
    int sections = numberOfSections ? numberOfSections() : 1;
    int cols = std::max(1, columns);
    for (int s = 0; s < sections; ++s) {
        if (headerForSection) entries_.push_back({{s, -1}, 0});
        int rows = numberOfRows ? numberOfRows(s) : 0;
        // The column restarts in each section: with 3 columns, row 4 lands in column 1.
        for (int r = 0; r < rows; ++r) entries_.push_back({{s, r}, r % cols});
    }
}

size_t TableView::entryCount() const {
    rebuildEntries();
    return entries_.size();
}

IndexPath TableView::indexPathOf(size_t entry) const {
    return entry < entries_.size() ? entries_[entry].path : IndexPath{-1, -1};
}

float TableView::entryLength(size_t entry) const {
    const auto& e = entries_[entry];
    if (e.path.row < 0) return headerLength;
    return rowLength ? rowLength(e.path) : rowLengthDefault;
}

ScrollCellPtr TableView::cellForEntry(size_t entry) {
    IndexPath path = entries_[entry].path;
    if (path.row < 0) return headerForSection ? headerForSection(*this, path.section) : nullptr;
    return cellForRow ? cellForRow(*this, path) : nullptr;
}

std::pair<float, float> TableView::entryCrossSpan(size_t entry) const {
    const auto& e = entries_[entry];
    if (e.path.row < 0) return {0, 1};
    // With 4 columns each cell spans 0.25 of the view, so column 2 starts at 0.5.
    float w = 1.0f / float(std::max(1, columns));
    return {w * float(e.column), w};
}

bool TableView::entryStartsLine(size_t entry) const {
    const auto& e = entries_[entry];
    return e.path.row < 0 || e.column == 0;
}

ScrollCellPtr TableView::cellAt(IndexPath path) const {
    // Finds headers too, as row -1; before the first entryCount() the list is empty and nothing
    // matches.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == path) return visibleCell(i);
    return nullptr;
}

void TableView::scrollToRow(IndexPath path) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == path) {
            scrollToEntry(i);
            return;
        }
}

}  // namespace engine
