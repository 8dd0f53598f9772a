// The table view: which cells are in use as it scrolls, recycling, taps and highlights through
// touches on the view, and data sources that answer badly or call back into the table.

#include "extensions/TableView.h"

#include "extensions/ScrollViewFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace tesmo::test
{
namespace
{

using extension::ScrollView;
using extension::TableView;
using extension::TableViewCell;

// Unless a test changes the source, it reports 100 cells 40 high, so the content is 4000 high
// behind a 200-high view. The tests configure the source first and then call table(), because the
// table reads the count, sizes and cells while it is being set up.
class TableViewTest : public ScrollTouchViewTest
{
protected:
    // 200 x 200 at (100, 100), on the stage, with the recording delegate.
    TableView* table(TableView::VerticalFillOrder order = TableView::VerticalFillOrder::BOTTOM_UP)
    {
        TableView* created = TableView::create(&source, Size(200.0f, 200.0f));
        created->setPosition(Vec2(100.0f, 100.0f));
        created->setVerticalFillOrder(order);
        created->setDelegate(&delegate);
        scene->addChild(created);
        // The dispatcher orders scene-graph listeners by the last drawn frame.
        pass();
        // Setting up already asks for cells and may call the delegate. Clearing both records here
        // lets a test compare them with exactly what its own steps caused.
        source.requested.clear();
        delegate.calls.clear();
        return created;
    }

    // Both ends are included, so range(94, 99) holds six indices.
    static std::vector<ssize_t> range(ssize_t first, ssize_t last)
    {
        std::vector<ssize_t> indices;
        for (ssize_t i = first; i <= last; ++i)
            indices.push_back(i);
        return indices;
    }

    FixedDataSource source;
    RecordingScrollDelegate delegate;
};

TEST_F(TableViewTest, BottomUpTableShowsItsTopEndFirst)
{
    TableView* list = table();
    // The first offset is the view height less the content height, 200 - 4000 = -3800, which lines
    // the top of the content up with the top of the view.
    EXPECT_EQ(list->getContentOffset(), Vec2(0.0f, -3800.0f));
    EXPECT_EQ(list->getContentSize(), Size(200.0f, 4000.0f));
    // The view covers content heights 3800 to 4000. Cell 94 spans 3760 to 3800 and only touches
    // the lower edge, yet it counts as in use, which makes six cells rather than five.
    EXPECT_EQ(usedIndices(list), range(94, 99));
    ASSERT_NE(list->cellAtIndex(99), nullptr);
    EXPECT_EQ(list->cellAtIndex(99)->getPosition(), Vec2(0.0f, 3960.0f));
    EXPECT_EQ(list->cellAtIndex(99)->getParent(), list->getContainer());
    EXPECT_EQ(list->cellAtIndex(93), nullptr);
}

TEST_F(TableViewTest, TopDownTablePlacesCellZeroAtTheTop)
{
    TableView* list = table(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(usedIndices(list), range(0, 5));
    ASSERT_NE(list->cellAtIndex(0), nullptr);
    // Top down mirrors the positions: cell 0 starts at 4000 - 40 = 3960, where cell 99 sits in a
    // bottom-up table.
    EXPECT_EQ(list->cellAtIndex(0)->getPosition(), Vec2(0.0f, 3960.0f));
}

TEST_F(TableViewTest, ScrollingOneCellRecyclesOneAndAsksForOne)
{
    TableView* list = table();
    // Moving by one cell height shows content 3760 to 3960. Cell 99 starts at 3960 and is let go,
    // while cell 93 ends at 3760 and comes into use.
    list->setContentOffset(Vec2(0.0f, -3760.0f));
    EXPECT_EQ(delegate.count("recycle 99"), 1u);
    EXPECT_EQ(source.requested, std::vector<ssize_t>{93});
    EXPECT_EQ(usedIndices(list), range(93, 98));
    EXPECT_EQ(list->getFreedCells().size(), 0u) << "the recycled cell was dequeued for index 93";
}

TEST_F(TableViewTest, TapHighlightsAndTouchesTheCell)
{
    table();
    // The point is 20 above the view's lower edge at y = 100. With the offset at -3800 that is
    // content height 3820, inside cell 95, which spans 3800 to 3840.
    begin(1, 150.0f, 120.0f);
    end(1, 150.0f, 120.0f);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"highlight 95", "unhighlight 95", "touched 95"}));
}

TEST_F(TableViewTest, DragUnhighlightsWithoutTouching)
{
    table();
    begin(1, 150.0f, 120.0f);
    // Two units past the threshold make the movement a drag, so the highlight must be taken back
    // and the release must not count as a tap.
    const float y = 120.0f + dragThreshold() + 2.0f;
    move(1, 150.0f, y);
    end(1, 150.0f, y);
    EXPECT_EQ(delegate.count("highlight 95"), 1u);
    EXPECT_EQ(delegate.count("unhighlight 95"), 1u);
    EXPECT_EQ(delegate.count("touched 95"), 0u);
}

