#include "effects/TMXTilePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tesmo::test
{
namespace
{

// 70 cells: pages 0 and 1 of 32 cells, page 2 of the last 6. Page 0 holds tiles in cells 0, 1 and 3,
// page 1 in every cell, page 2 in every one of its 6 (the bits past them are not its cells).
TMXTilePages pagesOf70Cells()
{
    TMXTilePages pages;
    const uint32_t tiles[] = {0b1011u, ~0u, ~0u};
    pages.reset(70, [&tiles](int page) { return tiles[page]; });
    return pages;
}

TEST(TMXTilePagesTest, PagesCountTheTilesBeforeACellWithinAndAcrossPages)
{
    TMXTilePages pages = pagesOf70Cells();
    ASSERT_EQ(3u, pages.pageCount());
    EXPECT_EQ(32, pages.cellsIn(0));
    EXPECT_EQ(6, pages.cellsIn(2));
    EXPECT_EQ(3, pages.tilesIn(0));
    EXPECT_EQ(32, pages.tilesIn(1));
    EXPECT_EQ(6, pages.tilesIn(2));
    struct Case
    {
        int cell;
        bool holds;
        int beforeInPage;
        int beforeInLayer;
    };
    const Case cases[] = {
        {0, true, 0, 0},     {1, true, 1, 1},      {2, false, 2, 2},    {3, true, 2, 2},   {4, false, 3, 3},
        {31, false, 3, 3},   {32, true, 0, 3},     {40, true, 8, 11},   {63, true, 31, 34}, {64, true, 0, 35},
        {69, true, 5, 40},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.cell);
        EXPECT_EQ(item.holds, pages.holdsTile(item.cell));
        EXPECT_EQ(item.beforeInPage, pages.tilesInPageBefore(item.cell));
        EXPECT_EQ(item.beforeInLayer, pages.tilesBefore(item.cell));
    }
    struct Between
    {
        int first;
        int end;
        int tiles;
    };
    for (const Between& item : {Between{1, 4, 2}, Between{0, 32, 3}, Between{2, 3, 0}, Between{5, 5, 0},
                                Between{32, 64, 32}, Between{40, 41, 1}, Between{64, 70, 6}, Between{65, 69, 4}})
        EXPECT_EQ(item.tiles, pages.tilesBetween(item.first, item.end)) << item.first << " to " << item.end;
    struct Tile
    {
        int page;
        int tile;
        int cell;
    };
    for (const Tile& item : {Tile{0, 0, 0}, Tile{0, 2, 3}, Tile{0, 3, -1}, Tile{0, -1, -1}, Tile{1, 0, 32},
                             Tile{1, 31, 63}, Tile{2, 5, 69}, Tile{2, 6, -1}})
        EXPECT_EQ(item.cell, pages.cellOfTile(item.page, item.tile)) << item.page << ", " << item.tile;
}

// Every range of cells within a page counts the page's tiles before it and in it as the cells say,
// one by one.
TEST(TMXTilePagesTest, ARangeOfCellsCountsThePageTilesBeforeItAndInIt)
{
    const TMXTilePages pages = pagesOf70Cells();
    for (int page = 0; page < 3; ++page)
    {
        const int firstCell = TMXTilePages::firstCellOf(page);
        const int endCell = firstCell + pages.cellsIn(page);
        for (int first = firstCell; first < endCell; ++first)
        {
            for (int end = first + 1; end <= endCell; ++end)
            {
                int before = 0;
                int within = 0;
                for (int cell = firstCell; cell < end; ++cell)
                    (cell < first ? before : within) += pages.holdsTile(cell) ? 1 : 0;
                const TMXTilePages::TileRange range = pages.tileRange(first, end);
                ASSERT_EQ(before, range.before) << first << " to " << end;
                ASSERT_EQ(within, range.count) << first << " to " << end;
            }
        }
    }
}

TEST(TMXTilePagesTest, TilesSetAndRemovedMoveTheCountsOfTheCellsAfterThem)
{
    TMXTilePages pages = pagesOf70Cells();
    pages.setHoldsTile(2, true);
    EXPECT_EQ(3, pages.tilesInPageBefore(3));
    EXPECT_EQ(12, pages.tilesBefore(40));
    // Setting what a cell holds again changes nothing.
    pages.setHoldsTile(2, true);
    EXPECT_EQ(41, pages.tilesBefore(69));
    pages.setHoldsTile(33, false);
    pages.setHoldsTile(33, false);
    EXPECT_EQ(31, pages.tilesIn(1));
    EXPECT_EQ(40, pages.tilesBefore(69));
    EXPECT_EQ(34, pages.cellOfTile(1, 1));
    pages.setHoldsTile(69, false);
    EXPECT_EQ(5, pages.tilesIn(2));
    EXPECT_EQ(-1, pages.cellOfTile(2, 5));
    EXPECT_EQ(3, pages.tilesBetween(32, 36));

    // Nine full pages: a tile set or removed in one page counts for the cells of every later page,
    // and of no earlier one.
    TMXTilePages nine;
    nine.reset(9 * 32, [](int) { return ~0u; });
    nine.setHoldsTile(40, false);
    nine.setHoldsTile(200, false);
    for (int page = 0; page < 9; ++page)
    {
        const int expected = page * 32 - (page > 1 ? 1 : 0) - (page > 6 ? 1 : 0);
        EXPECT_EQ(expected, nine.tilesBefore(page * 32)) << page;
    }
    nine.setHoldsTile(40, true);
    EXPECT_EQ(8 * 32 - 1, nine.tilesBefore(8 * 32));
    EXPECT_EQ(6 * 32, nine.tilesBefore(6 * 32));
}

// 200 pages of 32 cells; the numbers of the pages a pass asks slots for.
void askForPages(TMXTilePages& pages, int first, int end)
{
    pages.beginPass();
    for (int page = first; page < end; ++page)
        ASSERT_GE(pages.slotFor(page, 10000).slot, 0) << page;
}

int pagesWithSlots(const TMXTilePages& pages, int first, int end)
{
    int holding = 0;
    for (int page = first; page < end; ++page)
        holding += pages.slotOf(page) >= 0 ? 1 : 0;
    return holding;
}

TEST(TMXTilePagesTest, SlotsGoToNewPagesFromPagesNoRecentPassUsedAndNeverFromPinnedOnes)
{
    TMXTilePages pages;
    pages.reset(200 * 32, [](int) { return ~0u; });
    pages.beginPass();
    const TMXTilePages::Slot first = pages.slotFor(7, 10000);
    EXPECT_EQ(0, first.slot);
    EXPECT_TRUE(first.fresh);
    const TMXTilePages::Slot again = pages.slotFor(7, 10000);
    EXPECT_EQ(0, again.slot);
    EXPECT_FALSE(again.fresh);
    EXPECT_TRUE(pages.usedInPass(7));
    EXPECT_FALSE(pages.usedInPass(8));
    EXPECT_EQ(7, pages.pageOfQuad(31));
    EXPECT_EQ(-1, pages.pageOfQuad(32));
    EXPECT_EQ(-1, pages.pageOfQuad(-1));
    // No slot past the bound the caller sets.
    EXPECT_EQ(-1, pages.slotFor(8, 1).slot);
    EXPECT_EQ(-1, pages.slotOf(8));
    // A slot taken back goes to the next page that asks.
    pages.dropSlot(7);
    EXPECT_EQ(-1, pages.slotOf(7));
    EXPECT_EQ(0, pages.slotFor(9, 10000).slot);

    // Pass 1 uses pages 0 to 99; pass 2 pages 100 to 129, the slots growing, as twice what pass 1 used
    // allows; page 5 is pinned.
    pages.reset(300 * 32, [](int) { return ~0u; });
    askForPages(pages, 0, 100);
    askForPages(pages, 100, 130);
    EXPECT_EQ(130, pages.slotCount());
    pages.pin(5);
    pages.pin(5);
    pages.unpin(5);
    // Pass 3 asks for 70 pages more, past the 64 slots kept whatever the last pass used (which, twice
    // over with the pin, is 61): 70 of the unpinned pages of pass 1 give theirs, pass 2's keep theirs.
    askForPages(pages, 130, 200);
    EXPECT_EQ(130, pages.slotCount());
    EXPECT_EQ(30, pagesWithSlots(pages, 0, 100));
    EXPECT_GE(pages.slotOf(5), 0);
    EXPECT_EQ(30, pagesWithSlots(pages, 100, 130));
    EXPECT_EQ(70, pagesWithSlots(pages, 130, 200));
    // Pass 4 asks for 70 new pages: 11 slots more reach twice what pass 3 used with the pin (141), and
    // the 29 unpinned pages left of pass 1 and the 30 of pass 2 give the rest; pass 3's keep theirs.
    askForPages(pages, 200, 270);
    EXPECT_EQ(141, pages.slotCount());
    EXPECT_EQ(1, pagesWithSlots(pages, 0, 100));
    EXPECT_GE(pages.slotOf(5), 0);
    EXPECT_EQ(0, pagesWithSlots(pages, 100, 130));
    EXPECT_EQ(70, pagesWithSlots(pages, 130, 200));
    EXPECT_EQ(70, pagesWithSlots(pages, 200, 270));
    // A pass that asks for every page ends with a slot for each: a page it used keeps its slot.
    askForPages(pages, 0, 300);
    EXPECT_EQ(300, pagesWithSlots(pages, 0, 300));
    EXPECT_EQ(300, pages.slotCount());
}

// A view asks the pages that kept their slots with keptSlot: that is a use of the pass as slotFor's,
// so those pages keep their slots while pages no recent pass asked for give theirs, and a page given
// its slot back counts as used again when asked again in the same pass.
TEST(TMXTilePagesTest, PagesAViewFindsWithTheirSlotsAreThePassesOwn)
{
    TMXTilePages pages;
    pages.reset(400 * 32, [](int) { return ~0u; });
    askForPages(pages, 0, 100);
    pages.beginPass();
    EXPECT_EQ(-1, pages.keptSlot(150));
    for (int page = 0; page < 40; ++page)
        ASSERT_GE(pages.keptSlot(page), 0) << page;
    EXPECT_TRUE(pages.usedInPass(0));
    EXPECT_FALSE(pages.usedInPass(40));
    EXPECT_EQ(-1, pages.slotOf(150)) << "keptSlot gives no slot";
    // Twice the 40 pages the last pass used, and no more, may stay: the 60 others of the first pass
    // give their slots to new pages, those of the last pass keep theirs.
    askForPages(pages, 100, 140);
    EXPECT_EQ(40, pagesWithSlots(pages, 0, 40));
    EXPECT_EQ(20, pagesWithSlots(pages, 40, 100));
    askForPages(pages, 140, 200);
    EXPECT_EQ(0, pagesWithSlots(pages, 0, 40)) << "two passes since their last use";
    EXPECT_EQ(40, pagesWithSlots(pages, 100, 140));
    EXPECT_EQ(60, pagesWithSlots(pages, 140, 200));
    EXPECT_EQ(100, pages.slotCount());

    // Dropped and asked for again, a page is the pass's once: the next pass grows the slots to twice
    // the 60 pages used, 120, and then takes the 40 slots of the pages before them.
    pages.beginPass();
    for (int page = 140; page < 200; ++page)
        ASSERT_GE(pages.keptSlot(page), 0);
    pages.dropSlot(150);
    EXPECT_FALSE(pages.usedInPass(150));
    ASSERT_GE(pages.slotFor(150, 10000).slot, 0);
    EXPECT_TRUE(pages.usedInPass(150));
    askForPages(pages, 200, 260);
    EXPECT_EQ(120, pages.slotCount());
    EXPECT_EQ(0, pagesWithSlots(pages, 100, 140));
    EXPECT_EQ(60, pagesWithSlots(pages, 140, 200));
    EXPECT_EQ(60, pagesWithSlots(pages, 200, 260));
}

// Pins are the layer's before a reset: after it, a page pinned then gives its slot as any other.
// Pass 1 uses pages 0 to 99 and pass 2 pages 100 to 109 (twice pass 1's 100 lets the slots grow to
// 110); pass 3 asks for 100 new pages, past the 64 slots kept, so each of pass 1's pages, page 3
// among them, gives its slot and pass 2's keep theirs.
TEST(TMXTilePagesTest, AResetForgetsThePinsOfThePagesBefore)
{
    TMXTilePages pages;
    pages.reset(250 * 32, [](int) { return ~0u; });
    pages.pin(3);
    pages.reset(250 * 32, [](int) { return ~0u; });
    pages.pin(249);
    EXPECT_FALSE(pages.isPinned(3));
    EXPECT_TRUE(pages.isPinned(249));
    askForPages(pages, 0, 100);
    askForPages(pages, 100, 110);
    askForPages(pages, 110, 210);
    EXPECT_EQ(110, pages.slotCount());
    EXPECT_EQ(-1, pages.slotOf(3));
    EXPECT_EQ(0, pagesWithSlots(pages, 0, 100));
    EXPECT_EQ(10, pagesWithSlots(pages, 100, 110));
}

// Once the pages older than the last pass have given their slots, those the last pass used give
// theirs before the slots grow. Pass 1 uses pages 0 to 63 (the 64 slots kept whatever), pass 2 pages
// 64 to 95 (twice pass 1's 64 lets the slots grow to 96); pass 3 asks for 100 new pages: pass 1's 64
// slots, then pass 2's 32, and 4 new ones.
TEST(TMXTilePagesTest, PagesTheLastPassUsedGiveTheirSlotsBeforeTheSlotsGrow)
{
    TMXTilePages pages;
    pages.reset(200 * 32, [](int) { return ~0u; });
    askForPages(pages, 0, 64);
    askForPages(pages, 64, 96);
    EXPECT_EQ(96, pages.slotCount());
    askForPages(pages, 96, 196);
    EXPECT_EQ(100, pages.slotCount());
    EXPECT_EQ(0, pagesWithSlots(pages, 0, 64));
    EXPECT_EQ(0, pagesWithSlots(pages, 64, 96));
    EXPECT_EQ(100, pagesWithSlots(pages, 96, 196));
}

} // namespace
} // namespace tesmo::test
