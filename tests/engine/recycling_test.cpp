/*
 * Exercises views that show long data sets through a handful of cells, checking which items have
 * cells, where these sit and how many were made. The fixtures hang a 300 by 400 view under the
 * scene root, give it callbacks for counts and cells, then call reloadData. The cell callbacks
 * first ask the view for a parked cell by identifier and make one only when they get none, so
 * createdCellCount stays near what one view can show. Scroll offsets grow from the top down, while
 * node positions have y pointing up from the centre, so the view's top edge is at 200.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/null_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/table_view.h"
#include "engine_test.h"

namespace engine::test {
namespace {

class RowCell : public ScrollCell {};

// The list's callbacks read the fixture's fields, so a test changes `items` or swaps a callback
// and then calls reloadData to make the list follow.
class ScrollListTest : public EngineTest {
protected:
    void SetUp() override {
        list = scene.root()->addChild<ScrollList>("list");
        list->setSize(300, 400);
        list->cellLength = 80;
        list->itemCount = [this] { return items; };
        list->cellForIndex = [this](ScrollList& l, int index) {
            ++asked;
            askedFor.insert(index);
            // Null means there is no cell to reuse under this identifier. The new cell is tagged
            // with the same identifier, the key by which a later dequeue can find it.
            ScrollCellPtr cell = l.dequeueCell("row");
            if (!cell) {
                cell = Node::create<RowCell>("row");
                cell->reuseIdentifier = "row";
            }
            return cell;
        };
        list->reloadData();
    }
    std::vector<int> shownIndices() const {
        std::vector<int> out;
        for (auto& c : list->visibleCells()) out.push_back(c->dataIndex);
        return out;
    }
    std::shared_ptr<ScrollList> list;
    int items = 1000;
    int asked = 0;
    std::set<int> askedFor;
};

TEST_F(ScrollListTest, OnlyVisibleRowsHaveCells) {
    // 400 / 80 = 5 rows fit exactly, so row 5, which would start at the bottom edge, gets no cell.
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->createdCellCount(), 5u);
    EXPECT_EQ(askedFor, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->content()->childCount(), 5u);
    EXPECT_EQ(list->contentLength(), 80000);
    // Row 0 fills the top 80 pixels of the view.
    auto first = list->cellAt(0);
    EXPECT_EQ(first->localPosition().y, 200 - 40);
    // The callback sets no size: the list stretches the cell to its own width and to the row
    // length.
    EXPECT_EQ(first->size(), (Vec2{300, 80}));
    EXPECT_EQ(first->position().y, 160);
}

TEST_F(ScrollListTest, ScrollingReusesCellsInsteadOfMakingMore) {
    list->setScrollOffset(40);  // half a row up: six rows show
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list->createdCellCount(), 6u);
    // 37 does not divide the row length of 80, so the sweep stops at many alignments. A 400 pixel
    // view touches six such rows at most, hence no seventh cell.
    for (float offset = 0; offset < 79000; offset += 37) list->setScrollOffset(offset);
    EXPECT_EQ(list->createdCellCount(), 6u);
    EXPECT_LE(list->content()->childCount(), 6u);
    // Normalized positions run against offsets: 1 is the top and 0 the bottom. Here the offset is
    // 80000 - 400 = 79600, and row 995 starts right at the top edge.
    list->setNormalizedPosition(0);  // the bottom
    EXPECT_EQ(shownIndices(), (std::vector<int>{995, 996, 997, 998, 999}));
    EXPECT_EQ(list->cellAt(999)->position().y, -200 + 40);
    EXPECT_EQ(list->cellAt(0), nullptr);
    EXPECT_EQ(list->normalizedPosition(), 0);
    list->setNormalizedPosition(1);
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(list->normalizedPosition(), 1);
}

TEST_F(ScrollListTest, ReloadReusesCellsAndFollowsTheCount) {
    // Ten whole rows, so five cells still suffice; an offset between rows would need a sixth and
    // upset the count of 5 below.
    list->setScrollOffset(800);
    items = 3;
    list->reloadData();
    EXPECT_EQ(list->scrollOffset(), 0);  // clamped: three rows fit without scrolling
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->parkedCellCount(), 2u);
    EXPECT_EQ(list->createdCellCount(), 5u);
    items = 0;
    list->reloadData();
    EXPECT_TRUE(list->visibleCells().empty());
    EXPECT_EQ(list->normalizedPosition(), 1);
}

TEST_F(ScrollListTest, VariableRowLengths) {
    list->itemLength = [](int index) { return index % 2 ? 40.0f : 120.0f; };
    list->reloadData();
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2, 3, 4}));  // 120+40+120+40 = 320, then row 4
    list->scrollToIndex(10);
    // Rows 0 to 9 are five pairs of 120 + 40 = 160, so row 10 starts at 800.
    EXPECT_EQ(list->scrollOffset(), 5 * 160);
    EXPECT_EQ(shownIndices().front(), 10);
}

TEST_F(ScrollListTest, DraggingAndTheWheelScroll) {
    Vec2 at = screenOf({0, 0});
    scene.pointerDown(at);
    scene.pointerMove(at + Vec2{0, -30});
    frames(1);
    scene.pointerMove(at + Vec2{0, -130});  // finger up: the content follows it up
    scene.pointerUp(at + Vec2{0, -130});
    // The offset is the finger's whole travel, including the first 30 pixels, and not just the
    // last move of 100.
    EXPECT_FLOAT_EQ(list->scrollOffset(), 130);
    frames(1);
    EXPECT_GT(list->scrollOffset(), 130);  // a fling coasts on
    frames(600);
    float settled = list->scrollOffset();
    frames(10);
    EXPECT_EQ(list->scrollOffset(), settled);  // and stops
    list->setScrollOffset(500);
    scene.scroll(at, 2);  // wheel towards the top
    EXPECT_EQ(list->scrollOffset(), 500 - 2 * list->scrollWheelStep);
}

TEST_F(ScrollListTest, ScrollBarFollowsAndDrives) {
    auto bar = scene.root()->addChild<ScrollBar>("bar");
    bar->setSize(20, 400);
    list->setScrollBar(bar);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    // The handle is the share of the content in view: 400 / 80000 = 0.005.
    EXPECT_FLOAT_EQ(bar->handleSize(), 400.0f / 80000);
    list->setNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    // The link works both ways: above the list moved the bar, here the bar moves the list.
    bar->setValue(0.5f);
    EXPECT_FLOAT_EQ(list->normalizedPosition(), 0.5f);
}

TEST_F(ScrollListTest, CellsAreDrawnInsideTheViewsClip) {
    for (auto& c : list->visibleCells()) c->addChild<Image>("face");
    list->setLocalScale(0.5f);  // a popup half way through scaling in
    NullRenderer r(true);
    scene.render(r);
    ASSERT_FALSE(r.calls().empty());
    EXPECT_EQ(r.calls().front().kind, NullRenderer::Call::Kind::PushClip);
    // The list is centred on the canvas at (640, 360). Half scale turns 300 by 400 into 150 by
    // 200, so the clip starts at (565, 260).
    EXPECT_EQ(r.calls().front().clip, (Rect{640 - 75, 360 - 100, 150, 200}));
    EXPECT_EQ(r.calls().back().kind, NullRenderer::Call::Kind::PopClip);
    int faces = 0;
    for (auto& call : r.calls()) faces += call.name == "face";
    EXPECT_EQ(faces, 5);
}

TEST_F(ScrollListTest, CellsOutsideTheViewAreClippedFromHits) {
    list->setScrollOffset(40);
    for (auto& c : list->visibleCells()) std::static_pointer_cast<Node>(c)->setRaycastTarget(true);
    auto topCell = list->cellAt(0);
    // Row 0 now spans 40 px above the view and 40 px inside it.
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 190})), topCell);
    // Row 0 now covers y from 160 to 240. The point at 220 is inside the cell but above the view's
    // edge at 200, so only the clip keeps it from being hit.
    EXPECT_NE(scene.eventSystem().hitTest(screenOf({0, 220})), topCell);
}

class TableViewTest : public EngineTest {
protected:
    // Builds three sections of 10, 2 and 10 rows. Without headers, headerLength and
    // headerForSection keep their defaults.
    std::shared_ptr<TableView> makeTable(int columns, bool headers) {
        auto t = scene.root()->addChild<TableView>("table");
        t->setSize(300, 400);
        t->columns = columns;
        t->numberOfSections = [] { return 3; };
        t->numberOfRows = [](int section) { return section == 1 ? 2 : 10; };
        t->rowLengthDefault = 100;
        auto make = [this](TableView& v, const std::string& id) {
            // Counts requests for a cell, whether it is then reused or new.
            ++made;
            ScrollCellPtr c = v.dequeueCell(id);
            if (!c) {
                c = Node::create<RowCell>(id);
                c->reuseIdentifier = id;
            }
            return c;
        };
        t->cellForRow = [make](TableView& v, IndexPath) { return make(v, "row"); };
        if (headers) {
            t->headerLength = 50;
            t->headerForSection = [make](TableView& v, int) { return make(v, "header"); };
        }
        t->reloadData();
        return t;
    }
    int made = 0;
};

TEST_F(TableViewTest, SectionsWithHeadersRecycleByIdentifier) {
    auto t = makeTable(1, true);
    // header 0 (50) + rows 0..3 (400) cover the 400 px view.
    auto shown = t->visibleCells();
    ASSERT_EQ(shown.size(), 5u);
    // dataIndex is one running number over headers and rows; indexPathOf turns it back into
    // section and row, with row -1 for a header.
    EXPECT_EQ(t->indexPathOf(size_t(shown[0]->dataIndex)), (IndexPath{0, -1}));
    EXPECT_EQ(shown[0]->reuseIdentifier, "header");
    EXPECT_EQ(t->indexPathOf(size_t(shown[4]->dataIndex)), (IndexPath{0, 3}));
    // Header 1 starts at 50 + 10 * 100 = 1050. The content is 3 * 50 + 22 * 100 = 2350 long and
    // can scroll by 1950, so the header does reach the top edge.
    t->scrollToRow({1, -1});
    auto header1 = t->cellAt({1, -1});
    ASSERT_NE(header1, nullptr);
    EXPECT_EQ(header1->reuseIdentifier, "header");
    EXPECT_EQ(header1->position().y, 200 - 25);
    for (float o = 0; o < t->maxScroll(); o += 33) t->setScrollOffset(o);
    EXPECT_LE(t->createdCellCount(), 8u);  // at most what one view shows at a time, plus a header
    for (auto& c : t->visibleCells()) {
        bool header = t->indexPathOf(size_t(c->dataIndex)).row < 0;
        // After the long sweep a recycled cell must still match its item's kind: a row cell may
        // not come back as a header.
        EXPECT_EQ(c->reuseIdentifier, header ? "header" : "row");
    }
}

TEST_F(TableViewTest, GridRowsShareLines) {
    auto t = makeTable(3, false);
    // 10 rows in 3 columns make 4 lines per big section; lines of 100 px.
    EXPECT_EQ(t->contentLength(), 4 * 100 + 1 * 100 + 4 * 100);
    // With three columns, row 3 opens the second line, directly below row 0. Each cell is 300 / 3
    // = 100 wide.
    auto a = t->cellAt({0, 0}), b = t->cellAt({0, 1}), d = t->cellAt({0, 3});
    ASSERT_TRUE(a && b && d);
    EXPECT_EQ(a->position().y, b->position().y);
    EXPECT_EQ(a->size().x, 100);
    EXPECT_EQ(b->position().x - a->position().x, 100);
    EXPECT_EQ(a->position().y - d->position().y, 100);
    EXPECT_EQ(t->visibleCells().size(), 10u);  // the four lines of section 0: 3 + 3 + 3 + 1
    EXPECT_EQ(made, 10);
}

}  // namespace
}  // namespace engine::test