TEST_F(TableViewTest, TableHiddenUnderATapForgetsTheTouchWithoutTouchingTheCell)
{
    TableView* list = table();
    begin(1, 150.0f, 120.0f);
    list->setVisible(false);
    end(1, 150.0f, 120.0f);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"highlight 95", "unhighlight 95"}));
    EXPECT_TRUE(list->getTrackedTouches().empty());
    // A touch left behind by the hidden table would show up here as a second tracked touch, so the
    // new tap checks that the first was really dropped.
    list->setVisible(true);
    begin(2, 150.0f, 120.0f);
    EXPECT_EQ(list->getTrackedTouches().size(), 1u);
    end(2, 150.0f, 120.0f);
    EXPECT_EQ(delegate.count("touched 95"), 1u);
}

TEST_F(TableViewTest, TouchedCellOutlivesItsRecycling)
{
    TableView* list = table();
    begin(1, 150.0f, 120.0f);
    source.cells = 0;
    list->reloadData();
    // The reload moves the touched cell to the free list. Emptying that list and then running a
    // frame, which drains the autorelease pool, leaves the touch as what keeps the cell alive.
    while (list->dequeueCell() != nullptr)
    {
    }
    pass();
    end(1, 150.0f, 120.0f);
    // Recycling reset the cell's index to -1, so the release reports that value instead of 95.
    EXPECT_EQ(delegate.count("unhighlight -1"), 1u);
}

TEST_F(TableViewTest, ATouchedCellNoLongerInUseOrFreeCannotHoldTheTable)
{
    TableView* list = table();
    begin(1, 150.0f, 120.0f);
    TableViewCell* cell = list->cellAtIndex(95);
    ASSERT_NE(cell, nullptr);
    source.cells = 0;
    list->reloadData();
    while (list->dequeueCell() != nullptr)
    {
    }
    // The table holds the cell for the touch, so a cell that held the table in return would close
    // a reference cycle and neither could be freed. The cell must therefore refuse the table even
    // when it is in neither the used nor the free list.
    cell->setUserObject(list);
    EXPECT_EQ(nullptr, cell->getUserObject());
    end(1, 150.0f, 120.0f);
}

