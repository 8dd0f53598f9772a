#pragma once

#include "core/Ref.h"
#include "extensions/TableViewDelegate.h"

namespace tesmo
{

// A table view's script delegate: each notice reaches the view's handler of its type (21 to 26).
class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate
{
public:
    static LUA_TableViewDelegate* create();
    ~LUA_TableViewDelegate() override = default;

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
    void tableCellTouched(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellHighlight(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellUnhighlight(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) override;
};

} // namespace tesmo
