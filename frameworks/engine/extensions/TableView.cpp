/*
 * Lays out a row or column of cells inside a scrolling container and keeps cells just for the
 * indices in view, handing the rest back for reuse. Sizes from the data source become a running
 * table of start positions, which gives the container's length, places cells and, searched in
 * reverse, turns a scroll offset into a range of indices. The table is its own scroll delegate, so
 * a scroll notice recycles cells outside that range and requests the missing ones. Positions have
 * to be rebuilt before the content size, which reads the last of them. Used cells, their sorted
 * index list and the free list must change together.
 */
#include "extensions/TableView.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/KeepAlive.h"
#include "core/ReentryGuard.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::extension
{
namespace
{

// The calls that ask the data source again, one group per table.
constexpr const char* kDataCalls = "TableView data";

// NaN, infinite and negative lengths become 0, so the running sums never fall from one cell to the
// next and the binary search over them stays valid.
float sanitisedLength(float length)
{
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

// The cells in use, the free ones and the touched one are held beside the children (a script may
// take a cell off the container): a cell holding its table (as its user object, say) would keep
// both alive for good.
void appendCellsHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    // A holder of another kind adds nothing to the list.
    if (const auto* table = dynamic_cast<const TableView*>(holder))
    {
        held.insert(held.end(), table->getUsedCells().begin(), table->getUsedCells().end());
        held.insert(held.end(), table->getFreedCells().begin(), table->getFreedCells().end());
        // This entry is null while no cell is being touched.
        held.push_back(table->getTouchedCell());
    }
}

// The value itself is unused; initialising it is what registers the function when the program
// loads.
[[maybe_unused]] const bool kCellsHeldNamed = StrongHolds::addHolderKind(&appendCellsHeld);

} // namespace

TableView::TableView()
{
    // It may hold cells outside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

TableView::~TableView()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    // The touched cell is a plain pointer retained by hand in setTouchedCell, so it needs its own
    // release here, unlike the cells in the two lists.
    if (_touchedCell != nullptr)
        _touchedCell->release();
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size)
{
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container)
{
    auto* table = new TableView();
    if (!table->initWithViewSize(size, container))
    {
        delete table;
        return nullptr;
    }
    table->autorelease();
    // The data source comes after initialisation and before the layout: without it the count is 0
    // and the positions would describe an empty table.
    table->setDataSource(dataSource);
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool TableView::initWithViewSize(Size size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container))
        return false;
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The base class reports scrolling to the table itself; the user's delegate is kept apart in
    // _tableViewDelegate and is told from scrollViewDidScroll.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (_vordering == order)
        return;
    _vordering = order;
    // Cells already placed were positioned by the old order, since _offsetFromIndex flips y for
    // one order and not the other. With none in use there is nothing to move.
    if (!_cellsUsed.empty())
        reloadData();
}

ssize_t TableView::cellCount()
{
    if (_dataSource == nullptr)
        return 0;
    // Asked afresh on each call, so the answer can differ from the number of cells laid out last;
    // callers that index positions take the smaller of the two. A negative count is treated as 0.
    const ssize_t count = std::max<ssize_t>(_dataSource->numberOfCellsInTableView(this), 0);
    if (count <= kMaxCellCount)
        return count;
    // Once per count: the count is asked on every scroll.
    if (count != _cappedCount)
    {
        _cappedCount = count;
        log("TableView: a count of %zd cells is capped at %zd", count, kMaxCellCount);
    }
    return kMaxCellCount;
}

Size TableView::cellSize(ssize_t idx)
{
    if (_dataSource == nullptr)
        return Size::ZERO;
    const Size size = _dataSource->tableCellSizeForIndex(this, idx);
    return {sanitisedLength(size.width), sanitisedLength(size.height)};
}

