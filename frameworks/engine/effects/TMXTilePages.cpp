/*
 * Tracks which cells of a layer hold tiles, and lends atlas slots to the pages that views show.
 * After a reset, each view calls beginPass and then asks for its pages' slots; the pass number
 * stamped on a page decides how soon its slot may go to another. A page's slot and the slot's page
 * in _slots mirror each other and must change together. Tiles are counted from bits within a page
 * and from a binary indexed tree across pages.
 */
#include "effects/TMXTilePages.h"

#include <algorithm>
#include <bit>

namespace tesmo
{

namespace
{

// Slots kept whatever the last pass used: a small layer never gives its pages' slots away.
constexpr int kMinKeptSlots = 64;

} // namespace

void TMXTilePages::resetPages(size_t cells)
{
    // The page count rounds up: 70 cells make (70 + 31) / 32 = 3 pages, the last with 6 cells.
    _cells = cells;
    ++_pass;
    // No page used in this pass or the last.
    _pages.assign((cells + kCells - 1) / kCells, Page{-1, 0, currentPass() - 2u});
    _slots.clear();
    _freeSlots.clear();
    _pins.clear();
    _usedInPass = 0;
    _usedInLastPass = 0;
    _pinnedPages = 0;
    _hand = 0;
    _searchesFailed = 0;
}

int TMXTilePages::cellsIn(int page) const
{
    // The page must exist: past the end, the unsigned subtraction below would wrap.
    const size_t first = static_cast<size_t>(firstCellOf(page));
    return static_cast<int>(std::min<size_t>(kCells, _cells - first));
}

int TMXTilePages::pageOfQuad(ssize_t quad) const
{
    if (quad < 0 || quad >= static_cast<ssize_t>(_slots.size()) * kCells)
        return -1;
    return _slots[static_cast<size_t>(quad / kCells)];
}

uint32_t TMXTilePages::cellsMask(int page) const
{
    const int cells = cellsIn(page);
    // A full page is handled apart because shifting a 32-bit word by 32 is undefined. Six cells
    // give (1 << 6) - 1 = 63.
    return cells >= kCells ? ~0u : (1u << cells) - 1u;
}

void TMXTilePages::sumTiles()
{
    _tileSums.assign(_pages.size() + 1, 0);
    for (size_t i = 1; i < _tileSums.size(); ++i)
    {
        // By the time entry i is reached, its lower children have been added to it, so its sum is
        // complete and can go on to its parent. One walk thus builds the tree; entry 0 stays
        // unused.
        _tileSums[i] += bitsIn(_pages[i - 1].tiles);
        const size_t parent = i + (i & (~i + 1));
        if (parent < _tileSums.size())
            _tileSums[parent] += _tileSums[i];
    }
}

void TMXTilePages::addToSums(int page, int change)
{
    // Adding the lowest set bit leads to each entry that covers the page: page 4 changes entries
    // 5, 6 and 8, as far as they exist.
    for (auto i = static_cast<size_t>(page) + 1; i < _tileSums.size(); i += i & (~i + 1))
        _tileSums[i] += change;
}

void TMXTilePages::setHoldsTile(int cell, bool holds)
{
    const int page = pageOf(cell);
    uint32_t& tiles = _pages[static_cast<size_t>(page)].tiles;
    const uint32_t bit = 1u << (cell % kCells);
    // Setting a cell to what it already is must stop here, or the flip would undo it and the sums
    // would drift from the bits.
    if (((tiles & bit) != 0) == holds)
        return;
    tiles ^= bit;
    addToSums(page, holds ? 1 : -1);
}

int TMXTilePages::tilesIn(int page) const
{
    return bitsIn(tilesOf(page));
}

int TMXTilePages::tilesInPageBefore(int cell) const
{
    return bitsIn(tilesOf(pageOf(cell)) & ((1u << (cell % kCells)) - 1u));
}

int TMXTilePages::tilesBetween(int first, int end) const
{
    // Both ends must lie in one page. For [34, 40), page 1 gives from 2 and to 8, so the mask
    // keeps bits 2 to 7.
    if (first >= end)
        return 0;
    const int page = pageOf(first);
    const int from = first - firstCellOf(page);
    const int to = end - firstCellOf(page);
    const uint32_t below = to >= kCells ? ~0u : (1u << to) - 1u;
    return bitsIn(tilesOf(page) & below & ~((1u << from) - 1u));
}

int TMXTilePages::tilesBefore(int cell) const
{
    int sum = tilesInPageBefore(cell);
    // Dropping the lowest set bit steps over whole runs of pages: for page 5, entry 5 adds page 4
    // and entry 4 adds pages 0 to 3.
    for (auto i = static_cast<size_t>(pageOf(cell)); i > 0; i -= i & (~i + 1))
        sum += _tileSums[i];
    return sum;
}

int TMXTilePages::cellOfTile(int page, int tile) const
{
    if (tile < 0)
        return -1;
    uint32_t tiles = tilesOf(page);
    // Each step clears the lowest tile. With bits 10110, tile 1 leaves 10100, whose lowest bit is
    // cell 2; past the last tile nothing is left.
    for (int skipped = 0; skipped < tile && tiles != 0; ++skipped)
        tiles &= tiles - 1u;
    return tiles == 0 ? -1 : firstCellOf(page) + std::countr_zero(tiles);
}

void TMXTilePages::pin(int page)
{
    uint32_t& pins = _pins[page];
    if (pins == UINT32_MAX)
        return;
    // Counts pages, not pins: only a page's first pin adds one, and only its last unpin takes it
    // away.
    _pinnedPages += pins == 0 ? 1 : 0;
    ++pins;
}

void TMXTilePages::unpin(int page)
{
    const auto pinned = _pins.find(page);
    if (pinned == _pins.end())
        return;
    if (--pinned->second > 0)
        return;
    _pins.erase(pinned);
    --_pinnedPages;
}

void TMXTilePages::beginPass()
{
    ++_pass;
    // The count just finished sets takeSlot's budget for the new pass.
    _usedInLastPass = _usedInPass;
    _usedInPass = 0;
    _searchesFailed = 0;
}

bool TMXTilePages::usedInPass(int page) const
{
    const Page& asked = _pages[static_cast<size_t>(page)];
    return asked.slot >= 0 && passesSinceUse(asked) == 0;
}

TMXTilePages::Slot TMXTilePages::slotFor(int page, int maxSlots)
{
    Page& wanted = _pages[static_cast<size_t>(page)];
    Slot found{wanted.slot, false};
    if (found.slot < 0)
    {
        // The page holds no slot yet, so the search cannot evict it. On failure it stays unmarked
        // and does not swell the pass's count.
        found = {takeSlot(maxSlots), true};
        if (found.slot < 0)
            return found;
        wanted.slot = found.slot;
        _slots[static_cast<size_t>(found.slot)] = page;
    }
    markUsed(wanted);
    return found;
}

void TMXTilePages::dropSlot(int page)
{
    Page& dropped = _pages[static_cast<size_t>(page)];
    if (dropped.slot < 0)
        return;
    if (passesSinceUse(dropped) == 0 && _usedInPass > 0)
        --_usedInPass;
    // Marked again, the page counts again.
    dropped.usedInPass = currentPass() - 1u;
    _slots[static_cast<size_t>(dropped.slot)] = -1;
    _freeSlots.push_back(dropped.slot);
    dropped.slot = -1;
}

int TMXTilePages::takeSlot(int maxSlots)
{
    if (!_freeSlots.empty())
    {
        const int slot = _freeSlots.back();
        _freeSlots.pop_back();
        return slot;
    }
    // With 50 pages used last pass and 4 pinned the budget is 104; with 20 used and none pinned,
    // it is 64.
    const int budget = std::max(kMinKeptSlots, 2 * _usedInLastPass + _pinnedPages);
    const int slots = slotCount();
    // Pages the last pass used are likely this one's too, further on: older ones go first.
    while (slots >= budget && _searchesFailed < 2)
    {
        // Asks first for pages unused for two passes, then for one. After both fail, the rest of
        // the pass grows the slots without searching again.
        const int evicted = evictableSlot(static_cast<uint32_t>(2 - _searchesFailed));
        if (evicted >= 0)
            return evicted;
        ++_searchesFailed;
    }
    if (slots >= maxSlots)
        return -1;
    _slots.push_back(-1);
    return slots;
}

// Round the slots from where the last search stopped: a slot is passed over at most once a round.
int TMXTilePages::evictableSlot(uint32_t passes)
{
    const size_t slots = _slots.size();
    for (size_t looked = 0; looked < slots; ++looked)
    {
        _hand = (_hand + 1) % slots;
        const int32_t page = _slots[_hand];
        if (page < 0)
            continue;
        Page& holder = _pages[static_cast<size_t>(page)];
        // Since `passes` is 1 or 2, a page used in the current pass, at distance 0, is never
        // taken.
        if (passesSinceUse(holder) < passes || isPinned(page))
            continue;
        // Both sides of the link are cut, but the slot skips the free list because it goes
        // straight to the caller.
        holder.slot = -1;
        _slots[_hand] = -1;
        return static_cast<int>(_hand);
    }
    return -1;
}

} // namespace tesmo