TEST_F(TableViewTest, ReloadWithNoCellsStillRecyclesTheCellsInUse)
{
    TableView* list = table();
    source.cells = 0;
    list->reloadData();
    EXPECT_TRUE(list->getUsedCells().empty());
    EXPECT_EQ(list->getFreedCells().size(), 6u);
    EXPECT_EQ(delegate.count("scroll"), 0u);
    // Counts the calls that begin with "recycle ", whatever index follows, because each of the six
    // cells reports its own.
    size_t recycled = 0;
    for (const std::string& call : delegate.calls)
        recycled += call.rfind("recycle ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(recycled, 6u);
    for (const TableViewCell* cell : list->getFreedCells())
    {
        EXPECT_EQ(cell->getIdx(), -1);
        EXPECT_EQ(cell->getParent(), nullptr);
    }
}

TEST_F(TableViewTest, CellUpdatesOutsideTheCountDoNothing)
{
    TableView* list = table();
    list->updateCellAtIndex(-1);
    list->updateCellAtIndex(100);
    // The source still reports 100 cells, so the last valid index is 99 and an insertion at 100 is
    // ignored too.
    list->insertCellAtIndex(100);
    list->removeCellAtIndex(-1);
    // Index 3 is within the count but far from the visible range. With no cell in use there,
    // removal has nothing to take away.
    list->removeCellAtIndex(3);
    EXPECT_TRUE(source.requested.empty());
    EXPECT_EQ(usedIndices(list), range(94, 99));

    list->updateCellAtIndex(97);
    EXPECT_EQ(source.requested, std::vector<ssize_t>{97});
    EXPECT_EQ(usedIndices(list), range(94, 99));
}

TEST_F(TableViewTest, RemovedCellsFollowersMoveDownAnIndex)
{
    TableView* list = table();
    TableViewCell* follower = list->cellAtIndex(97);
    list->removeCellAtIndex(96);
    EXPECT_EQ(list->cellAtIndex(96), follower);
    EXPECT_EQ(follower->getIdx(), 96);
    // The follower takes the slot of its new index, 96 * 40 = 3840.
    EXPECT_EQ(follower->getPosition(), Vec2(0.0f, 3840.0f));
    // Cells 97 to 99 become 96 to 98 and no replacement is requested, so five cells remain. The
    // content keeps its height because the source still counts 100.
    EXPECT_EQ(usedIndices(list), (std::vector<ssize_t>{94, 95, 96, 97, 98}));
    EXPECT_EQ(list->getContentSize(), Size(200.0f, 4000.0f));
}

TEST_F(TableViewTest, InsertedCellPushesItsFollowersUp)
{
    TableView* list = table();
    TableViewCell* moved = list->cellAtIndex(95);
    // The count has to grow before the insertion, since the table reads it again to lay out the
    // cells: 101 * 40 = 4040.
    source.cells = 101;
    list->insertCellAtIndex(95);
    EXPECT_EQ(source.requested, std::vector<ssize_t>{95});
    EXPECT_EQ(list->cellAtIndex(96), moved);
    // Old cells 95 to 99 become 96 to 100. With 94 and the new 95 that makes seven in use.
    EXPECT_EQ(usedIndices(list), range(94, 100));
    EXPECT_EQ(list->getContentSize(), Size(200.0f, 4040.0f));
}

TEST_F(TableViewTest, DequeueOnAnEmptyFreeListGivesNull)
{
    TableView* list = table();
    EXPECT_EQ(list->dequeueCell(), nullptr);
    list->setContentOffset(Vec2(0.0f, -3000.0f));
    // Every recycled cell was taken again for the new range.
    EXPECT_EQ(list->dequeueCell(), nullptr);
    // The view covers 3000 to 3200. Cell 74 ends at the lower edge and cell 80 starts at the upper
    // one, and both count, so seven cells are needed where six were recycled.
    EXPECT_EQ(usedIndices(list), range(74, 80));
}

TEST_F(TableViewTest, BadCountsAndSizesGiveEmptyOrZeroLengthCells)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        ssize_t cells;
        Size size;
        float total;
    } cases[] = {
        {-5, Size(200.0f, 40.0f), 0.0f},
        {10, Size(200.0f, -40.0f), 0.0f},
        {10, Size(200.0f, nan), 0.0f},
        {10, Size(200.0f, inf), 0.0f},
        {4, Size(200.0f, 30.0f), 120.0f},
    };
    for (const auto& c : cases)
    {
        source.cells = c.cells;
        source.cellSize = c.size;
        TableView* list = table();
        const std::vector<float>& positions = list->getCellPositions();
        ASSERT_FALSE(positions.empty());
        // There is one position per cell plus the end of the last, so a count of -5, treated as
        // zero, still gives one entry. Ten cells of unusable height give eleven entries ending at
        // 0.
        EXPECT_EQ(positions.size(), static_cast<size_t>(std::max<ssize_t>(c.cells, 0)) + 1);
        EXPECT_FLOAT_EQ(positions.back(), c.total);
        for (const TableViewCell* cell : list->getUsedCells())
            EXPECT_TRUE(std::isfinite(cell->getPosition().y));
        // Each table leaves the scene before the next case reuses the source and the delegate.
        list->removeFromParent();
    }
}

TEST_F(TableViewTest, NonFiniteViewSizeAndOffsetLeaveTheCellsInUse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.cells = 100000;
    TableView* list = table();
    const std::vector<ssize_t> shown = usedIndices(list);
    const Vec2 offset = list->getContentOffset();
    ::testing::internal::CaptureStdout();
    list->setViewSize(Size(nan, nan));
    list->reloadData();
    list->setContentOffset(Vec2(0.0f, nan));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(list->getViewSize(), Size(200.0f, 200.0f));
    EXPECT_EQ(list->getContentOffset(), offset);
    EXPECT_EQ(usedIndices(list), shown);
    EXPECT_NE(output.find("not finite"), std::string::npos) << output;
}

TEST_F(TableViewTest, HugeCountsAreCappedWithALogLine)
{
    source.cells = static_cast<ssize_t>(1e12);
    ::testing::internal::CaptureStdout();
    TableView* list = table();
    // Asks for the same huge count again, so a cap logged on every reload would appear twice in
    // the output.
    list->reloadData();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(list->getCellPositions().size(), static_cast<size_t>(TableView::kMaxCellCount) + 1);
    ASSERT_FALSE(list->getUsedCells().empty());
    EXPECT_EQ(usedIndices(list).back(), TableView::kMaxCellCount - 1);
    EXPECT_NE(output.find("capped"), std::string::npos) << output;
    // Once per count, not once per scroll.
    EXPECT_EQ(output.find("capped"), output.rfind("capped")) << output;
}

TEST_F(TableViewTest, SecondInitialisationIsRefused)
{
    TableView* list = table();
    Node* container = list->getContainer();
    const std::vector<ssize_t> shown = usedIndices(list);
    EXPECT_FALSE(list->initWithViewSize(Size(50.0f, 50.0f), nullptr));
    EXPECT_EQ(list->getContainer(), container);
    EXPECT_EQ(list->getViewSize(), Size(200.0f, 200.0f));
    EXPECT_EQ(usedIndices(list), shown);
    for (const TableViewCell* cell : list->getUsedCells())
        EXPECT_EQ(cell->getParent(), container);
}

