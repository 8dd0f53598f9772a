#pragma once

#include "extensions/ScrollViewDelegate.h"

namespace tesmo::extension
{

class TableView;
class TableViewCell;

// Hears a table view's scrolls, taps, highlight changes and recycled cells.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

} // namespace tesmo::extension
