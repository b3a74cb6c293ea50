#pragma once
// Recycling table: sections of rows, each section optionally led by a header cell; with
// columns > 1 the rows of a section fill a grid line by line. Cells come from the data source
// callbacks, which should start with view.dequeueCell(identifier).
#include <functional>
#include <vector>

#include "engine/ui/recycling_view.h"

namespace engine {

struct IndexPath {
    int section = 0;
    int row = 0;  // -1: the section's header
    bool operator==(const IndexPath&) const = default;
};

class TableView : public RecyclingView {
public:
    std::function<int()> numberOfSections;  // default 1
    std::function<int(int section)> numberOfRows;
    std::function<ScrollCellPtr(TableView& view, IndexPath path)> cellForRow;
    std::function<ScrollCellPtr(TableView& view, int section)> headerForSection;  // optional
    std::function<float(IndexPath path)> rowLength;                               // optional; default rowLengthDefault
    float rowLengthDefault = 80;
    float headerLength = 40;  // used when headerForSection is set
    int columns = 1;

    // Index path of a flat entry (what ScrollCell::dataIndex holds).
    IndexPath indexPathOf(size_t entry) const;
    ScrollCellPtr cellAt(IndexPath path) const;
    void scrollToRow(IndexPath path);

protected:
    size_t entryCount() const override;
    float entryLength(size_t entry) const override;
    ScrollCellPtr cellForEntry(size_t entry) override;
    std::pair<float, float> entryCrossSpan(size_t entry) const override;
    bool entryStartsLine(size_t entry) const override;

private:
    struct Entry {
        IndexPath path;
        int column;
    };
    void rebuildEntries() const;
    mutable std::vector<Entry> entries_;
};

}  // namespace engine