ssize_t TableView::positionedCount() const
{
    // The positions hold one entry more than there are cells, the last being the total length.
    // Heights 10, 20 and 30 give 0, 10, 30, 60: four entries, three cells.
    return _cellsPositions.empty() ? 0 : static_cast<ssize_t>(_cellsPositions.size()) - 1;
}

float TableView::positionAt(ssize_t idx) const
{
    if (_cellsPositions.empty())
        return 0.0f;
    // Out-of-range indices are clamped: with positions 0, 10, 30, 60, index -1 gives 0 and index 7
    // gives 60.
    if (idx < 0)
        return _cellsPositions.front();
    if (idx >= static_cast<ssize_t>(_cellsPositions.size()))
        return _cellsPositions.back();
    return _cellsPositions[static_cast<size_t>(idx)];
}

// ---- Data ----

void TableView::reloadData()
{
    KeepAlive keep(this);
    // A reload requested while one is running returns at once, and the loop below makes another
    // pass for it, so the last pass sees the newest data.
    ReentryGuard guard(this, kDataCalls, "TableView::reloadData", ReentryGuard::Nested::RunsOnceMore);
    if (!guard.entered())
        return;
    do
        reloadOnce();
    while (guard.runsOnceMore());
}

void TableView::reloadOnce()
{
    // Matches no Direction value, so _updateContentSize sees a change and moves the view back to
    // its starting offset.
    _oldDirection = -1;
    // Taken out first: a recycle notice may call back into the table.
    Vector<TableViewCell*> used;
    std::swap(used, _cellsUsed);
    _indices.clear();
    _isUsedCellsDirty = false;
    for (TableViewCell* cell : used)
    {
        // The delegate hears of the cell before reset and before it leaves the container, so it
        // can still read the cell as it was in use. The local list keeps the cell alive
        // throughout.
        if (_tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->markLinked();
        cell->reset();
        if (_container != nullptr && cell->getParent() == _container)
            _container->removeChild(cell, true);
    }
    _updateCellPositions();
    _updateContentSize();
    // Fills the visible range from the new positions; without cells there is nothing to ask for.
    if (cellCount() > 0)
        scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx)
{
    // The sorted index list settles a miss by binary search, before the linear walk over the used
    // cells.
    if (!hasIndex(idx))
        return nullptr;
    for (TableViewCell* cell : _cellsUsed)
    {
        if (cell->getIdx() == idx)
            return cell;
    }
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    if (idx < 0 || idx >= cellCount())
        return;
    KeepAlive keep(this);
    ReentryGuard guard(this, kDataCalls, "TableView::updateCellAtIndex");
    if (!guard.entered())
        return;
    // The old cell must go first: placeCell refuses an index that is still in use. It also lands
    // in the free list, where the data source can pick it up through dequeueCell. Positions are
    // not rebuilt here, so the cell keeps the slot from the last layout.
    if (TableViewCell* current = cellAtIndex(idx))
        _moveCellOutOfSight(current);
    if (_dataSource == nullptr)
        return;
    placeCell(_dataSource->tableCellAtIndex(this, idx), idx);
}

void TableView::insertCellAtIndex(ssize_t idx)
{
    // The data source must count the new cell already, or an insertion at the end is refused.
    if (idx < 0 || idx >= cellCount())
        return;
    KeepAlive keep(this);
    ReentryGuard guard(this, kDataCalls, "TableView::insertCellAtIndex");
    if (!guard.entered())
        return;
    // The loop below takes the cells from the found one onwards to be those with higher indices,
    // which holds only in sorted order.
    sortUsedCellsIfDirty();
    if (TableViewCell* current = cellAtIndex(idx))
    {
        const ssize_t from = _cellsUsed.getIndex(current);
        for (size_t i = static_cast<size_t>(from); i < _cellsUsed.size(); ++i)
        {
            // With cells 1, 2 and 3 in use and an insertion at 2, cell 2 becomes 3 and cell 3
            // becomes 4, which leaves index 2 free for placeCell.
            TableViewCell* cell = _cellsUsed.at(i);
            _setIndexForCell(cell->getIdx() + 1, cell);
        }
        // _setIndexForCell leaves the index list alone, so it is rebuilt once the shift is done.
        rebuildIndices();
    }
    if (_dataSource != nullptr)
        placeCell(_dataSource->tableCellAtIndex(this, idx), idx);
    _updateCellPositions();
    _updateContentSize();
}

void TableView::removeCellAtIndex(ssize_t idx)
{
    if (idx < 0 || idx >= cellCount())
        return;
    // An index without a cell in use ends the call here.
    TableViewCell* removed = cellAtIndex(idx);
    if (removed == nullptr)
        return;
    KeepAlive keep(this);
    ReentryGuard guard(this, kDataCalls, "TableView::removeCellAtIndex");
    if (!guard.entered())
        return;
    sortUsedCellsIfDirty();
    // Copied before the removal, because the recycle notice may change the used list. Removing 2
    // from 1 to 4 leaves 3 and 4 as followers, which become 2 and 3.
    Vector<TableViewCell*> followers;
    const ssize_t from = _cellsUsed.getIndex(removed);
    for (size_t i = static_cast<size_t>(from) + 1; i < _cellsUsed.size(); ++i)
        followers.pushBack(_cellsUsed.at(i));
    _moveCellOutOfSight(removed);
    // Must precede the shift: _setIndexForCell places the followers from these positions.
    _updateCellPositions();
    for (TableViewCell* cell : followers)
    {
        // Skips a follower that was itself recycled during the notice.
        if (_cellsUsed.contains(cell))
            _setIndexForCell(cell->getIdx() - 1, cell);
    }
    rebuildIndices();
}

TableViewCell* TableView::dequeueCell()
{
    if (_cellsFreed.empty())
        return nullptr;
    // Cells are freed onto the back, so the one waiting longest is reused first. The retain and
    // autorelease keep it alive after the list drops its hold, until the caller has put it to use.
    TableViewCell* cell = _cellsFreed.front();
    cell->retain();
    cell->autorelease();
    _cellsFreed.erase(static_cast<size_t>(0));
    return cell;
}

// ---- Layout ----

void TableView::_updateCellPositions()
{
    const ssize_t count = cellCount();
    // Built aside: the data source may call back into the table while sizing.
    std::vector<float> positions(static_cast<size_t>(count) + 1, 0.0f);
    float sum = 0.0f;
    for (ssize_t i = 0; i < count; ++i)
    {
        positions[static_cast<size_t>(i)] = sum;
        const Size size = cellSize(i);
        // Direction BOTH is laid out like VERTICAL, by height.
        sum += getDirection() == Direction::HORIZONTAL ? size.width : size.height;
    }
    positions[static_cast<size_t>(count)] = sum;
    _cellsPositions = std::move(positions);
}

void TableView::_updateContentSize()
{
    Size size = Size::ZERO;
    if (positionedCount() >= 1)
    {
        const float total = _cellsPositions.back();
        size = getDirection() == Direction::HORIZONTAL ? Size(total, _viewSize.height) : Size(_viewSize.width, total);
    }
    setContentSize(size);
    const int direction = static_cast<int>(getDirection());
    // The offset is reset after a direction change or a reload; otherwise a new content size
    // leaves the scroll position to the base class.
    if (direction != _oldDirection)
    {
        _oldDirection = direction;
        if (getDirection() == Direction::HORIZONTAL)
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
    }
}

Vec2 TableView::__offsetFromIndex(ssize_t idx) const
{
    const float position = positionAt(idx);
    return getDirection() == Direction::HORIZONTAL ? Vec2(position, 0.0f) : Vec2(0.0f, position);
}

Vec2 TableView::_offsetFromIndex(ssize_t idx)
{
    Vec2 offset = __offsetFromIndex(idx);
    // The container's y axis points up, so filling from the top mirrors the position. In a
    // container 60 high, cell 0 at position 0 with height 10 gets y = 60 - 0 - 10 = 50, against
    // the top edge.
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container != nullptr)
        offset.y = _container->getContentSize().height - offset.y - cellSize(idx).height;
    return offset;
}

