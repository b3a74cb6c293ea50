/*
 * Scrolls a long list while keeping cells only for the entries that overlap the viewport.
 * reloadData() builds a table of entry starts and lengths; refresh() turns the offset into a range
 * of entries, parks cells that left it and obtains cells for those that entered. Drag, wheel,
 * coasting and the scroll bar all go through setScrollOffset(), which clamps, refreshes and
 * notifies. The table is a snapshot, so a change in the data needs reloadData() before scrolling
 * reflects it.
 */
#include "engine/ui/recycling_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/scroll_bar.h"

namespace engine {

namespace {
constexpr float kDecelerationPerSecond = 0.135f;  // velocity kept after one second of coasting
}

RecyclingView::RecyclingView() { setColor(Color::clear()); }

void RecyclingView::onAwake() {
    content_ = addChild<Node>("Content");
    content_->setSize(size());
}

float RecyclingView::viewportLength() const { return orientation_ == Orientation::Vertical ? size().y : size().x; }

float RecyclingView::maxScroll() const { return std::max(0.0f, contentLength_ - viewportLength()); }

// Entries on one line share a start, and the line is as long as its longest entry. With padding 10
// and spacing 5, lengths 40 and 60 on one line followed by 30 on the next give starts 10, 10 and
// 75, and a content length of 115.
void RecyclingView::rebuildTable() {
    size_t n = entryCount();
    starts_.assign(n, 0);
    lengths_.assign(n, 0);
    float lineStart = padding_, lineLength = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && entryStartsLine(i)) {
            lineStart += lineLength + spacing_;
            lineLength = 0;
        }
        starts_[i] = lineStart;
        lengths_[i] = std::max(0.0f, entryLength(i));
        lineLength = std::max(lineLength, lengths_[i]);
    }
    contentLength_ = n == 0 ? 2 * padding_ : lineStart + lineLength + padding_;
}

void RecyclingView::reloadData() {
    if (!content_) return;
    // All cells are parked because entry numbers may now mean different data; refresh() then asks
    // for each visible one afresh.
    for (auto& [entry, cell] : visible_) park(cell);
    visible_.clear();
    rebuildTable();
    refresh();
    notify();
}

void RecyclingView::park(const ScrollCellPtr& cell) {
    cell->setActive(false);
    cell->dataIndex = -1;
    parked_.emplace(cell->reuseIdentifier, cell);
}

// Takes the cell out of the parked set, so it cannot be handed out twice; null when none with this
// identifier is parked.
ScrollCellPtr RecyclingView::dequeueCell(const std::string& id) {
    auto it = parked_.find(id);
    if (it == parked_.end()) return nullptr;
    auto cell = it->second;
    parked_.erase(it);
    return cell;
}

// Positions are relative to the content node and ignore the offset, as scrolling moves that node.
// Vertical starts count down from the top: in a view spanning -50 to 50, start 0 and length 20
// give a bottom edge of 30.
void RecyclingView::placeCell(const ScrollCellPtr& cell, size_t entry) {
    Rect r = localRect();
    auto [crossStart, crossLength] = entryCrossSpan(entry);
    float start = starts_[entry], length = lengths_[entry];
    Rect want;
    if (orientation_ == Orientation::Vertical)
        want = {r.x + r.w * crossStart, r.y + r.h - start - length, r.w * crossLength, length};
    else want = {r.x + start, r.y + r.h * (1 - crossStart - crossLength), length, r.h * crossLength};
    cell->setSize(want.w, want.h);
    Vec2 p = cell->pivot();
    cell->setLocalPosition(want.x + p.x * want.w, want.y + p.y * want.h);
}

void RecyclingView::refresh() {
    if (!content_) return;
    // The content may have shrunk or the viewport grown since the offset was set.
    offset_ = std::clamp(offset_, 0.0f, maxScroll());
    laidOutSize_ = size();
    content_->setSize(size());
    if (orientation_ == Orientation::Vertical) content_->setLocalPosition(0, offset_);
    else content_->setLocalPosition(-offset_, 0);

    // Entries overlapping [offset, offset + viewport): start from the line holding `offset`.
    float end = offset_ + viewportLength();
    // Finds the last start at or before the offset, then steps back over the rest of its line.
    // With starts 10, 10, 75 and offset 20, the search gives 2, the decrement 1, and the loop 0.
    size_t first = size_t(std::upper_bound(starts_.begin(), starts_.end(), offset_) - starts_.begin());
    if (first > 0) --first;
    while (first > 0 && starts_[first - 1] == starts_[first]) --first;
    std::vector<size_t> wanted;
    // A short entry may have scrolled out while a longer one on its line is still showing, so each
    // end is checked separately.
    for (size_t i = first; i < starts_.size() && starts_[i] < end; ++i)
        if (starts_[i] + lengths_[i] > offset_ && lengths_[i] > 0) wanted.push_back(i);

    // Parking comes before any new cell is requested, so those just scrolled out can be reused in
    // this same pass. The wanted list is ascending, as the binary search needs.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            park(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i : wanted) {
        auto found = visible_.find(i);
        if (found != visible_.end()) {
            placeCell(found->second, i);
            continue;
        }
        ScrollCellPtr cell = cellForEntry(i);
        if (!cell) continue;
        // Counts a cell only the first time this view receives it; a reused one already points
        // here.
        if (cell->view_ != this) {
            cell->view_ = this;
            ++created_;
        }
        if (cell->parent() != content_.get()) cell->setParent(content_, false);
        // Left in the parked set, a visible cell could be dequeued for another entry.
        for (auto p = parked_.begin(); p != parked_.end(); ++p)  // handed out without dequeueCell
            if (p->second == cell) {
                parked_.erase(p);
                break;
            }
        cell->dataIndex = static_cast<int>(i);
        cell->setActive(true);
        placeCell(cell, i);
        visible_[i] = cell;
    }
}

