#include "effects/TMXLayer.h"

#include "TileMapFixtures.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTiledMap.h"
#include "renderer/QuadRun.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tesmo
{
// Quad runs read as [first, end) in failures.
void PrintTo(const QuadRun& run, std::ostream* out)
{
    *out << "[" << run.first << ", " << run.end() << ")";
}
} // namespace tesmo

namespace tesmo::test
{
namespace
{

class TMXLayerTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        TileMapResources::SetUp();
        // Tiles 1 to 4: red|green, blue|white, yellow|cyan, magenta|grey (left half|right half).
        writeHalvesTileset("tiles.png", 2, 2, 8, {kRgbaRed, kRgbaBlue, kRgbaYellow, kRgbaMagenta},
                           {kRgbaGreen, kRgbaWhite, kRgbaCyan, kRgbaGrey});
    }

    TMXTiledMap* makeMap(const std::vector<uint32_t>& gids, int width = 4, int height = 4,
                         const std::string& layerExtra = {}, const std::string& orientation = "orthogonal",
                         int tileWidth = 8, int tileHeight = 8)
    {
        const std::string text =
            mapXml(tilesetXml(1, "tiles.png") +
                       layerXml("ground", width, height, gids, LayerEncoding::Zlib, layerExtra),
                   width, height, tileWidth, tileHeight, orientation);
        return TMXTiledMap::createWithXML(text, folder.string());
    }

    static std::vector<uint32_t> allTiles(int cells)
    {
        std::vector<uint32_t> gids;
        for (int i = 0; i < cells; ++i)
            gids.push_back(static_cast<uint32_t>(i % 4 + 1));
        return gids;
    }

    // Where each quad drawn with the whole layer in view lies, in drawing order.
    static std::vector<Vec2> quadCorners(TMXLayer* layer)
    {
        std::vector<QuadRun> runs;
        layer->quadsInView(wholeLayerInView(layer), &runs);
        std::vector<Vec2> corners;
        const V3F_C4B_T2F_Quad* quads = layer->getTextureAtlas()->getQuads();
        for (const QuadRun& run : runs)
            for (ssize_t i = run.first; i < run.end(); ++i)
                corners.emplace_back(quads[i].bl.vertices.x, quads[i].bl.vertices.y);
        return corners;
    }
};

TEST_F(TMXLayerTest, PositionsAndSizesFollowTheOrientation)
{
    struct Case
    {
        std::string orientation;
        int width, height, tileWidth, tileHeight;
        Vec2 cell, expected;
    };
    const std::vector<Case> cases = {
        {"orthogonal", 10, 8, 32, 32, {0, 0}, {0, 224}},   {"orthogonal", 10, 8, 32, 32, {3, 7}, {96, 0}},
        {"isometric", 10, 10, 64, 32, {0, 0}, {288, 288}}, {"isometric", 10, 10, 64, 32, {9, 9}, {288, 0}},
        {"hexagonal", 5, 5, 32, 32, {1, 0}, {24, 112}},    {"hexagonal", 5, 5, 32, 32, {2, 0}, {48, 128}},
    };
    for (const Case& item : cases)
    {
        TMXTiledMap* map =
            makeMap(std::vector<uint32_t>(static_cast<size_t>(item.width * item.height), 0), item.width,
                    item.height, {}, item.orientation, item.tileWidth, item.tileHeight);
        ASSERT_NE(nullptr, map);
        TMXLayer* layer = map->getLayer("ground");
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(item.expected, layer->getPositionAt(item.cell)) << item.orientation << " " << item.cell.x;
    }
    TMXTiledMap* map = makeMap(std::vector<uint32_t>(80, 0), 10, 8, {}, "orthogonal", 32, 32);
    TMXLayer* layer = map->getLayer("ground");
    EXPECT_EQ(Size(320, 256), layer->getContentSize());
    // The atlas starts with room for the filled cells: an empty layer takes one quad's room.
    EXPECT_EQ(1, layer->getTextureAtlas()->getCapacity());
    // Any script position converts without undefined behaviour, inside the layer or not.
    for (const Vec2& odd : {Vec2(1e30f, -1e30f), Vec2(std::numeric_limits<float>::quiet_NaN(), 3)})
    {
        layer->setLayerOrientation(TMXOrientationHex);
        layer->getPositionAt(odd);
    }
}

TEST_F(TMXLayerTest, VertexZComesFromTheLayerProperty)
{
    const std::string automatic =
        "><properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties";
    TMXLayer* layer = makeMap(allTiles(32), 4, 8, automatic)->getLayer("ground");
    EXPECT_FLOAT_EQ(-6.0f, layer->getTileAt(Vec2(1, 2))->getPositionZ());
    const std::string fixed = "><properties><property name=\"cc_vertexz\" value=\"4\"/></properties";
    layer = makeMap(allTiles(32), 4, 8, fixed)->getLayer("ground");
    EXPECT_FLOAT_EQ(4.0f, layer->getTileAt(Vec2(3, 7))->getPositionZ());
}

TEST_F(TMXLayerTest, DiagonalFlagsRotateTheTileSprite)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    Sprite* tile = layer->getTileAt(Vec2(1, 1));
    ASSERT_NE(nullptr, tile);
    layer->setTileGID(3, Vec2(1, 1),
                      static_cast<TMXTileFlags_>(kTMXTileDiagonalFlag | kTMXTileHorizontalFlag));
    EXPECT_FLOAT_EQ(90.0f, tile->getRotation());
    EXPECT_EQ(Vec2(0.5f, 0.5f), tile->getAnchorPoint());
    EXPECT_FALSE(tile->isFlippedX());
    layer->setTileGID(3, Vec2(1, 1), kTMXTileDiagonalFlag);
    EXPECT_FLOAT_EQ(270.0f, tile->getRotation());
    EXPECT_TRUE(tile->isFlippedX());
    TMXTileFlags_ flags = static_cast<TMXTileFlags_>(0);
    EXPECT_EQ(3u, layer->getTileGIDAt(Vec2(1, 1), &flags));
    EXPECT_EQ(kTMXTileDiagonalFlag, flags);
}

