// "getTileGIDAt" and "setTiles" of "cc.TMXLayer" and "getPropertiesForGID" of "cc.TMXTiledMap".

#include "scripting/lua-bindings/manual/LuaTileMapAdditions.h"

#include "core/Log.h"
#include "effects/TMXLayer.h"
#include "effects/TMXTiledMap.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

#include <cstdlib>
#include <typeinfo>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kTMXLayer = "cc.TMXLayer";
constexpr const char* kTMXTiledMap = "cc.TMXTiledMap";

int argumentCount(lua_State* L)
{
    // Slot 1 holds the object the method was called on, so it is not counted.
    return lua_gettop(L) - 1;
}

// getTileGIDAt(position [, number]): the GID without its flag bits; 0 outside the layer.
int lua_tesmo_TMXLayer_getTileGIDAt(lua_State* L)
{
    // Reading the position can run metamethods, and so script code, between fetching the layer and
    // using it; the hold keeps the layer alive across that.
    ArgumentHolds holds(L);
    auto* layer = holds.hold(selfObject<TMXLayer>(L, kTMXLayer));
    const int argc = argumentCount(L);
    Vec2 position;
    if (layer == nullptr || (argc != 1 && argc != 2) || !luaval_to_vec2(L, 2, &position))
        return 0;
    // Only the presence of the second number matters: it decides whether a flags pointer is passed
    // below. Its value is not read, and the flags are not returned to the script.
    if (argc == 2 && lua_type(L, 3) != LUA_TNUMBER)
        return 0;
    TMXTileFlags_ flags = static_cast<TMXTileFlags_>(0);
    const uint32_t gid = layer->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    tolua_pushnumber(L, static_cast<lua_Number>(gid));
    return 1;
}

// setTiles(gids): a table of exactly one GID per cell of the layer's grid, in row order. The
// layer takes the array over and rebuilds its quads.
int lua_tesmo_TMXLayer_setTiles(lua_State* L)
{
    auto* layer = selfObject<TMXLayer>(L, kTMXLayer);
    if (layer == nullptr || argumentCount(L) != 1 || !lua_istable(L, 2))
        return 0;
    // The raw length ignores metamethods and is compared with the cell count before anything is
    // allocated.
    const size_t count = lua_objlen(L, 2);
    // Each side is widened before the multiplication, so the product is not formed in int.
    const auto cells =
        static_cast<size_t>(layer->getGridWidth()) * static_cast<size_t>(layer->getGridHeight());
    // A 10 by 8 layer needs exactly 80 entries: 79 are refused with a log line, while an empty
    // table is refused silently.
    if (count == 0 || count != cells)
    {
        if (count != 0)
            log("TMXLayer:setTiles: %zu GIDs for a layer of %zu cells; nothing changes", count, cells);
        return 0;
    }
    // Ownership passes to the layer in setTiles() below, so nothing here frees the block.
    auto* tiles = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    if (tiles == nullptr)
        return 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Lua counts from 1 and the array from 0: in a layer 10 wide, column 3 of row 2 is
        // tiles[23], read from entry 24.
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        uint32_t gid = 0;
        // An entry that cannot be read as a GID becomes 0, so the array has no unset cells.
        if (!wrappedUint32Argument(L, -1, &gid))
            gid = 0;
        tiles[i] = gid;
        lua_pop(L, 1);
    }
    layer->setTiles(tiles);
    return 0;
}

// getPropertiesForGID(gid): the tile's properties, or nil when the GID has none.
int lua_tesmo_TMXTiledMap_getPropertiesForGID(lua_State* L)
{
    auto* map = selfObject<TMXTiledMap>(L, kTMXTiledMap);
    int gid = 0;
    // The type test is stricter than luaval_to_int32(), which would also take a numeric string.
    if (map == nullptr || argumentCount(L) != 1 || lua_type(L, 2) != LUA_TNUMBER ||
        !luaval_to_int32(L, 2, &gid))
        return 0;
    pushValue(L, map->getPropertiesForGID(gid));
    return 1;
}

} // namespace

bool allowsDirectAtlasEdits(SpriteBatchNode* batchNode)
{
    // A null batch node also fails the cast and so returns true; callers must handle null
    // themselves.
    if (dynamic_cast<TMXLayer*>(batchNode) == nullptr)
        return true;
    log("TMXLayer: tiles change through setTileGID and removeTileAt; the atlas is left alone");
    return false;
}

void addTileMapAdditions(lua_State* L)
{
    addInstanceFunctions(L, kTMXTiledMap,
                         {{"getPropertiesForGID", guarded<lua_tesmo_TMXTiledMap_getPropertiesForGID>}});
    addInstanceFunctions(
        L, kTMXLayer,
        {{"getTileGIDAt", guarded<lua_tesmo_TMXLayer_getTileGIDAt>}, {"setTiles", guarded<lua_tesmo_TMXLayer_setTiles>}});
}

} // namespace tesmo::bindings
