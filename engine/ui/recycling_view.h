#pragma once
// The scrolling core shared by ScrollList and TableView: a clipped viewport over a "Content"
// node, entries of known length laid end to end, and cells only for the entries in view.
// Cells leaving the view are parked by reuse identifier and handed out again by dequeueCell().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/image.h"

namespace engine {

class ScrollBar;

// Base of every recycled row: carries its reuse identifier and the entry it shows.
class ScrollCell : public Node {
public:
    std::string reuseIdentifier;
    int dataIndex = -1;  // flat entry index while in view, -1 while parked

private:
    friend class RecyclingView;
    const void* view_ = nullptr;  // the view that adopted this cell
};
using ScrollCellPtr = std::shared_ptr<ScrollCell>;

class RecyclingView : public Image {
public:
    enum class Orientation { Vertical, Horizontal };

    RecyclingView();
    void onAwake() override;

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) {
        orientation_ = o;
        refresh();
    }
    float spacing() const { return spacing_; }
    void setSpacing(float s) {
        spacing_ = s;
        refresh();
    }
    float padding() const { return padding_; }
    void setPadding(float p) {
        padding_ = p;
        refresh();
    }

    // Rebuilds the entry table from the data source and refreshes the cells in view.
    void reloadData();
    // Re-places cells after a scroll or a size change (no data source calls for kept cells).
    void refresh();

    // A parked cell with that identifier, or null: then create one (any parent; it is moved).
    ScrollCellPtr dequeueCell(const std::string& reuseIdentifier);

    // Pixels scrolled from the start (top or left), clamped to 0..maxScroll().
    float scrollOffset() const { return offset_; }
    void setScrollOffset(float pixels);
    float maxScroll() const;
    float contentLength() const { return contentLength_; }
    float viewportLength() const;
    // Vertical: 1 at the top, 0 at the bottom. Horizontal: 0 at the left, 1 at the right.
    float normalizedPosition() const;
    void setNormalizedPosition(float t);
    // Scrolls so the entry starts at the top (left) edge, as far as the content allows.
    void scrollToEntry(size_t entry);

    std::function<void(float normalized)> onValueChanged;
    void setScrollBar(const std::shared_ptr<ScrollBar>& bar);

    const NodePtr& content() const { return content_; }
    // Cells in view, in entry order.
    std::vector<ScrollCellPtr> visibleCells() const;
    ScrollCellPtr visibleCell(size_t entry) const;
    size_t parkedCellCount() const;
    // Cells made by the data source so far (created, not reused).
    size_t createdCellCount() const { return created_; }

    bool clipsChildren() const override { return true; }
    bool onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    bool onScroll(PointerEvent& e) override;
    void update() override;
    void lateUpdate() override;
    float scrollWheelStep = 60;

protected:
    virtual size_t entryCount() const = 0;
    virtual float entryLength(size_t entry) const = 0;
    virtual ScrollCellPtr cellForEntry(size_t entry) = 0;
    // Cross-axis placement of an entry: offset and length in 0..1 of the view's width (height).
    virtual std::pair<float, float> entryCrossSpan(size_t) const { return {0, 1}; }
    // Entries sharing a line (grid rows) share a start; default one per line.
    float entryStart(size_t entry) const { return entry < starts_.size() ? starts_[entry] : 0; }
    virtual bool entryStartsLine(size_t) const { return true; }

private:
    void rebuildTable();
    void park(const ScrollCellPtr& cell);
    void placeCell(const ScrollCellPtr& cell, size_t entry);
    void notify();

    Orientation orientation_ = Orientation::Vertical;
    float spacing_ = 0, padding_ = 0;
    float offset_ = 0;
    float velocity_ = 0;
    float offsetLastFrame_ = 0;
    bool dragging_ = false;
    float contentLength_ = 0;
    std::vector<float> starts_, lengths_;
    std::map<size_t, ScrollCellPtr> visible_;
    std::multimap<std::string, ScrollCellPtr> parked_;
    size_t created_ = 0;
    NodePtr content_;
    Vec2 laidOutSize_{};
    Ref<ScrollBar> scrollBar_;
    bool syncingBar_ = false;
};

}  // namespace engine