// Tiles of 4 × 16 turned by the diagonal flag cover 16 × 4 from their cell's corner: with the map 12
// points left of the screen, column 0's turned tiles reach 4 points into it and column 1's 12, where
// unturned ones would reach nothing. They show from the first frame the map is drawn in, before any
// of its quads was written.
TEST_F(TMXLayerTest, TurnedTilesShowFromTheFirstFrameWhereOnlyTheirTurnedBoxesReachTheScreen)
{
    writePng("tall.png", 4, 16, kRgbaRed);
    const std::vector<uint32_t> gids(40, 1 | kTMXTileDiagonalFlag);
    const std::string text = mapXml(tilesetXml(1, "tall.png", 4, 16) + layerXml("ground", 10, 4, gids), 10, 4);
    Node* holder = Node::create();
    show(holder);
    const Rgba clear = HeadlessGL::readPixel(1, 25);
    TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
    ASSERT_NE(nullptr, map);
    map->setPosition(Vec2(-12, 0));
    holder->addChild(map);
    pass();
    // Row 0's tiles cover y from 24 to 28: column 0's x to 4, column 1's from -4 to 12.
    EXPECT_EQ(kRgbaRed, HeadlessGL::readPixel(1, 25));
    EXPECT_EQ(kRgbaRed, HeadlessGL::readPixel(9, 26));
    EXPECT_EQ(clear, HeadlessGL::readPixel(1, 30));

    // Unturned tiles but for row 0's first two cells, empty, which are set turned while the map is
    // off the screen: they show once it is back.
    std::vector<uint32_t> plain(40, 1);
    plain[0] = plain[1] = 0;
    TMXTiledMap* later = TMXTiledMap::createWithXML(
        mapXml(tilesetXml(1, "tall.png", 4, 16) + layerXml("ground", 10, 4, plain), 10, 4), folder.string());
    ASSERT_NE(nullptr, later);
    holder->removeAllChildren();
    holder->addChild(later);
    later->setPosition(Vec2(2000, 2000));
    pass();
    for (const float column : {0.0f, 1.0f})
        later->getLayer("ground")->setTileGID(1, Vec2(column, 0), kTMXTileDiagonalFlag);
    later->setPosition(Vec2(-12, 0));
    pass();
    EXPECT_EQ(kRgbaRed, HeadlessGL::readPixel(1, 25));
    EXPECT_EQ(kRgbaRed, HeadlessGL::readPixel(9, 26));
}

TEST_F(TMXLayerTest, SettingAndRemovingTilesKeepsTheTilesDrawnInCellOrder)
{
    std::vector<uint32_t> gids = allTiles(16);
    gids[5] = 0;
    TMXLayer* layer = makeMap(gids)->getLayer("ground");
    ASSERT_EQ(15, tilesDrawn(layer));
    Sprite* later = layer->getTileAt(Vec2(2, 2));
    const ssize_t laterIndex = later->getAtlasIndex();

    // The same GID and flags change nothing.
    layer->setTileGID(layer->getTileGIDAt(Vec2(0, 0)), Vec2(0, 0));
    EXPECT_EQ(15, tilesDrawn(layer));
    // An empty cell gets a quad between its neighbours; the child behind it moves up with its quad.
    layer->setTileGID(2, Vec2(1, 1));
    EXPECT_EQ(16, tilesDrawn(layer));
    EXPECT_EQ(laterIndex + 1, later->getAtlasIndex());
    std::vector<Vec2> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expected.push_back(layer->getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
    EXPECT_EQ(expected, quadCorners(layer));
    // GID 0 removes the tile.
    layer->setTileGID(0, Vec2(1, 1));
    EXPECT_EQ(15, tilesDrawn(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(1, 1)));
    EXPECT_EQ(laterIndex, later->getAtlasIndex());
    // A tile sprite removed takes its quad and its cell.
    layer->removeTileAt(Vec2(2, 2));
    EXPECT_EQ(14, tilesDrawn(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(2, 2)));
    EXPECT_EQ(0, layer->getChildrenCount());
}

TEST_F(TMXLayerTest, TileSpritesAreMadeOnceAndOnlyForFilledCells)
{
    std::vector<uint32_t> gids = allTiles(16);
    gids[0] = 0;
    TMXLayer* layer = makeMap(gids)->getLayer("ground");
    EXPECT_EQ(nullptr, layer->getTileAt(Vec2(0, 0)));
    Sprite* tile = layer->getTileAt(Vec2(3, 0));
    EXPECT_EQ(tile, layer->getTileAt(Vec2(3, 0)));
    EXPECT_EQ(1, layer->getChildrenCount());
    layer->setTag(2);
    layer->setMapTileSize(Size(32, 32));
    EXPECT_EQ("<TMXLayer | tag = 2, size = 32,32>", layer->getDescription());
}

TEST_F(TMXLayerTest, PositionsOutsideTheGridAreIgnored)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    // The settable size is not the grid the GIDs were made for.
    layer->setLayerSize(Size(100, 100));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vec2& outside : {Vec2(-1, 0), Vec2(4, 0), Vec2(0, 4), Vec2(5, 5), Vec2(0, -0.5f), Vec2(nan, 0),
                                Vec2(0, nan), Vec2(1e30f, 1), Vec2(-1e30f, 1)})
    {
        TMXTileFlags_ flags = kTMXTileVerticalFlag;
        EXPECT_EQ(0u, layer->getTileGIDAt(outside, &flags));
        EXPECT_EQ(0u, static_cast<uint32_t>(flags));
        EXPECT_EQ(nullptr, layer->getTileAt(outside));
        layer->setTileGID(2, outside);
        layer->removeTileAt(outside);
        EXPECT_EQ(16, tilesDrawn(layer));
    }
}

TEST_F(TMXLayerTest, SetupTilesRebuildsFromNothing)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    layer->getTileAt(Vec2(1, 0));
    layer->setupTiles();
    layer->setupTiles();
    EXPECT_EQ(16, tilesDrawn(layer));
    EXPECT_EQ(0, layer->getChildrenCount());
    EXPECT_NE(nullptr, layer->getTileAt(Vec2(3, 3)));
}

TEST_F(TMXLayerTest, ChildrenComeOnlyFromGetTileAt)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    Sprite* stranger = Sprite::create("tiles.png");
    layer->addChild(stranger);
    layer->addChild(stranger, 1);
    layer->addChild(stranger, 1, 3);
    layer->addChild(stranger, 1, std::string("name"));
    EXPECT_EQ(0, layer->getChildrenCount());
    // A sprite that stands for no cell leaves without taking a quad with it.
    layer->addSpriteWithoutQuad(stranger, 0, 99);
    layer->removeChild(stranger, true);
    EXPECT_EQ(16, tilesDrawn(layer));
    EXPECT_EQ(1u, layer->getTileGIDAt(Vec2(0, 0)));
}

TEST_F(TMXLayerTest, ATileSpriteTakesNoChildrenSoTheCellsKeepTheirQuads)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    Sprite* tile = layer->getTileAt(Vec2(0, 0));
    ASSERT_NE(nullptr, tile);
    const std::vector<Vec2> before = quadCorners(layer);
    Sprite* nested = Sprite::create("tiles.png");
    nested->addChild(Sprite::create("tiles.png"));
    tile->addChild(nested);
    tile->addChild(nested, 1, std::string("name"));
    EXPECT_EQ(0, tile->getChildrenCount());
    EXPECT_EQ(nullptr, nested->getParent());
    EXPECT_EQ(before, quadCorners(layer));
}

