#pragma once

#include "extensions/ScrollView.h"
#include "extensions/TableViewCell.h"
#include "extensions/TableViewDataSource.h"
#include "extensions/TableViewDelegate.h"

#include <vector>

namespace tesmo::extension
{

// A scrolling list whose container holds only the cells that meet the view; cells that leave it
// wait in a free list for the data source's dequeueCell.
class TableView : public ScrollView, public ScrollViewDelegate
{
public:
    enum class VerticalFillOrder
    {
        TOP_DOWN = 0,
        BOTTOM_UP = 1,
    };

    // The most cells a table lays out: each costs a position, and a script's count may be anything.
    static constexpr ssize_t kMaxCellCount = 1000000;

    TableView();
    ~TableView() override;

    static TableView* create(TableViewDataSource* dataSource, Size size);
    static TableView* create(TableViewDataSource* dataSource, Size size, Node* container);

    bool initWithViewSize(Size size, Node* container = nullptr) override;

    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    // The four calls below ask the data source again, so none of them runs inside another on the
    // same table from the data source's or the delegate's handlers (ReentryGuard): a reload asked
    // for there runs once more after the current one, the others are refused.
    void reloadData();
    TableViewCell* cellAtIndex(ssize_t idx);
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    // Leaves the content size as it was.
    void removeCellAtIndex(ssize_t idx);
    TableViewCell* dequeueCell();

    void _updateCellPositions();
    void _updateContentSize();
    Vec2 _offsetFromIndex(ssize_t idx);
    Vec2 __offsetFromIndex(ssize_t idx) const;
    ssize_t _indexFromOffset(Vec2 offset);
    ssize_t __indexFromOffset(Vec2 offset) const;
    void _setIndexForCell(ssize_t idx, TableViewCell* cell);
    void _addCellIfNecessary(TableViewCell* cell);
    void _moveCellOutOfSight(TableViewCell* cell);

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* /*view*/) override {}

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    const Vector<TableViewCell*>& getUsedCells() const { return _cellsUsed; }
    const Vector<TableViewCell*>& getFreedCells() const { return _cellsFreed; }
    // The cell under the finger of a touch being tracked, held until the touch ends.
    TableViewCell* getTouchedCell() const { return _touchedCell; }
    const std::vector<float>& getCellPositions() const { return _cellsPositions; }

protected:
    // The data source's count, 0 without one or for a negative answer, at most kMaxCellCount.
    ssize_t cellCount();
    // The data source's size of a cell, each side 0 when negative or not finite.
    Size cellSize(ssize_t idx);
    // How many cells the positions of the last _updateCellPositions describe.
    ssize_t positionedCount() const;
    float positionAt(ssize_t idx) const;
    ssize_t indexFromOffsetWithin(Vec2 offset, ssize_t count) const;
    void placeCell(TableViewCell* cell, ssize_t idx);
    // One pass of reloadData.
    void reloadOnce();
    void sortUsedCellsIfDirty();
    void rebuildIndices();
    bool hasIndex(ssize_t idx) const;
    void insertIndex(ssize_t idx);
    void eraseIndex(ssize_t idx);
    void setTouchedCell(TableViewCell* cell);

    // Retained while a touch is on it.
    TableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    // The indices of the used cells, ascending; a vector keeps steady scrolling free of allocations.
    std::vector<ssize_t> _indices;
    std::vector<float> _cellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    int _oldDirection = -1;
    // The last count over the cap that was logged.
    ssize_t _cappedCount = 0;
    bool _isUsedCellsDirty = false;
};

} // namespace tesmo::extension