TEST_F(TableViewTest, CellsThatCannotBePlacedAreLeftOut)
{
    TableViewCell* shared = TableViewCell::create();
    // Kept for the whole test: each table's first frame drains the autorelease pool.
    shared->retain();
    Node* elsewhere = Node::create();
    scene->addChild(elsewhere);
    TableViewCell* parented = TableViewCell::create();
    elsewhere->addChild(parented);
    const struct
    {
        const char* name;
        std::function<TableViewCell*(TableView*, ssize_t)> answer;
        size_t used;
    } cases[] = {
        {"no cell", [](TableView*, ssize_t) -> TableViewCell* { return nullptr; }, 0},
        {"one cell for every index", [shared](TableView*, ssize_t) { return shared; }, 1},
        {"a cell of another parent", [parented](TableView*, ssize_t) { return parented; }, 0},
    };
    for (const auto& c : cases)
    {
        source.cellHook = c.answer;
        TableView* list = table();
        EXPECT_EQ(list->getUsedCells().size(), c.used) << c.name;
        // Scrolling asks for a fresh range. The shared cell can be recycled and placed again, but
        // still at one index only, so the count stays at 1.
        list->setContentOffset(Vec2(0.0f, -3000.0f));
        EXPECT_EQ(list->getUsedCells().size(), c.used) << c.name;
        EXPECT_EQ(parented->getParent(), elsewhere) << c.name;
        list->removeFromParent();
    }
    shared->release();
}

TEST_F(TableViewTest, CountGrownWithoutReloadReadsOnlyTheKnownPositions)
{
    TableView* list = table();
    source.cells = 1000;
    // The known positions end at 4000. This offset lies wholly beyond them, and the next one shows
    // 3900 to 4100, partly beyond, so a lookup that trusted the new count of 1000 would read past
    // the list.
    list->setContentOffset(Vec2(0.0f, -5000.0f));
    list->setContentOffset(Vec2(0.0f, -3900.0f));
    for (ssize_t index : source.requested)
        EXPECT_LT(index, 100);
    list->reloadData();
    EXPECT_EQ(list->getCellPositions().size(), 1001u);
}

TEST_F(TableViewTest, NoDataSourceMeansNoCells)
{
    TableView* list = TableView::create(nullptr, Size(200.0f, 200.0f));
    ASSERT_NE(list, nullptr);
    scene->addChild(list);
    list->reloadData();
    list->setContentOffset(Vec2(0.0f, -100.0f));
    list->updateCellAtIndex(0);
    EXPECT_TRUE(list->getUsedCells().empty());
    EXPECT_EQ(list->getContentSize(), Size::ZERO);
}

TEST_F(TableViewTest, DataSourceMayReloadOrRemoveTheTableWhileAsked)
{
    TableView* list = table();
    bool reloading = false;
    source.cellHook = [&reloading](TableView* asking, ssize_t) -> TableViewCell*
    {
        // The nested reload asks for cells through this same hook. Without the flag each request
        // would start another reload and the recursion would not end.
        if (!reloading)
        {
            reloading = true;
            asking->reloadData();
            reloading = false;
        }
        return TableViewCell::create();
    };
    list->setContentOffset(Vec2(0.0f, -3000.0f));
    std::vector<ssize_t> indices = usedIndices(list);
    // The nested reload may fill an index that the outer request is still answering. A set as
    // large as the list shows that no index was filled twice.
    EXPECT_EQ(std::set<ssize_t>(indices.begin(), indices.end()).size(), indices.size());
    for (const TableViewCell* cell : list->getUsedCells())
        EXPECT_EQ(cell->getParent(), list->getContainer());

    // Only the scene holds the table; the source drops it in the middle of a reload.
    source.cellHook = [](TableView* asking, ssize_t) -> TableViewCell*
    {
        asking->removeFromParent();
        return TableViewCell::create();
    };
    list->reloadData();
    // Removal may have destroyed the table, so only the scene is examined and the list pointer is
    // not used again.
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(TableViewTest, DelegateMayRemoveTheTableWhenACellIsTouched)
{
    TableView* list = table();
    struct Remover : RecordingScrollDelegate
    {
        void tableCellTouched(TableView* touched, TableViewCell* cell) override
        {
            // Records the call before the removal, while the table and the cell are still there to
            // be read.
            RecordingScrollDelegate::tableCellTouched(touched, cell);
            touched->removeFromParent();
        }
    } remover;
    list->setDelegate(&remover);
    begin(1, 150.0f, 120.0f);
    end(1, 150.0f, 120.0f);
    EXPECT_EQ(remover.count("touched 95"), 1u);
    EXPECT_TRUE(scene->getChildren().empty());
}

} // namespace
} // namespace tesmo::test