TEST_F(TMXLayerTest, RemovingAllChildrenKeepsTheUntouchedTiles)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    layer->getTileAt(Vec2(0, 0));
    layer->getTileAt(Vec2(2, 3));
    layer->removeAllChildren();
    EXPECT_EQ(0, layer->getChildrenCount());
    EXPECT_EQ(14, tilesDrawn(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(0, 0)));
    EXPECT_NE(nullptr, layer->getTileAt(Vec2(1, 0)));
}

TEST_F(TMXLayerTest, ALayerOwnsItsGidsAndSetTilesReplacesThem)
{
    TMXMapInfo* info = TMXMapInfo::createWithXML(
        mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 4, 4, allTiles(16))), folder.string());
    ASSERT_NE(nullptr, info);
    TMXLayerInfo* layerInfo = info->getLayers().at(0);
    TMXTilesetInfo* tileset = info->getTilesets().at(0);
    TMXLayer* first = TMXLayer::create(tileset, layerInfo, info);
    TMXLayer* second = TMXLayer::create(tileset, layerInfo, info);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(nullptr, layerInfo->_tiles);
    EXPECT_FALSE(layerInfo->_ownTiles);
    first->setupTiles();
    second->setupTiles();
    EXPECT_EQ(16, tilesDrawn(first));
    EXPECT_EQ(0, tilesDrawn(second));
    EXPECT_EQ(nullptr, second->getTileAt(Vec2(0, 0)));

    first->getTileAt(Vec2(0, 0));
    auto* tiles = static_cast<uint32_t*>(std::calloc(16, sizeof(uint32_t)));
    tiles[5] = 2;
    tiles[15] = 4 | kTMXTileVerticalFlag;
    first->setTiles(tiles);
    EXPECT_EQ(2, tilesDrawn(first));
    EXPECT_EQ(0, first->getChildrenCount());
    EXPECT_EQ(4u, first->getTileGIDAt(Vec2(3, 3)));
    EXPECT_NE(nullptr, first->getTileAt(Vec2(1, 1)));
    EXPECT_EQ(0, tilesDrawn(second));
    // An initialised layer is not initialised again.
    EXPECT_FALSE(first->initWithTilesetInfo(tileset, layerInfo, info));
    EXPECT_EQ(nullptr, TMXLayer::create(tileset, nullptr, info));
    EXPECT_EQ(nullptr, TMXLayer::create(tileset, layerInfo, nullptr));
}

TEST_F(TMXLayerTest, ALayerWithoutTilesetOrGidsDoesNothing)
{
    TMXMapInfo* info =
        TMXMapInfo::createWithXML(mapXml(layerXml("ground", 4, 4, allTiles(16))), folder.string());
    TMXLayer* layer = TMXLayer::create(nullptr, info->getLayers().at(0), info);
    ASSERT_NE(nullptr, layer);
    layer->setupTiles();
    EXPECT_EQ(0, tilesDrawn(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(0, 0)));
    EXPECT_EQ(nullptr, layer->getTileAt(Vec2(0, 0)));
    layer->setTileGID(2, Vec2(1, 1));
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(0, tilesDrawn(layer));

    TMXLayer* released = makeMap(allTiles(16))->getLayer("ground");
    released->releaseMap();
    EXPECT_EQ(0u, released->getTileGIDAt(Vec2(0, 0)));
    EXPECT_EQ(nullptr, released->getTileAt(Vec2(0, 0)));
    released->setTileGID(2, Vec2(0, 0));
    released->removeTileAt(Vec2(0, 0));

    auto* unmade = new TMXLayer();
    unmade->setupTiles();
    EXPECT_EQ(nullptr, unmade->getTileAt(Vec2(0, 0)));
    unmade->removeAllChildren();
    unmade->release();
}

// Reads the left and right halves of a cell of the map drawn 8 times larger (64 pixels per cell).
std::pair<Rgba, Rgba> halvesAt(int x, int y)
{
    const int bottom = (3 - y) * 64;
    return {HeadlessGL::readPixel(x * 64 + 16, bottom + 32), HeadlessGL::readPixel(x * 64 + 48, bottom + 32)};
}

TEST_F(TMXLayerTest, CellsReadBackInOneDrawCall)
{
    std::vector<uint32_t> gids = allTiles(16);
    gids[1] = 1 | kTMXTileHorizontalFlag;
    TMXTiledMap* map = makeMap(gids);
    ASSERT_NE(nullptr, map);
    TMXLayer* layer = map->getLayer("ground");
    layer->setTileGID(4, Vec2(2, 1));
    layer->removeTileAt(Vec2(3, 3));
    map->setScale(8.0f);
    show(map);
    const Rgba clear = HeadlessGL::readPixel(400, 400);
    {
        GLCallRecorder calls;
        pass();
        EXPECT_EQ(1, calls.count(&GLCallTable::drawElements));
    }
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRgbaRed, kRgbaGreen}, {kRgbaBlue, kRgbaWhite}, {kRgbaYellow, kRgbaCyan}, {kRgbaMagenta, kRgbaGrey}};
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            std::pair<Rgba, Rgba> expected = tiles[static_cast<size_t>((x + y * 4) % 4)];
            if (x == 1 && y == 0)
                expected = {kRgbaGreen, kRgbaRed};
            if (x == 2 && y == 1)
                expected = tiles[3];
            if (x == 3 && y == 3)
                expected = {clear, clear};
            EXPECT_EQ(expected, halvesAt(x, y)) << x << "," << y;
        }
    }
    // Fetched tiles leave with their cells; the others keep drawing.
    layer->getTileAt(Vec2(0, 0));
    layer->removeAllChildren();
    pass();
    EXPECT_EQ(std::make_pair(clear, clear), halvesAt(0, 0));
    EXPECT_EQ(std::make_pair(kRgbaBlue, kRgbaWhite), halvesAt(1, 1));
}

// A 200 × 200 ground layer shown whole draws its 40,000 tiles, more than one draw's 16,384, and its
// atlas then holds their quads in cell order: back at scale 1, the rows in view at the bottom of the
// screen (rows 80 to 199, from cell 16,000 on, their quads past the first 16,384) show their tiles,
// not black.
TEST_F(TMXLayerTest, EveryCellOfALayerPastWhatOneDrawReachesIsDrawn)
{
    constexpr int kSide = 200;
    TMXTiledMap* map = makeMap(allTiles(kSide * kSide), kSide, kSide);
    ASSERT_NE(nullptr, map);
    // 1,600 points of tiles at 0.3 fill 480 of the screen's 640 × 960.
    map->setScale(0.3f);
    show(map);
    EXPECT_EQ(kSide * kSide, director->getRenderer()->getDrawnVertices() / 6);
    map->setScale(1.0f);
    pass();
    TMXLayer* layer = map->getLayer("ground");
    std::vector<QuadRun> runs;
    layer->quadsInView(layer->getNodeToWorldTransform(), &runs);
    ASSERT_FALSE(runs.empty());
    EXPECT_GT(runs.back().end(), 16384);
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRgbaRed, kRgbaGreen}, {kRgbaBlue, kRgbaWhite}, {kRgbaYellow, kRgbaCyan}, {kRgbaMagenta, kRgbaGrey}};
    struct Cell
    {
        int x;
        int y;
    };
    // 8-pixel tiles at scale 1: row y has its bottom at (199 - y) × 8.
    for (const Cell& cell : {Cell{0, 199}, Cell{79, 199}, Cell{1, 82}, Cell{37, 150}, Cell{78, 81}, Cell{50, 120}})
    {
        const int bottom = (kSide - 1 - cell.y) * 8;
        const std::pair<Rgba, Rgba> seen{HeadlessGL::readPixel(cell.x * 8 + 2, bottom + 4),
                                         HeadlessGL::readPixel(cell.x * 8 + 6, bottom + 4)};
        EXPECT_EQ(tiles[static_cast<size_t>((cell.x + cell.y * kSide) % 4)], seen) << cell.x << "," << cell.y;
    }
}