ssize_t TableView::__indexFromOffset(Vec2 offset) const
{
    // Binary search for the cell whose span holds the offset. With positions 0, 10, 30, 60 an
    // offset of 25 gives 1. Both ends of a span count, so an offset on a shared border goes to
    // whichever cell is tested first: 30 gives 1, not 2.
    const float search = getDirection() == Direction::HORIZONTAL ? offset.x : offset.y;
    ssize_t low = 0;
    ssize_t high = positionedCount() - 1;
    while (high >= low)
    {
        const ssize_t mid = low + (high - low) / 2;
        const float start = _cellsPositions[static_cast<size_t>(mid)];
        // Reading one past mid stays in bounds thanks to the extra total at the end.
        const float end = _cellsPositions[static_cast<size_t>(mid) + 1];
        if (start <= search && search <= end)
            return mid;
        if (search < start)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // An offset before the first cell leaves low at 0 and gives 0; one past the end gives -1. An
    // empty table also gives 0, which indexFromOffsetWithin turns into -1 when the count is 0.
    return low <= 0 ? 0 : -1;
}

ssize_t TableView::indexFromOffsetWithin(Vec2 offset, ssize_t count) const
{
    // Undoes the mirroring of _offsetFromIndex before the search: in a container 60 high, y = 55
    // becomes 5, which falls in the topmost cell.
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container != nullptr)
        offset.y = _container->getContentSize().height - offset.y;
    ssize_t index = __indexFromOffset(offset);
    if (index != -1)
    {
        index = std::max<ssize_t>(0, index);
        // The count may be smaller than the number of positions when the data has shrunk since the
        // last layout.
        if (index > count - 1)
            index = -1;
    }
    return index;
}