void RecyclingView::setScrollOffset(float pixels) {
    // Comparing a value with itself is false only for NaN, which becomes 0 here instead of passing
    // through the clamp.
    float clamped = std::clamp(pixels == pixels ? pixels : 0.0f, 0.0f, maxScroll());
    if (clamped == offset_) return;
    offset_ = clamped;
    refresh();
    notify();
}

float RecyclingView::normalizedPosition() const {
    float m = maxScroll();
    // Vertical position is 1 at the top and 0 at the bottom: offset 50 of 200 gives 0.75. Content
    // that fits reports its start, 1 or 0 by orientation.
    if (orientation_ == Orientation::Vertical) return m <= 0 ? 1 : 1 - offset_ / m;
    return m <= 0 ? 0 : offset_ / m;
}

void RecyclingView::setNormalizedPosition(float t) {
    t = std::clamp(t == t ? t : 0.0f, 0.0f, 1.0f);
    setScrollOffset((orientation_ == Orientation::Vertical ? 1 - t : t) * maxScroll());
}

void RecyclingView::scrollToEntry(size_t entry) {
    // Leaves the padding visible before the entry, so entry 0 scrolls to offset 0.
    if (entry < starts_.size()) setScrollOffset(starts_[entry] - padding_);
}

void RecyclingView::notify() {
    if (auto bar = scrollBar_.lock()) {
        // Setting the bar may call its handler, which ignores the value while this flag is up;
        // otherwise the view would scroll in response to its own update.
        syncingBar_ = true;
        float view = viewportLength();
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        bar->setHandleSize(contentLength_ <= view || contentLength_ <= 0 ? 1 : view / contentLength_);
        bar->setValue(normalizedPosition());
        syncingBar_ = false;
    }
    if (onValueChanged) onValueChanged(normalizedPosition());
}

void RecyclingView::setScrollBar(const std::shared_ptr<ScrollBar>& bar) {
    scrollBar_ = bar;
    if (!bar) return;
    // The bar keeps this handler, so it holds a weak reference that neither keeps the view alive
    // nor fails once it is gone.
    Ref<RecyclingView> self(as<RecyclingView>());
    bar->onValueChanged = [self](float v) {
        auto view = self.lock();
        if (view && !view->syncingBar_) view->setNormalizedPosition(v);
    };
    notify();
}

std::vector<ScrollCellPtr> RecyclingView::visibleCells() const {
    std::vector<ScrollCellPtr> out;
    for (auto& [entry, cell] : visible_) out.push_back(cell);
    return out;
}

ScrollCellPtr RecyclingView::visibleCell(size_t entry) const {
    auto it = visible_.find(entry);
    return it == visible_.end() ? nullptr : it->second;
}

size_t RecyclingView::parkedCellCount() const { return parked_.size(); }

// Finger down the screen moves the content down, towards the start.
static float alongAxis(const RecyclingView& v, const PointerEvent& e) {
    // Both points are taken into local space before subtracting, so the content follows the
    // pointer even when the view is scaled or rotated.
    Affine inv = v.worldMatrix().inverse();
    Vec2 now = inv.apply(e.worldPosition);
    Scene* scene = Scene::current();
    Vec2 before = scene ? inv.apply(scene->camera().screenToWorld(e.screenPosition - e.delta)) : now;
    Vec2 d = now - before;
    return v.orientation() == RecyclingView::Orientation::Vertical ? d.y : -d.x;
}

bool RecyclingView::onBeginDrag(PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
    // Starts the measurement here, so movement from before the drag does not count towards its
    // velocity.
    offsetLastFrame_ = offset_;
    return true;
}

void RecyclingView::onDrag(PointerEvent& e) { setScrollOffset(offset_ + alongAxis(*this, e)); }

// The velocity is kept, and update() coasts on it from the next frame.
void RecyclingView::onEndDrag(PointerEvent&) { dragging_ = false; }

bool RecyclingView::onScroll(PointerEvent& e) {
    velocity_ = 0;
    setScrollOffset(offset_ - e.scrollDelta * scrollWheelStep);
    return true;
}

// While dragging, the velocity follows the movement per frame; after a fling the content coasts
// on it, in real time so menus scroll while the game is paused.
void RecyclingView::update() {
    float dt = Time::unscaledDeltaTime();
    if (dragging_) {
        // Smooths out uneven frames: a frame of 0.02 seconds closes a fifth of the gap to the
        // measured speed, and one of 0.1 or longer all of it. A zero frame time would divide by
        // zero.
        if (dt > 0) velocity_ += ((offset_ - offsetLastFrame_) / dt - velocity_) * std::min(1.0f, dt * 10);
        offsetLastFrame_ = offset_;
        return;
    }
    if (velocity_ == 0) return;
    float before = offset_;
    setScrollOffset(offset_ + velocity_ * dt);
    // Raising to the power of dt makes the slowdown independent of frame rate: 1000 pixels per
    // second falls to 135 after one second, however it is divided.
    velocity_ *= std::pow(kDecelerationPerSecond, dt);
    // An unchanged offset means the content has reached an end, so coasting stops there.
    if (std::fabs(velocity_) < 1 || offset_ == before) velocity_ = 0;
}

void RecyclingView::lateUpdate() {
    // A resize changes both the visible range and the cells' cross size, so they are laid out
    // again even without scrolling.
    if (size() != laidOutSize_) refresh();
}

}  // namespace engine