// A map taller and wider than the screen, scrolled and zoomed: the pixels at every edge of the screen
// show the tile the map's formula puts there, and only the tiles in view are drawn. Cell (x, y) holds tile (x + 161 y) % 4 + 1, so rows differ from their neighbours.
TEST_F(TMXLayerTest, AScrolledLargeMapShowsTheRightTilesAtEveryEdgeAndDrawsOnlyTheTilesInView)
{
    constexpr int kWide = 161;
    constexpr int kHigh = 300;
    TMXTiledMap* map = makeMap(allTiles(kWide * kHigh), kWide, kHigh);
    ASSERT_NE(nullptr, map);
    show(map);
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRgbaRed, kRgbaGreen}, {kRgbaBlue, kRgbaWhite}, {kRgbaYellow, kRgbaCyan}, {kRgbaMagenta, kRgbaGrey}};
    // The colour the map shows at a screen pixel's centre, from the map's position and scale alone.
    const auto expectedAt = [&](float px, float py, const Vec2& position, float scale)
    {
        const double localX = (px + 0.5 - position.x) / scale;
        const double localY = (py + 0.5 - position.y) / scale;
        const int cellX = static_cast<int>(std::floor(localX / 8));
        const int row = kHigh - 1 - static_cast<int>(std::floor(localY / 8));
        const std::pair<Rgba, Rgba>& tile = tiles[static_cast<size_t>((cellX + row * kWide) % 4)];
        return std::fmod(localX, 8.0) < 4.0 ? tile.first : tile.second;
    };
    struct View
    {
        Vec2 position;
        float scale;
        // The tiles that reach into the screen's 640 × 960 points, and no others.
        int columnsInView;
        int rowsInView;
    };
    // The map is 1288 × 2400 points at scale 1. Column c spans [8c, 8c + 8] in the map, row r
    // [8 (299 - r), 8 (300 - r)]; the screen shows the map's (0, 640) × (0, 960) less the position,
    // over the scale. At (-301, -1037): x in (301, 941), columns 37 to 117; y in (1037, 1997), rows 50
    // to 170. At scale 2 from (-700, -2901): x in (350, 670), columns 43 to 83; y in (1450.5, 1930.5),
    // rows 58 to 118. At scale 0.5 from (-3, -3): x in (6, 1286), columns 0 to 160; y in (6, 1926),
    // rows 59 to 299. Tiles that only touch an edge (at 640 or 960, or 648 and 1440) are left out.
    const View views[] = {
        {Vec2(0, 0), 1.0f, 80, 120},          {Vec2(-648, -1440), 1.0f, 80, 120}, {Vec2(-301, -1037), 1.0f, 81, 121},
        {Vec2(-700, -2901), 2.0f, 41, 61}, {Vec2(-3, -3), 0.5f, 161, 241},
    };
    for (const View& view : views)
    {
        SCOPED_TRACE(testing::Message() << view.position.x << ", " << view.position.y << " at " << view.scale);
        map->setPosition(view.position);
        map->setScale(view.scale);
        pass();
        for (const float px : {0.0f, 1.0f, 6.0f, 319.0f, 633.0f, 638.0f, 639.0f})
        {
            for (const float py : {0.0f, 1.0f, 6.0f, 477.0f, 953.0f, 958.0f, 959.0f})
            {
                const Rgba seen = HeadlessGL::readPixel(static_cast<int>(px), static_cast<int>(py));
                EXPECT_EQ(expectedAt(px, py, view.position, view.scale), seen) << px << ", " << py;
            }
        }
        EXPECT_EQ(view.columnsInView * view.rowsInView, director->getRenderer()->getDrawnVertices() / 6);
    }
    // A tile sprite taken from the top row (far off the screen) and moved below the map, into view,
    // is drawn.
    map->setScale(1.0f);
    map->setPosition(Vec2(0, 500));
    Sprite* moved = map->getLayer("ground")->getTileAt(Vec2(5, 0));
    ASSERT_NE(nullptr, moved);
    moved->setPosition(Vec2(16, -400));
    pass();
    EXPECT_EQ(tiles[1], std::make_pair(HeadlessGL::readPixel(18, 104), HeadlessGL::readPixel(22, 104)));
    // Scrolled off the screen, the map draws nothing.
    moved->removeFromParent();
    map->setPosition(Vec2(0, 1000));
    pass();
    EXPECT_EQ(0, director->getRenderer()->getDrawnVertices());
}

