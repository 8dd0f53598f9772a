#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// A tile layer's cells in pages of kCells consecutive cells (row after row, a page may span rows),
// and the slots of an atlas that hold the quads of the pages drawn lately: kCells quads a slot, the
// quads of its page's tiles in cell order from the slot's first, so that a tile set or removed moves
// at most the quads of its page, and any cells of one page are one run of quads. Pages are given
// slots as views ask for them; a view's pass keeps the slots of the pages it used, and a page's slot
// goes to another page only once no view of the latest pass used it (those the pass before did not
// use either go first) and nothing pins it. The slots grow while every one is in use or pinned, and
// otherwise up to twice what the last pass used, so that they stay near what the screen shows.
//
// Each page also knows which of its cells hold a tile (a bit a cell), so that a view skips empty
// pages and finds a cell's quad in its page's slot without reading the cells, and the tiles of the
// pages before each one.
class TMXTilePages
{
public:
    static constexpr int kCells = 32;

    // What slotFor found: the slot, and whether the page just got it, its quads still to be written.
    struct Slot
    {
        int slot = -1;
        bool fresh = false;
    };

    // `cells` cells, page p's tiles in the bits of tilesOfPage(p) (bit i for its cell i), no page with
    // a slot; the slots are forgotten too.
    template <typename TilesOfPage>
    void reset(size_t cells, TilesOfPage&& tilesOfPage)
    {
        resetPages(cells);
        for (size_t page = 0; page < _pages.size(); ++page)
            _pages[page].tiles = tilesOfPage(static_cast<int>(page)) & cellsMask(static_cast<int>(page));
        sumTiles();
    }

    size_t pageCount() const { return _pages.size(); }
    static int pageOf(int cell) { return cell / kCells; }
    static int firstCellOf(int page) { return page * kCells; }
    // The cells of the page: kCells, fewer in the last.
    int cellsIn(int page) const;

    // The page's slot, or -1.
    int slotOf(int page) const { return _pages[static_cast<size_t>(page)].slot; }
    // The page whose slot holds the atlas position, or -1.
    int pageOfQuad(ssize_t quad) const;
    int slotCount() const { return static_cast<int>(_slots.size()); }

    bool holdsTile(int cell) const { return (tilesOf(pageOf(cell)) >> (cell % kCells) & 1u) != 0; }
    // The page's tiles: bit i for its cell i.
    uint32_t tilesOf(int page) const { return _pages[static_cast<size_t>(page)].tiles; }
    // Whether the cell holds a tile from now on.
    void setHoldsTile(int cell, bool holds);
    int tilesIn(int page) const;
    // The tiles of the cell's page before the cell: its quad's place in the page's slot.
    int tilesInPageBefore(int cell) const;
    // The tiles of cells [first, end) of one page.
    int tilesBetween(int first, int end) const;
    // The tiles of the page of cells [first, end) before `first`, and those of the cells.
    struct TileRange
    {
        int before;
        int count;
    };
    // Inline: a view's pass asks it of every page it shows.
    TileRange tileRange(int first, int end) const
    {
        const int page = pageOf(first);
        const uint32_t tiles = tilesOf(page);
        const int from = first - firstCellOf(page);
        const int to = end - firstCellOf(page);
        const uint32_t before = (1u << from) - 1u;
        const uint32_t upTo = to >= kCells ? ~0u : (1u << to) - 1u;
        return {bitsIn(tiles & before), bitsIn(tiles & upTo & ~before)};
    }
    // The tiles of all the cells before this one.
    int tilesBefore(int cell) const;
    // The cell of the page's `tile`-th tile, or -1.
    int cellOfTile(int page, int tile) const;

    // A pinned page keeps its slot (a tile sprite writes its quad there, or a quad placed by another
    // layout lies there); a pin is taken per holder.
    void pin(int page);
    void unpin(int page);
    bool isPinned(int page) const { return _pinnedPages > 0 && _pins.count(page) > 0; }

    // Starts a view's pass: the slots its pages get or keep are its until the next pass.
    void beginPass();
    // Whether the latest pass used the page (with a slot).
    bool usedInPass(int page) const;
    // The page's slot, marked as the pass's, or -1 when it has none: a view's pass asks this of
    // every page it shows, so it stays inline.
    int keptSlot(int page)
    {
        Page& kept = _pages[static_cast<size_t>(page)];
        if (kept.slot >= 0)
            markUsed(kept);
        return kept.slot;
    }
    // The page's slot, kept or given now (its quads then to be written), marked as the pass's; a slot
    // of -1 when the slots may not grow past `maxSlots`.
    Slot slotFor(int page, int maxSlots);
    // Takes the page's slot back (its quads could not be written).
    void dropSlot(int page);

private:
    // What a view's pass reads of a page, in one place: its slot, its tiles and the last pass that
    // used it (the pass's low 32 bits: passes are told apart by their distance, which wraps).
    struct Page
    {
        int32_t slot = -1;
        uint32_t tiles = 0;
        uint32_t usedInPass = 0;
    };
    static_assert(kCells == 32, "a page's tiles are the bits of a 32-bit word");

    uint32_t cellsMask(int page) const;
    // The bits set, counted in the word: a view counts a few per row, and without the processor's own
    // count the library's is a call.
    static int bitsIn(uint32_t bits)
    {
        bits = bits - ((bits >> 1) & 0x55555555u);
        bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
        return static_cast<int>((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
    }
    uint32_t currentPass() const { return static_cast<uint32_t>(_pass); }
    // How many passes ago the page was last used.
    uint32_t passesSinceUse(const Page& page) const { return currentPass() - page.usedInPass; }
    void markUsed(Page& page)
    {
        if (page.usedInPass != currentPass())
        {
            page.usedInPass = currentPass();
            ++_usedInPass;
        }
    }
    void resetPages(size_t cells);
    // Builds the sums of the tiles of the pages.
    void sumTiles();
    void addToSums(int page, int change);
    // A slot to give: a free one, a new one within the budget, one no view of this pass used, or a
    // new one past the budget; -1 past maxSlots.
    int takeSlot(int maxSlots);
    // A slot whose page no pin holds and no pass of the last `passes` used, taken from it; -1 for none.
    int evictableSlot(uint32_t passes);

    std::vector<Page> _pages;
    // The tiles of the pages as a binary indexed tree (entry i sums the i & -i pages up to page i - 1),
    // so that counting the tiles before a cell does not cost the layer.
    std::vector<int32_t> _tileSums;
    // The page of each slot, or -1.
    std::vector<int32_t> _slots;
    std::vector<int32_t> _freeSlots;
    // The pins of the pinned pages (a tile sprite's, or a page placed otherwise): few, so apart.
    std::unordered_map<int32_t, uint32_t> _pins;
    size_t _cells = 0;
    uint64_t _pass = 2;
    // Pages with a slot the current and the last pass used.
    int _usedInPass = 0;
    int _usedInLastPass = 0;
    int _pinnedPages = 0;
    // Where the search for a slot to take back goes on from, and how far back this pass's searches
    // still look: pages older than the last pass, then the last pass's, then none (2).
    size_t _hand = 0;
    int _searchesFailed = 0;
};

} // namespace tesmo
