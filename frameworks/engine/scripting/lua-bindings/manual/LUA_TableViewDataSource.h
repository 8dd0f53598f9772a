#pragma once

#include "core/Ref.h"
#include "extensions/TableViewDataSource.h"

namespace tesmo
{

// A table view's script data source: the view's handlers 27 (cell size), 28 (cell) and 29 (count)
// answer; without them the table has no cells.
class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource
{
public:
    static LUA_TableViewDataSource* create();
    ~LUA_TableViewDataSource() override = default;

    Size tableCellSizeForIndex(extension::TableView* table, ssize_t idx) override;
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(extension::TableView* table) override;
};

} // namespace tesmo