// Whatever the orientation and the transform (moved, zoomed, turned, flipped), every quad that meets
// the screen lies in the range the layer draws, and the range stays near what the screen shows.
TEST_F(TMXLayerTest, EveryQuadMeetingTheScreenLiesInTheRangeDrawnInEveryOrientation)
{
    struct Case
    {
        const char* orientation;
        Vec2 position;
        float scaleX;
        float scaleY;
        float rotation;
        // Every third cell empty, so that a quad's place is not its cell's.
        bool sparse = false;
    };
    const Case cases[] = {
        {"orthogonal", Vec2(-300, -500), 1.0f, 1.0f, 0.0f},
        {"orthogonal", Vec2(-300, -500), 1.0f, 1.0f, 0.0f, true},
        {"orthogonal", Vec2(300, -200), 1.5f, 0.75f, 30.0f},
        {"orthogonal", Vec2(900, 100), -1.0f, 1.0f, 0.0f},
        {"orthogonal", Vec2(100, 900), 1.0f, 1.0f, 90.0f},
        {"isometric", Vec2(-1500, -300), 1.0f, 1.0f, 0.0f},
        {"isometric", Vec2(-900, -100), 2.0f, 2.0f, -20.0f},
        {"hexagonal", Vec2(-200, -700), 1.0f, 1.0f, 0.0f},
        {"hexagonal", Vec2(100, -300), 1.25f, 1.0f, 45.0f},
    };
    constexpr int kWide = 150;
    constexpr int kHigh = 230;
    // The screen's 640 × 960 points are its window in the map's world.
    director->setProjection(Director::Projection::_2D);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(testing::Message() << item.orientation << " at " << item.position.x << ", " << item.position.y
                                        << " turned " << item.rotation);
        std::vector<uint32_t> gids = allTiles(kWide * kHigh);
        for (size_t cell = 0; item.sparse && cell < gids.size(); cell += 3)
            gids[cell] = 0;
        TMXTiledMap* map = makeMap(gids, kWide, kHigh, {}, item.orientation, 16, 8);
        ASSERT_NE(nullptr, map);
        map->setPosition(item.position);
        map->setScaleX(item.scaleX);
        map->setScaleY(item.scaleY);
        map->setRotation(item.rotation);
        TMXLayer* layer = map->getLayer("ground");
        const Mat4 toWorld = layer->getNodeToWorldTransform();
        std::vector<QuadRun> runs;
        layer->quadsInView(toWorld, &runs);
        ASSERT_FALSE(runs.empty());
        const ssize_t first = runs.front().first;
        const ssize_t end = runs.back().end();
        ssize_t drawnCount = 0;
        const auto inRuns = [&runs](ssize_t quad)
        {
            return std::any_of(runs.begin(), runs.end(),
                               [quad](const QuadRun& run) { return quad >= run.first && quad < run.end(); });
        };
        for (const QuadRun& run : runs)
            drawnCount += run.count;
        const V3F_C4B_T2F_Quad* quads = layer->getTextureAtlas()->getQuads();
        const ssize_t total = layer->getTextureAtlas()->getTotalQuads();
        ssize_t meeting = 0;
        ssize_t missed = 0;
        ssize_t firstMissed = -1;
        ssize_t lowestMeeting = total;
        ssize_t highestMeeting = -1;
        for (ssize_t i = 0; i < total; ++i)
        {
            float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
            for (const V3F_C4B_T2F* corner : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br})
            {
                Vec3 world = corner->vertices;
                toWorld.transformPoint(&world);
                left = std::min(left, world.x);
                right = std::max(right, world.x);
                bottom = std::min(bottom, world.y);
                top = std::max(top, world.y);
            }
            if (right <= 0 || left >= kWidth || top <= 0 || bottom >= kHeight)
                continue;
            ++meeting;
            lowestMeeting = std::min(lowestMeeting, i);
            highestMeeting = std::max(highestMeeting, i);
            if (!inRuns(i))
            {
                firstMissed = missed == 0 ? i : firstMissed;
                ++missed;
            }
        }
        EXPECT_EQ(0, missed) << "first missed: " << firstMissed << " of " << total << ", drawn from " << first
                             << " to " << end;
        EXPECT_GT(meeting, 0);
        EXPECT_LT(drawnCount, total);
        // Where rows are straight bands, the range keeps to the rows met, with the margin of the
        // largest tile (two 8-point rows) each way, and the rows that margin reaches at a row's end
        // once turned; an isometric row's box is its whole diagonal.
        if (std::string(item.orientation) != "isometric")
        {
            const ssize_t margin = item.rotation == 0.0f ? 3 : 10;
            EXPECT_GE(first, (lowestMeeting / kWide - margin) * kWide);
            EXPECT_LE(end, (highestMeeting / kWide + margin + 1) * kWide);
        }
        drainPool();
    }
}


// The cells a layer draws are exactly those of the tiles reaching into the 640 × 960 screen, worked
// out by hand from each orientation's cell positions (every cell is filled), in cell order, plus the
// cells of tile sprites wherever they were moved, before the others or past them.
TEST_F(TMXLayerTest, TheQuadsDrawnAreExactlyThoseOfTheTilesReachingIntoTheScreen)
{
    struct Cell
    {
        int x;
        int y;
    };
    struct Case
    {
        const char* orientation;
        int width, height, tileWidth, tileHeight;
        Vec2 position;
        std::vector<Cell> movedIntoView;
        std::vector<QuadRun> expected;
        std::string layerExtra;
    };
    // Orthogonal 100 × 150 of 8-point tiles at (-100.5, -203): column c spans [8c, 8c + 8], so the
    // screen's x in (100.5, 740.5) holds columns 12 to 92 (11 ends at 96 and 93 starts at 744); row r
    // spans [8 (149 - r), 8 (150 - r)], so y in (203, 1163) holds rows 4 (up to 1160) to 124 (from 200),
    // not 3 (from 1168) nor 125 (up to 200).
    std::vector<QuadRun> orthogonal;
    orthogonal.push_back({103, 1});
    for (int row = 4; row <= 124; ++row)
        orthogonal.push_back({row * 100 + 12, 81});
    orthogonal.push_back({140 * 100 + 50, 1});
    // From (-95.99, -199.99) column 11 reaches 0.01 point into the screen's left edge and row 125 into
    // its bottom, from (-96.01, -200.01) column 92 into its right edge and row 4 into its top: too
    // little to hold a pixel's centre, so either way the screen shows columns 12 to 91, rows 5 to 124.
    std::vector<QuadRun> grazed;
    for (int row = 5; row <= 124; ++row)
        grazed.push_back({row * 100 + 12, 80});
    const Case cases[] = {
        {"orthogonal", 100, 150, 8, 8, Vec2(-100.5f, -203), {{3, 1}, {50, 140}}, orthogonal, {}},
        {"orthogonal", 100, 150, 8, 8, Vec2(-95.99f, -199.99f), {}, grazed, {}},
        {"orthogonal", 100, 150, 8, 8, Vec2(-96.01f, -200.01f), {}, grazed, {}},
        // Isometric 4 × 4 of 64 × 32 tiles: cell (x, y) at (32 (3 + x - y), 16 (6 - x - y)). From
        // (-100, -50) the screen shows x > 100, so x - y >= -1 ((0, 2) ends at 96), and y > 50, so
        // x + y <= 4 ((3, 2) ends at 48): rows 0 and 1 whole, (1, 2) and (2, 2), nothing of row 3. Cell 8
        // moved in joins the runs on both sides of it; cell 12 lies past them.
        {"isometric", 4, 4, 64, 32, Vec2(-100, -50), {{0, 2}, {0, 3}}, {{0, 11}, {12, 1}}, {}},
        // Hexagonal 6 × 4 of 32 × 32 tiles: cell (x, y) at (24 x, 32 (3 - y)), 16 lower in odd columns.
        // From (-60, -81) the screen shows x > 60, so x >= 2 ((1, y) ends at 56), and y > 81: even
        // columns of rows 0 and 1 (row 1 ends at 96), odd ones of row 0 alone (row 1 ends at 80).
        {"hexagonal", 6, 4, 32, 32, Vec2(-60, -81), {}, {{2, 4}, {8, 1}, {10, 1}}, {}},
        // Vertex z takes tiles off the plane the view bounds: the whole atlas is drawn.
        {"orthogonal", 100, 150, 8, 8, Vec2(-100.5f, -203), {}, {{0, 15000}},
         "><properties><property name=\"cc_vertexz\" value=\"4\"/></properties"},
    };
    director->setProjection(Director::Projection::_2D);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.orientation);
        const std::string text =
            mapXml(tilesetXml(1, "tiles.png", item.tileWidth, item.tileHeight) +
                       layerXml("ground", item.width, item.height, allTiles(item.width * item.height),
                                LayerEncoding::Zlib, item.layerExtra),
                   item.width, item.height, item.tileWidth, item.tileHeight, item.orientation);
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
        ASSERT_NE(nullptr, map);
        map->setPosition(item.position);
        TMXLayer* layer = map->getLayer("ground");
        for (const Cell& cell : item.movedIntoView)
        {
            Sprite* tile = layer->getTileAt(Vec2(static_cast<float>(cell.x), static_cast<float>(cell.y)));
            ASSERT_NE(nullptr, tile);
            // Into the middle of the screen.
            tile->setPosition(Vec2(320, 480) - item.position);
        }
        EXPECT_EQ(item.expected, cellRunsDrawn(layer, layer->getNodeToWorldTransform()));
        drainPool();
    }
}

