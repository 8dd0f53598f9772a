/*
 * Answers a table view's questions about cell size, cell and cell count through Lua handlers
 * registered on that table. Each method sets a default, then askScript finds the handler and sends
 * the event, and a lambda reads the results off the Lua stack, pops them and writes the method's
 * local variable. When no handler runs, the default stands: a zero size, no cell or a count of 0.
 */
#include "scripting/lua-bindings/manual/LUA_TableViewDataSource.h"

#include "core/Log.h"
#include "core/ScriptEvent.h"
#include "extensions/TableView.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <lua.hpp>
#include <tolua++.h>

namespace tesmo
{
namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

// Runs the table's handler of the type, if any, with `results` results for `read`.
bool askScript(extension::TableView* table, HandlerType type, long index, int results,
               const std::function<void(lua_State*, int)>& read)
{
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (table == nullptr || engine == nullptr)
        return false;
    Ref* tableRef = static_cast<Ref*>(table);
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(tableRef, type) == 0)
        return false;
    // The event carries the address of the parameter, so the index can be read only until
    // handleEvent returns.
    TableViewEventData value{&index};
    ObjectEventData data{tableRef, &value};
    return engine->handleEvent(type, &data, results, read) != 0;
}

// A number result, 0 for anything else.
double numberAt(lua_State* L, int index)
{
    // The strict type test keeps Lua from converting strings: "40" gives 0, not 40.
    return lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : 0.0;
}

} // namespace

LUA_TableViewDataSource* LUA_TableViewDataSource::create()
{
    auto* source = new LUA_TableViewDataSource();
    source->autorelease();
    return source;
}

Size LUA_TableViewDataSource::tableCellSizeForIndex(extension::TableView* table, ssize_t idx)
{
    Size size = Size::ZERO;
    askScript(table, HandlerType::TableCellSizeForIndex, static_cast<long>(idx), 2,
              [&size](lua_State* L, int)
              {
                  // The last result is on top of the stack, so width is read first: a handler
                  // ending in "return 60, 200" gives height 60 and width 200.
                  size.width = static_cast<float>(numberAt(L, -1));
                  lua_pop(L, 1);
                  size.height = static_cast<float>(numberAt(L, -1));
                  lua_pop(L, 1);
              });
    return size;
}

extension::TableViewCell* LUA_TableViewDataSource::tableCellAtIndex(extension::TableView* table, ssize_t idx)
{
    extension::TableViewCell* cell = nullptr;
    askScript(table, HandlerType::TableCellAtIndex, static_cast<long>(idx), 1,
              [&cell, idx](lua_State* L, int)
              {
                  // tolua++ pushes while it checks: only an absolute index stays on the result.
                  const int result = lua_gettop(L);
                  tolua_Error error{};
                  if (tolua_isusertype(L, result, "cc.TableViewCell", 0, &error))
                  {
                      // The address is read as a Ref, so dynamic_cast must find the cell within
                      // the object; an object of another class gives null.
                      Ref* object = static_cast<Ref*>(tolua_tousertype(L, result, nullptr));
                      cell = object != nullptr ? dynamic_cast<extension::TableViewCell*>(object) : nullptr;
                  }
                  else if (!lua_isnil(L, result))
                  {
                      log("TableView: the cell handler gave a %s for index %zd, not a cc.TableViewCell",
                          tolua_typename(L, result), idx);
                      // tolua_typename left the type's name on the stack; it is popped only after
                      // log has used it, and the result itself goes next.
                      lua_pop(L, 1);
                  }
                  lua_pop(L, 1);
              });
    return cell;
}

ssize_t LUA_TableViewDataSource::numberOfCellsInTableView(extension::TableView* table)
{
    ssize_t count = 0;
    askScript(table, HandlerType::TableViewNumberOfCells, 0, 1,
              [&count](lua_State* L, int)
              {
                  count = luaconv::truncateSaturating<ssize_t>(numberAt(L, -1));
                  lua_pop(L, 1);
              });
    // A negative answer such as -3 counts as no cells.
    return count < 0 ? 0 : count;
}

} // namespace tesmo
