/*
 * Passes a table view's scroll, zoom and cell notices on to the Lua handlers registered on that
 * table. The methods differ only in handler type and in whether a cell goes along; all of them end
 * in sendTableEvent, which drops the notice when there is no table, no engine or no handler of
 * that type. No result is read back from the script.
 */
#include "scripting/lua-bindings/manual/LUA_TableViewDelegate.h"

#include "core/ScriptEvent.h"
#include "extensions/TableView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo
{
namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

void sendTableEvent(extension::TableView* table, extension::TableViewCell* cell, HandlerType type)
{
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (table == nullptr || engine == nullptr)
        return;
    Ref* tableRef = static_cast<Ref*>(table);
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(tableRef, type) == 0)
        return;
    // The cell is turned into a Ref pointer before its type is lost to void*, so a reader must
    // cast it back to Ref first. Scroll and zoom notices carry null here.
    TableViewEventData value{cell != nullptr ? static_cast<void*>(static_cast<Ref*>(cell)) : nullptr};
    ObjectEventData data{tableRef, &value};
    engine->handleEvent(type, &data);
}

// Scroll notices of a table come with the table; from another view they carry nothing to send.
void sendViewEvent(extension::ScrollView* view, HandlerType type)
{
    // For a view that is no table the cast gives null, which sendTableEvent drops.
    sendTableEvent(dynamic_cast<extension::TableView*>(view), nullptr, type);
}

} // namespace

LUA_TableViewDelegate* LUA_TableViewDelegate::create()
{
    auto* delegate = new LUA_TableViewDelegate();
    delegate->autorelease();
    return delegate;
}

void LUA_TableViewDelegate::scrollViewDidScroll(extension::ScrollView* view)
{
    sendViewEvent(view, HandlerType::ScrollViewScroll);
}

void LUA_TableViewDelegate::scrollViewDidZoom(extension::ScrollView* view)
{
    sendViewEvent(view, HandlerType::ScrollViewZoom);
}

void LUA_TableViewDelegate::tableCellTouched(extension::TableView* table, extension::TableViewCell* cell)
{
    // Without this test a missing cell would still reach the handler, as an event with a null
    // value.
    if (cell != nullptr)
        sendTableEvent(table, cell, HandlerType::TableCellTouched);
}

void LUA_TableViewDelegate::tableCellHighlight(extension::TableView* table, extension::TableViewCell* cell)
{
    if (cell != nullptr)
        sendTableEvent(table, cell, HandlerType::TableCellHighlight);
}

void LUA_TableViewDelegate::tableCellUnhighlight(extension::TableView* table, extension::TableViewCell* cell)
{
    if (cell != nullptr)
        sendTableEvent(table, cell, HandlerType::TableCellUnhighlight);
}

void LUA_TableViewDelegate::tableCellWillRecycle(extension::TableView* table, extension::TableViewCell* cell)
{
    if (cell != nullptr)
        sendTableEvent(table, cell, HandlerType::TableCellWillRecycle);
}

} // namespace tesmo