// Under a view that stays still, the cells drawn follow the tiles removed and set again, a page of
// cells emptied and given one tile back, and tile sprites fetched off the screen and removed. The
// view is the orthogonal one above: rows 4 to 124, columns 12 to 92 of a 100 × 150 layer.
TEST_F(TMXLayerTest, TilesChangedUnderAStillViewChangeTheCellsDrawn)
{
    const std::string text =
        mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 100, 150, allTiles(100 * 150)), 100, 150);
    TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
    ASSERT_NE(nullptr, map);
    map->setPosition(Vec2(-100.5f, -203));
    director->setProjection(Director::Projection::_2D);
    TMXLayer* layer = map->getLayer("ground");
    // The sprites' cells first, then rows 4 to 124 from column 12 to 92 but the emptied cells.
    const auto expected = [](const std::set<int>& emptied, const std::vector<int>& sprites)
    {
        std::vector<int> cells(sprites);
        for (int row = 4; row <= 124; ++row)
            for (int column = 12; column <= 92; ++column)
                if (emptied.count(row * 100 + column) == 0)
                    cells.push_back(row * 100 + column);
        std::vector<QuadRun> runs;
        for (const int cell : cells)
        {
            if (!runs.empty() && runs.back().end() == cell)
                ++runs.back().count;
            else
                runs.push_back({cell, 1});
        }
        return runs;
    };
    const auto drawn = [layer] { return cellRunsDrawn(layer, layer->getNodeToWorldTransform()); };
    EXPECT_EQ(expected({}, {}), drawn());
    // Cell (12, 4), the first in view, loses its tile and gets one again.
    layer->removeTileAt(Vec2(12, 4));
    EXPECT_EQ(expected({412}, {}), drawn());
    layer->setTileGID(2, Vec2(12, 4));
    EXPECT_EQ(expected({}, {}), drawn());
    // Cell 0, off the screen, changes nothing in view.
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(expected({}, {}), drawn());
    // Row 4's columns 10 to 49 emptied, then column 30 filled again: whole pages of cells left
    // without a tile, then one of them with one.
    std::set<int> emptied;
    for (int column = 10; column < 50; ++column)
    {
        layer->removeTileAt(Vec2(static_cast<float>(column), 4));
        emptied.insert(400 + column);
    }
    EXPECT_EQ(expected(emptied, {}), drawn());
    layer->setTileGID(3, Vec2(30, 4));
    emptied.erase(430);
    EXPECT_EQ(expected(emptied, {}), drawn());
    // A tile sprite of row 1, off the screen, is drawn wherever it goes, before the rows in view.
    Sprite* fetched = layer->getTileAt(Vec2(5, 1));
    ASSERT_NE(nullptr, fetched);
    EXPECT_EQ(expected(emptied, {105}), drawn());
    layer->removeTileAt(Vec2(5, 1));
    EXPECT_EQ(expected(emptied, {}), drawn());
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(5, 1)));
}

// An isometric and a staggered (hexagonal) map scrolled and zoomed: each pixel at the screen's edges
// and middle shows the last tile, in cell order, whose box holds its centre (tiles overlap, and later
// cells are drawn over earlier ones, back to front), or the clear colour, from the cell positions alone.
TEST_F(TMXLayerTest, IsometricAndStaggeredMapsShowTheRightTilesAtEveryEdge)
{
    struct Case
    {
        const char* orientation;
        int width, height, tileWidth, tileHeight;
        Vec2 position;
        float scale;
    };
    // The tileset's tiles are 8 × 8; isometric cells are 16 × 8, hexagonal columns 6 apart.
    const Case cases[] = {
        {"isometric", 60, 60, 16, 8, Vec2(-1108, -240), 3.0f},
        {"isometric", 60, 60, 16, 8, Vec2(-300, -100), 2.0f},
        {"hexagonal", 80, 100, 8, 8, Vec2(-150, -300), 2.0f},
        {"hexagonal", 80, 100, 8, 8, Vec2(-20, 10), 3.0f},
    };
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRgbaRed, kRgbaGreen}, {kRgbaBlue, kRgbaWhite}, {kRgbaYellow, kRgbaCyan}, {kRgbaMagenta, kRgbaGrey}};
    Node* holder = Node::create();
    show(holder);
    for (const Case& item : cases)
    {
        SCOPED_TRACE(testing::Message() << item.orientation << " at " << item.position.x << ", " << item.position.y);
        const int cells = item.width * item.height;
        const std::string text = mapXml(tilesetXml(1, "tiles.png") +
                                            layerXml("ground", item.width, item.height, allTiles(cells)),
                                        item.width, item.height, item.tileWidth, item.tileHeight, item.orientation);
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
        ASSERT_NE(nullptr, map);
        map->setPosition(item.position);
        map->setScale(item.scale);
        holder->removeAllChildren();
        holder->addChild(map);
        map->setVisible(false);
        pass();
        const Rgba clear = HeadlessGL::readPixel(0, 0);
        map->setVisible(true);
        pass();
        const bool isometric = std::string(item.orientation) == "isometric";
        const auto cornerOf = [&](int x, int y)
        {
            const float w = static_cast<float>(item.tileWidth);
            const float h = static_cast<float>(item.tileHeight);
            if (isometric)
                return Vec2(w / 2 * static_cast<float>(item.width + x - y - 1),
                            h / 2 * static_cast<float>(item.height * 2 - x - y - 2));
            return Vec2(static_cast<float>(x) * w * 3 / 4,
                        static_cast<float>(item.height - y - 1) * h - (x % 2 == 1 ? h / 2 : 0.0f));
        };
        const auto expectedAt = [&](int px, int py)
        {
            const double localX = (px + 0.5 - item.position.x) / item.scale;
            const double localY = (py + 0.5 - item.position.y) / item.scale;
            for (int cell = cells - 1; cell >= 0; --cell)
            {
                const Vec2 corner = cornerOf(cell % item.width, cell / item.width);
                const double intoX = localX - corner.x;
                const double intoY = localY - corner.y;
                if (intoX >= 0 && intoX < 8 && intoY >= 0 && intoY < 8)
                    return intoX < 4 ? tiles[static_cast<size_t>(cell % 4)].first
                                     : tiles[static_cast<size_t>(cell % 4)].second;
            }
            return clear;
        };
        int showingTiles = 0;
        for (const int px : {0, 1, 6, 319, 633, 638, 639})
        {
            for (const int py : {0, 1, 6, 477, 953, 958, 959})
            {
                const Rgba expected = expectedAt(px, py);
                showingTiles += expected != clear ? 1 : 0;
                EXPECT_EQ(expected, HeadlessGL::readPixel(px, py)) << px << ", " << py;
            }
        }
        // Tiles show at a good part of the points read, not the clear colour alone.
        EXPECT_GE(showingTiles, 15);
        const ssize_t drawn = director->getRenderer()->getDrawnVertices() / 6;
        EXPECT_GT(drawn, 0);
        EXPECT_LT(drawn, cells / 2);
        drainPool();
    }
}