ssize_t TableView::_indexFromOffset(Vec2 offset)
{
    return indexFromOffsetWithin(offset, std::min(cellCount(), positionedCount()));
}

void TableView::_setIndexForCell(ssize_t idx, TableViewCell* cell)
{
    if (cell == nullptr)
        return;
    // With a zero anchor the position is the cell's lower-left corner, which is what
    // _offsetFromIndex computes. The index list is not touched; callers keep it in step.
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(_offsetFromIndex(idx));
    cell->setIdx(idx);
}

void TableView::_addCellIfNecessary(TableViewCell* cell)
{
    if (cell == nullptr || _container == nullptr)
        return;
    if (cell->getParent() != _container)
        _container->addChild(cell);
    // A cell the container refused (one holding the table, say) is not kept either.
    if (cell->getParent() != _container)
    {
        log("TableView: the cell for index %zd is refused as a child; it is left out", cell->getIdx());
        return;
    }
    // From here the cell is in use, and its index, set earlier by _setIndexForCell, goes into the
    // sorted list. Appending breaks the order of the used cells, hence the dirty flag.
    _cellsUsed.pushBack(cell);
    cell->markLinked();
    // A cell handed back without dequeueCell must not stay free as well.
    _cellsFreed.eraseObject(cell, true);
    insertIndex(cell->getIdx());
    _isUsedCellsDirty = true;
}

