#pragma once

#include "core/math/Size.h"

#include <sys/types.h>

namespace tesmo::extension
{

class TableView;
class TableViewCell;

// Supplies a table view's cell count, cell sizes and configured cells.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    // The common size unless a source sizes its cells one by one.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t /*idx*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

} // namespace tesmo::extension