// A tileset image whose name gives no image leaves the layer without a texture, and is named in one
// line, with the map that asked for it, however often the map is loaded.
TEST_F(TMXLayerTest, ATilesetImageNameThatGivesNoImageIsNamedOnce)
{
    struct Case
    {
        const char* source;
        // The name logged, under the map's folder, and why. "" and "." name the same folder: each
        // map has a folder of its own.
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"", "", "is refused: the name is empty"},
        {".", ".", "is refused: it is a folder"},
        {"sub", "sub", "is refused: it is a folder"},
        {"gone.png", "gone.png", "is missing"},
    };
    // A name the map's reader refused was named by it: the layer adds no line of its own.
    const std::string outside = writeText(
        "outside.tmx",
        mapXml(tilesetXml(1, "/elsewhere/tiles.png") + layerXml("ground", 2, 2, {1, 2, 3, 4}), 2, 2));
    ::testing::internal::CaptureStdout();
    TMXTiledMap* refusedMap = TMXTiledMap::create(outside);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, refusedMap);
    EXPECT_EQ(nullptr, refusedMap->getLayer("ground")->getTexture());
    EXPECT_NE(std::string::npos, logged.find("/elsewhere/tiles.png")) << logged;
    EXPECT_EQ(std::string::npos, logged.find("TMXLayer, ")) << logged;
    int mapNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::string mapFolder = "maps-" + std::to_string(mapNumber++);
        std::filesystem::create_directories(folder / mapFolder / "sub");
        const std::string path =
            writeText(mapFolder + "/imaged.tmx",
                      mapXml(tilesetXml(1, c.source) + layerXml("ground", 2, 2, {1, 2, 3, 4}), 2, 2));
        const std::string named = folder.string() + "/" + mapFolder + "/" + c.name;
        ::testing::internal::CaptureStdout();
        for (int load = 0; load < 3; ++load)
        {
            TMXTiledMap* map = TMXTiledMap::create(path);
            ASSERT_NE(nullptr, map);
            TMXLayer* layer = map->getLayer("ground");
            ASSERT_NE(nullptr, layer);
            EXPECT_EQ(nullptr, layer->getTexture());
            EXPECT_EQ(0, tilesDrawn(layer));
        }
        EXPECT_EQ("tesmo: TMXLayer, a tileset image of \"" + path + "\": the file \"" + named + "\" " +
                      c.why + "\n",
                  ::testing::internal::GetCapturedStdout());
        drainPool();
    }
}