void TableView::_moveCellOutOfSight(TableViewCell* cell)
{
    if (cell == nullptr || !_cellsUsed.contains(cell))
        return;
    KeepAlive keepCell(cell);
    if (_tableViewDelegate != nullptr)
        _tableViewDelegate->tableCellWillRecycle(this, cell);
    // The notice may have recycled it already.
    if (!_cellsUsed.contains(cell))
        return;
    // Joins the free list before leaving the used one, so a list holds the cell throughout.
    _cellsFreed.pushBack(cell);
    cell->markLinked();
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    // Reads the cell's index, so it has to come before reset.
    eraseIndex(cell->getIdx());
    cell->reset();
    if (_container != nullptr && cell->getParent() == _container)
        _container->removeChild(cell, true);
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx)
{
    if (cell == nullptr)
    {
        log("TableView: the data source gave no cell for index %zd", idx);
        return;
    }
    // Keeps one cell to an index and one index to a cell; a data source that returns the same cell
    // twice is refused here.
    if (_cellsUsed.contains(cell) || hasIndex(idx))
    {
        log("TableView: the cell for index %zd is already in use", idx);
        return;
    }
    if (cell->getParent() != nullptr && cell->getParent() != _container)
    {
        log("TableView: the cell for index %zd has another parent", idx);
        return;
    }
    // The index must be set before the cell is added, because _addCellIfNecessary records whatever
    // index the cell carries.
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void TableView::sortUsedCellsIfDirty()
{
    if (!_isUsedCellsDirty)
        return;
    // Sorting moves the pointers within the list and leaves the set of cells, and so the index
    // list, unchanged.
    _isUsedCellsDirty = false;
    std::sort(_cellsUsed.begin(), _cellsUsed.end(),
                     [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
}

void TableView::rebuildIndices()
{
    _indices.clear();
    for (TableViewCell* cell : _cellsUsed)
        insertIndex(cell->getIdx());
}

bool TableView::hasIndex(ssize_t idx) const
{
    return std::binary_search(_indices.begin(), _indices.end(), idx);
}

void TableView::insertIndex(ssize_t idx)
{
    // Keeps the list sorted and free of duplicates, as hasIndex and eraseIndex rely on.
    const auto place = std::lower_bound(_indices.begin(), _indices.end(), idx);
    if (place == _indices.end() || *place != idx)
        _indices.insert(place, idx);
}

void TableView::eraseIndex(ssize_t idx)
{
    const auto place = std::lower_bound(_indices.begin(), _indices.end(), idx);
    if (place != _indices.end() && *place == idx)
        _indices.erase(place);
}

// ---- Visible range ----

void TableView::scrollViewDidScroll(ScrollView* /*view*/)
{
    // Bounded by both counts, so that an index is neither unknown to the data source nor without a
    // position.
    const ssize_t count = std::min(cellCount(), positionedCount());
    if (count == 0 || _container == nullptr)
        return;
    KeepAlive keep(this);
    // The recycling loops below look only at the front and back of the list, which must therefore
    // hold the lowest and highest index.
    sortUsedCellsIfDirty();
    if (_tableViewDelegate != nullptr)
        _tableViewDelegate->scrollViewDidScroll(this);
    if (_container == nullptr)
        return;

    const float scaleX = _container->getScaleX();
    const float scaleY = _container->getScaleY();
    if (scaleX == 0.0f || scaleY == 0.0f)
        return;
    // The view's height in the container's own units: a view 200 high over a container scaled by 2
    // shows 100 of it.
    const float viewHeight = _viewSize.height / scaleY;
    // A container scaled without bound has no range to fill.
    if (!std::isfinite(viewHeight) || !std::isfinite(_viewSize.width / scaleX))
        return;
    const ssize_t maxIdx = std::max<ssize_t>(count - 1, 0);
    // At scale 1, a container moved down by 35 has its point y = 35 at the view's bottom edge.
    // Filled from the top, the range starts at the upper edge instead: heights 10, 20 and 30 in a
    // view 25 high give 35 + 25 = 60, mirrored to 0, so start is 0; the lower edge, 35, mirrors to
    // 25, so end is 1.
    Vec2 offset = getContentOffset() * -1.0f;
    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y += viewHeight;
    ssize_t start = indexFromOffsetWithin(offset, count);
    // Past the last cell, as when pulled beyond the edge, the range falls back to that cell.
    if (start == -1)
        start = count - 1;
    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y -= viewHeight;
    else
        offset.y += viewHeight;
    offset.x += _viewSize.width / scaleX;
    ssize_t end = indexFromOffsetWithin(offset, count);
    if (end == -1)
        end = count - 1;

    // Each step re-reads the lists: a recycle notice may change them.
    while (!_cellsUsed.empty() && _cellsUsed.front()->getIdx() < start)
    {
        TableViewCell* cell = _cellsUsed.front();
        _moveCellOutOfSight(cell);
        // If the same cell is still in front after being recycled, going on might never end.
        if (!_cellsUsed.empty() && _cellsUsed.front() == cell)
            break;
        sortUsedCellsIfDirty();
    }
    while (!_cellsUsed.empty() && _cellsUsed.back()->getIdx() <= maxIdx && _cellsUsed.back()->getIdx() > end)
    {
        TableViewCell* cell = _cellsUsed.back();
        _moveCellOutOfSight(cell);
        if (!_cellsUsed.empty() && _cellsUsed.back() == cell)
            break;
        sortUsedCellsIfDirty();
    }
    for (ssize_t i = start; i <= end; ++i)
    {
        // Cells already in range are kept as they are; the data source is asked just for the gaps.
        if (!hasIndex(i))
            updateCellAtIndex(i);
    }
}

// ---- Touches ----

void TableView::setTouchedCell(TableViewCell* cell)
{
    // A handler may take the cell off the table while the touch goes on.
    if (cell != nullptr)
    {
        // Retained before the old one is released, so that setting the same cell again cannot free
        // it.
        cell->retain();
        cell->markLinked();
    }
    if (_touchedCell != nullptr)
        _touchedCell->release();
    _touchedCell = cell;
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    if (!isVisible())
        return false;
    KeepAlive keep(this);
    const bool claimed = ScrollView::onTouchBegan(touch, event);
    // A single finger may be a tap, so the cell under it is looked up and highlighted. Otherwise,
    // as when a second finger joins, a highlighted cell is let go and can no longer be tapped.
    if (_touches.size() == 1 && _container != nullptr)
    {
        const ssize_t index = _indexFromOffset(_container->convertTouchToNodeSpace(_touches.at(0)));
        setTouchedCell(index == -1 ? nullptr : cellAtIndex(index));
        if (_touchedCell != nullptr && _tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    }
    else if (_touchedCell != nullptr)
    {
        if (_tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
    return claimed;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    KeepAlive keep(this);
    // The base class goes first, as isTouchMoved is read straight after. Once the touch counts as
    // a drag, the cell is dropped and lifting the finger will not report a tap.
    ScrollView::onTouchMoved(touch, event);
    if (_touchedCell != nullptr && isTouchMoved())
    {
        if (_tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    KeepAlive keep(this);
    if (_touchedCell != nullptr)
    {
        // The bounding box is in the parent's space while the touch location is in world space, so
        // the origin is converted before the two are compared.
        Rect box = getBoundingBox();
        if (Node* parent = getParent())
            box.origin = parent->convertToWorldSpace(box.origin);
        // Held across the notices: they may recycle it.
        TableViewCell* cell = _touchedCell;
        KeepAlive keepCell(cell);
        if (_tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellUnhighlight(this, cell);
        // A table hidden under the finger was not tapped; it only forgets the touch.
        if (isVisible() && _tableViewDelegate != nullptr && touch != nullptr &&
            box.containsPoint(touch->getLocation()))
            _tableViewDelegate->tableCellTouched(this, cell);
        setTouchedCell(nullptr);
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    KeepAlive keep(this);
    // A cancelled touch removes the highlight like an ended one, but tableCellTouched is not sent.
    ScrollView::onTouchCancelled(touch, event);
    if (_touchedCell != nullptr)
    {
        if (_tableViewDelegate != nullptr)
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
}

} // namespace tesmo::extension
