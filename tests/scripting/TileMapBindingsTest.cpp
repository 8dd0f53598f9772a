// Scripts load TMX maps and TGA tile maps through module "cc" and change their cells.

#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "effects/TMXLayer.h"
#include "effects/TileMapFixtures.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Fixture for the scripts that use a small map. SetUp binds the Lua state and leaves two script
// globals, map and ground, that the tests work on. The layer is 4 by 4, and cells are stored row
// by row, so cell (x, y) is entry y * 4 + x of the GID list.
class TileMapBindingsTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because writePng and writeText below come from it or
        // rely on it.
        TileMapResources::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        writePng("tiles.png", 16, 16);
        std::vector<uint32_t> gids(16, 2);
        // Entry 0 is cell (0, 0), the only empty one, so 15 of the 16 cells draw a tile.
        gids[0] = 0;
        // Entry 9 is cell (1, 2), as 2 * 4 + 1 = 9. The top bit is the horizontal flip and the low
        // part is tile 3.
        gids[9] = 3 | 0x80000000u;
        // The second tileset starts at GID 10, so its tile id 1 answers to GID 11. The image of
        // the first tileset is the PNG written above, which must exist before the map is loaded.
        writeText(
            "m.tmx",
            mapXml("<properties><property name=\"music\" value=\"calm\"/></properties>" +
                   tilesetXml(1, "tiles.png") +
                   "<tileset firstgid=\"10\" name=\"p\" tilewidth=\"8\" tileheight=\"8\">"
                   "<tile id=\"1\"><properties><property name=\"solid\" value=\"yes\"/></properties>"
                   "</tile></tileset>" +
                   layerXml("ground", 4, 4, gids) +
                   "<objectgroup name=\"things\"><object name=\"door\" x=\"8\" y=\"8\"/></objectgroup>"));
        run("map = cc.TMXTiledMap:create('m.tmx') ground = map:getLayer('ground')");
    }

    void TearDown() override
    {
        // The engine is removed before the base fixture cleans up. L and engine must not be used
        // from here on.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        TileMapResources::TearDown();
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(TileMapBindingsTest, CellsAreReadAndChangedFromScripts)
{
    EXPECT_EQ("cc.Sprite", eval("return tolua.type(ground:getTileAt({x = 1, y = 0}))"));
    EXPECT_EQ("nil", eval("return tostring(ground:getTileAt({x = 0, y = 0}))"));
    // A map file that cannot be found gives nil instead of raising an error in the script.
    EXPECT_EQ("nil", eval("return tostring(cc.TMXTiledMap:create('missing.tmx'))"));
    // Cell (1, 2) holds tile 3 flipped: both forms give the GID without its flags.
    EXPECT_EQ(
        "3 3",
        eval("return ground:getTileGIDAt({x = 1, y = 2}) .. ' ' .. ground:getTileGIDAt({x = 1, y = 2}, 0)"));
    // A cell outside the 4 by 4 layer reads as GID 0, the same answer as an empty cell.
    EXPECT_EQ("0", eval("return ground:getTileGIDAt({x = 9, y = 9})"));
    // Flags wrap modulo 2^32: the top bit alone is the horizontal flip, as a negative or a positive number.
    // A fetched tile sprite shows the flags it is given.
    EXPECT_EQ("true false", eval("local s = ground:getTileAt({x = 2, y = 2}) "
                                 "ground:setTileGID(3, {x = 2, y = 2}, -2147483648) "
                                 "return tostring(s:isFlippedX()) .. ' ' .. tostring(s:isFlippedY())"));
    EXPECT_EQ("true 4",
              eval("local s = ground:getTileAt({x = 3, y = 3}) "
                   "ground:setTileGID(4, {x = 3, y = 3}, 2147483648) "
                   "return tostring(s:isFlippedX()) .. ' ' .. ground:getTileGIDAt({x = 3, y = 3})"));
    // GID 0 without flags clears the cell, even after its sprite was fetched and flipped.
    run("ground:setTileGID(0, {x = 3, y = 3})");
    EXPECT_EQ("0", eval("return ground:getTileGIDAt({x = 3, y = 3})"));
}

// The position's read drops the map, the layer's only holder: the layer answers, and goes after.
TEST_F(TileMapBindingsTest, ALayerFreedWhileItsPositionIsReadAnswersFirst)
{
    // The extra retain carries the map over the clearing of the pool. After that it is the last
    // reference, so a single release from the script frees the map.
    run("map:retain()");
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The position is an empty table whose fields come from an __index function. Reading the first
    // field releases the map and sets the global to nil, so the second read does not release it
    // again. The parentheses round getLayerName() make one value even of an empty result, which
    // tostring needs.
    EXPECT_EQ("3 nil", eval("local gid = ground:getTileGIDAt(setmetatable({}, {__index = function(_, k) "
                            "if map then map:release() map = nil end return ({x = 1, y = 2})[k] end})) "
                            "return gid .. ' ' .. tostring((ground:getLayerName()))"));
}

TEST_F(TileMapBindingsTest, FlagBitsAloneEmptyACellAndReorderingKeepsTheCellsQuads)
{
    lua_getglobal(L, "ground");
    // The user data yields an untyped address, so it is taken as a Node first. The dynamic_cast
    // then gives null if the global is no TMXLayer, which the assertion below catches.
    auto* layer = dynamic_cast<TMXLayer*>(static_cast<Node*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, layer);
    // 16 cells less the empty cell (0, 0). This stops the test early, since the later counts build
    // on 15.
    ASSERT_EQ(15, tilesDrawn(layer));
    // 2147483648 is the flip bit alone. With the flags taken off the GID is 0, so the cell is
    // emptied and the drawn count falls to 14.
    run("ground:setTileGID(2147483648, {x = 1, y = 0})");
    EXPECT_EQ("0", eval("return ground:getTileGIDAt({x = 1, y = 0})"));
    EXPECT_EQ(14, tilesDrawn(layer));
    run("ground:setTileGID(2, {x = 1, y = 0})");
    EXPECT_EQ(15, tilesDrawn(layer));

    // Cell (2, 1) is the sixth filled cell, (1, 0) the first.
    EXPECT_EQ("5 0", eval("far = ground:getTileAt({x = 2, y = 1}) near = ground:getTileAt({x = 1, y = 0}) "
                          "ground:reorderChild(far, -5) ground:reorderBatch(true) ground:sortAllChildren() "
                          "return far:getAtlasIndex() .. ' ' .. near:getAtlasIndex()"));
    // Cell (1, 1) is entry 5, thus quad 4 with the empty cell 0 left out. Removing it moves the
    // later quads down by one: far goes from 5 to 4 and still belongs to cell (2, 1).
    run("ground:removeTileAt({x = 1, y = 1})");
    EXPECT_EQ("0 2 4", eval("return ground:getTileGIDAt({x = 1, y = 1}) .. ' ' .. "
                            "ground:getTileGIDAt({x = 2, y = 1}) .. ' ' .. far:getAtlasIndex()"));
    EXPECT_EQ(14, tilesDrawn(layer));
}

TEST_F(TileMapBindingsTest, SetTilesTakesExactlyOneGidPerCell)
{
    // Three GIDs for 16 cells are refused as a whole, so cell (1, 0) keeps tile 2 and does not
    // take the second value.
    run("ground:setTiles({1, 2, 3})");
    EXPECT_EQ("2", eval("return ground:getTileGIDAt({x = 1, y = 0})"));
    // An argument that is no table must not raise an error either.
    run("ground:setTiles('x')");
    // Lua counts from 1, so t[6] is entry 5, which is cell (1, 1). All the other cells are
    // emptied.
    run("local t = {} for i = 1, 16 do t[i] = 0 end t[6] = 4 ground:setTiles(t)");
    EXPECT_EQ(
        "4 0",
        eval("return ground:getTileGIDAt({x = 1, y = 1}) .. ' ' .. ground:getTileGIDAt({x = 1, y = 0})"));
    EXPECT_EQ("nil", eval("return tostring(ground:getTileAt({x = 1, y = 0}))"));
    EXPECT_EQ("cc.Sprite", eval("return tolua.type(ground:getTileAt({x = 1, y = 1}))"));
}

TEST_F(TileMapBindingsTest, MissingNamesGiveNilOrAnEmptyTable)
{
    EXPECT_EQ("calm nil",
              eval("return map:getProperty('music') .. ' ' .. tostring(map:getProperty('missing'))"));
    EXPECT_EQ("nil", eval("return tostring(ground:getProperty('missing'))"));
    EXPECT_EQ("nil", eval("return tostring(map:getObjectGroup('things'):getProperty('missing'))"));
    // A missing object gives an empty table, not nil: pairs would raise an error on nil.
    EXPECT_EQ(
        "0",
        eval("local n = 0 for _ in pairs(map:getObjectGroup('things'):getObject('nobody')) do n = n + 1 end "
             "return n"));
    // GID 11 is the first GID 10 plus tile id 1, which carries the property. GID 12 has none and
    // gives nil.
    EXPECT_EQ("yes nil", eval("return map:getPropertiesForGID(11).solid .. ' ' .. "
                              "tostring(map:getPropertiesForGID(12))"));
}

TEST_F(TileMapBindingsTest, DirectAtlasEditsAreRefusedOnALayer)
{
    // Each call tries to change children or quads without going through a cell. The one child
    // counted afterwards is the tile sprite that getTileAt fetched, and s is not among the
    // children.
    run("local s = cc.Sprite:create('tiles.png') ground:appendChild(s) ground:insertQuadFromSprite(s, 0) "
        "ground:addSpriteWithoutQuad(s, 0, 3) ground:removeSpriteFromAtlas(ground:getTileAt({x = 1, y = 0})) "
        "ground:removeChildAtIndex(0, true) ground:addChild(s)");
    EXPECT_EQ("1", eval("return ground:getChildrenCount()"));
    EXPECT_EQ("2", eval("return ground:getTileGIDAt({x = 1, y = 0})"));
}

TEST_F(TileMapBindingsTest, TheReaderAndTileAtlasAreReachable)
{
    EXPECT_EQ("4 1", eval("local info = cc.TMXMapInfo:create('m.tmx') "
                          "return info:getMapSize().width .. ' ' .. #info:getLayers()"));
    // The reader has no retain in its class, so scripts cannot hold it by a reference count as
    // they do nodes.
    EXPECT_EQ("nil", eval("return tostring(cc.TMXMapInfo:create('m.tmx').retain)"));
    EXPECT_EQ("nil", eval("return tostring(cc.TileMapAtlas:create('tiles.png', 'missing.tga', 8, 8))"));
    // The atlas has no map here, so updating and releasing must cope with none, both before and
    // after releaseMap.
    run("local a = cc.TileMapAtlas:new() a:updateAtlasValues() a:releaseMap() a:updateAtlasValues()");
    // Without a map a tile reads as a zero colour instead of failing.
    EXPECT_EQ("0", eval("return cc.TileMapAtlas:new():getTileAt({x = 0, y = 0}).r"));
}

} // namespace
} // namespace tesmo::test