// The accessors that change a layer's geometry after its tiles were laid out leave the quads where
// they are: the tiles drawn are still those whose quads reach into the screen. Each frame is compared,
// pixel for pixel, with the frame of a twin layer whose vertex z leaves nothing culled, after the
// accessor alone, after the tiles were laid out again under it, and after tiles were set and removed
// under it (tiles placed by the new geometry, where the old one put cells off the screen).
TEST_F(TMXLayerTest, AfterAGeometryAccessorTheFrameIsTheFrameWithNothingCulled)
{
    struct Shape
    {
        const char* orientation;
        int width, height, tileWidth, tileHeight;
        int otherOrientation;
    };
    // Each larger than the 640 × 960 screen, so that a view bounded by the wrong geometry drops tiles;
    // the tileset's 8-point tiles leave gaps between cells.
    const Shape shapes[] = {
        {"orthogonal", 45, 65, 16, 16, TMXOrientationIso},
        {"isometric", 40, 40, 32, 16, TMXOrientationHex},
        {"hexagonal", 60, 65, 16, 16, TMXOrientationOrtho},
    };
    enum class Then
    {
        Nothing,
        LaidOutAgain,
        EmptyCellsSet,
        FilledCellsChanged,
    };
    struct Accessor
    {
        const char* name;
        std::function<void(TMXLayer*, const Shape&)> apply;
    };
    // The tileset's tiles are 8 points: smaller ones would have the tiles at the screen's left and
    // bottom edges culled if the view took the new size before a layout; larger ones, if it kept the
    // old size after one.
    const auto tilesetOf = [](float side)
    {
        std::unique_ptr<TMXTilesetInfo, void (*)(TMXTilesetInfo*)> tileset(
            new TMXTilesetInfo(), [](TMXTilesetInfo* held) { held->release(); });
        tileset->_firstGid = 1;
        tileset->_tileSize = Size(side, side);
        tileset->_sourceImage = "tiles.png";
        return tileset;
    };
    const auto small = tilesetOf(2.0f);
    const auto large = tilesetOf(24.0f);
    TMXTilesetInfo* smallTiles = small.get();
    TMXTilesetInfo* largeTiles = large.get();
    // The factor is the Director's: it goes back for the tests after this one, however this one ends.
    const std::unique_ptr<Director, void (*)(Director*)> scaleReset(director, [](Director* held)
                                                                    { held->setContentScaleFactor(1.0f); });
    const Accessor accessors[] = {
        {"setLayerSize",
         [](TMXLayer* layer, const Shape& shape) {
             layer->setLayerSize(
                 Size(static_cast<float>(shape.width + 30), static_cast<float>(shape.height + 40)));
         }},
        {"setMapTileSize",
         [](TMXLayer* layer, const Shape& shape)
         {
             layer->setMapTileSize(
                 Size(static_cast<float>(shape.tileWidth * 2), static_cast<float>(shape.tileHeight * 2)));
         }},
        {"setLayerOrientation",
         [](TMXLayer* layer, const Shape& shape) { layer->setLayerOrientation(shape.otherOrientation); }},
        {"setTileSet of smaller tiles",
         [smallTiles](TMXLayer* layer, const Shape&) { layer->setTileSet(smallTiles); }},
        {"setTileSet of larger tiles",
         [largeTiles](TMXLayer* layer, const Shape&) { layer->setTileSet(largeTiles); }},
        {"setContentScaleFactor", [this](TMXLayer*, const Shape&) { director->setContentScaleFactor(2.0f); }},
    };
    // The screen's left and bottom edges cut through the orthogonal tiles of column 6 and row 52.
    const Vec2 mapPosition(-101.5f, -197.5f);
    // Whether a tile's corner lies on the screen with room for some of the tile.
    const auto onScreen = [&mapPosition](const Vec2& corner)
    {
        const Vec2 world = corner + mapPosition;
        return world.x > 8 && world.x < kWidth - 8 && world.y > 8 && world.y < kHeight - 8;
    };
    Node* holder = Node::create();
    show(holder);
    const Rgba clear = HeadlessGL::readPixel(0, 0);
    for (const Shape& shape : shapes)
    {
        for (const Accessor& accessor : accessors)
        {
            for (const Then then :
                 {Then::Nothing, Then::LaidOutAgain, Then::EmptyCellsSet, Then::FilledCellsChanged})
            {
                SCOPED_TRACE(testing::Message() << shape.orientation << ", " << accessor.name << ", then "
                                                << static_cast<int>(then));
                director->setContentScaleFactor(1.0f);
                // Every seventh cell empty, for tiles to be set into.
                std::vector<uint32_t> gids = allTiles(shape.width * shape.height);
                for (size_t cell = 3; cell < gids.size(); cell += 7)
                    gids[cell] = 0;
                TMXTiledMap* map = makeMap(gids, shape.width, shape.height, {}, shape.orientation,
                                           shape.tileWidth, shape.tileHeight);
                TMXTiledMap* twin =
                    makeMap(gids, shape.width, shape.height,
                            "><properties><property name=\"cc_vertexz\" value=\"1\"/></properties",
                            shape.orientation, shape.tileWidth, shape.tileHeight);
                ASSERT_NE(nullptr, map);
                ASSERT_NE(nullptr, twin);
                TMXLayer* layer = map->getLayer("ground");
                TMXLayer* twinLayer = twin->getLayer("ground");
                std::vector<Vec2> cornersBefore;
                for (int y = 0; y < shape.height; ++y)
                    for (int x = 0; x < shape.width; ++x)
                        cornersBefore.push_back(
                            layer->getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
                for (TMXLayer* each : {layer, twinLayer})
                {
                    accessor.apply(each, shape);
                    if (then == Then::LaidOutAgain)
                        each->setupTiles();
                }
                if (then == Then::EmptyCellsSet || then == Then::FilledCellsChanged)
                {
                    // Cells the new geometry puts on the screen, the old one off it where it moves them.
                    const bool filled = then == Then::FilledCellsChanged;
                    std::vector<Vec2> chosen;
                    for (int pass = 0; pass < 2 && chosen.size() < 8; ++pass)
                    {
                        for (size_t cell = 0; cell < gids.size() && chosen.size() < 8; ++cell)
                        {
                            const Vec2 at(static_cast<float>(cell % static_cast<size_t>(shape.width)),
                                          static_cast<float>(cell / static_cast<size_t>(shape.width)));
                            const bool movedIn = !onScreen(cornersBefore[cell]);
                            // Those moved in first, then any others on the screen.
                            if ((gids[cell] != 0) == filled && onScreen(layer->getPositionAt(at)) &&
                                movedIn == (pass == 0))
                                chosen.push_back(at);
                        }
                    }
                    ASSERT_EQ(8u, chosen.size());
                    for (TMXLayer* each : {layer, twinLayer})
                    {
                        for (size_t i = 0; i < chosen.size(); ++i)
                        {
                            if (filled && i % 4 == 0)
                                each->removeTileAt(chosen[i]);
                            else
                                each->setTileGID(filled ? 4 : 2, chosen[i]);
                        }
                    }
                }
                holder->removeAllChildren();
                holder->addChild(map);
                holder->addChild(twin);
                map->setPosition(mapPosition);
                twin->setPosition(mapPosition);
                twin->setVisible(false);
                pass();
                const std::vector<uint8_t> culled = HeadlessGL::readPixels(0, 0, 640, 960);
                map->setVisible(false);
                twin->setVisible(true);
                pass();
                const std::vector<uint8_t> whole = HeadlessGL::readPixels(0, 0, 640, 960);
                ASSERT_EQ(whole.size(), culled.size());
                if (culled != whole)
                {
                    const auto first = std::mismatch(culled.begin(), culled.end(), whole.begin()).first;
                    const auto pixel = static_cast<size_t>(first - culled.begin()) / 4;
                    ADD_FAILURE() << "the frames differ first at " << pixel % 640 << ", " << pixel / 640;
                }
                // Nothing laid out again, the tiles lie where they were laid out, however late their quads
                // are written: the frame is that of a map no accessor touched (the content scale
                // factor's moves every other node too).
                if (then == Then::Nothing && std::string(accessor.name) != "setContentScaleFactor")
                {
                    TMXTiledMap* untouched = makeMap(gids, shape.width, shape.height, {}, shape.orientation,
                                                     shape.tileWidth, shape.tileHeight);
                    ASSERT_NE(nullptr, untouched);
                    holder->removeAllChildren();
                    holder->addChild(untouched);
                    untouched->setPosition(mapPosition);
                    pass();
                    EXPECT_TRUE(culled == HeadlessGL::readPixels(0, 0, 640, 960));
                }
                // Every 7th pixel of every 3rd row (strides that no tile spacing matches), unlike the
                // clear colour where tiles show.
                size_t showingTiles = 0;
                for (size_t row = 0; row < 960; row += 3)
                    for (size_t column = 0; column < 640; column += 7)
                        showingTiles +=
                            std::memcmp(whole.data() + (row * 640 + column) * 4, clear.data(), 4) != 0 ? 1
                                                                                                       : 0;
                // The frame holds tiles, not the clear colour alone.
                EXPECT_GT(showingTiles, 100u);
                if (then == Then::EmptyCellsSet || then == Then::FilledCellsChanged)
                {
                    // Laid out again, the layer culls once more.
                    layer->setupTiles();
                    std::vector<QuadRun> runs;
                    layer->quadsInView(layer->getNodeToWorldTransform(), &runs);
                    ssize_t drawn = 0;
                    for (const QuadRun& run : runs)
                        drawn += run.count;
                    EXPECT_LT(drawn, tilesDrawn(layer));
                }
                holder->removeAllChildren();
                drainPool();
            }
        }
    }
}

} // namespace
} // namespace tesmo::test
