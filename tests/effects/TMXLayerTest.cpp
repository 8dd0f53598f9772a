#include "effects/TMXLayer.h"

#include "TileMapFixtures.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTiledMap.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kCyan{0, 255, 255, 255};
const Rgba kMagenta{255, 0, 255, 255};
const Rgba kGrey{128, 128, 128, 255};

class TMXLayerTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        TileMapResources::SetUp();
        // Tiles 1 to 4: red|green, blue|white, yellow|cyan, magenta|grey (left half|right half).
        writeHalvesTileset("tiles.png", 2, 2, 8, {kRed, kBlue, kYellow, kMagenta},
                           {kGreen, kWhite, kCyan, kGrey});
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

    static ssize_t quadsOf(TMXLayer* layer) { return layer->getTextureAtlas()->getTotalQuads(); }

    // Where each quad lies, in atlas order.
    static std::vector<Vec2> quadCorners(TMXLayer* layer)
    {
        std::vector<Vec2> corners;
        const V3F_C4B_T2F_Quad* quads = layer->getTextureAtlas()->getQuads();
        for (ssize_t i = 0; i < quadsOf(layer); ++i)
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

TEST_F(TMXLayerTest, SettingAndRemovingTilesKeepsTheAtlasInCellOrder)
{
    std::vector<uint32_t> gids = allTiles(16);
    gids[5] = 0;
    TMXLayer* layer = makeMap(gids)->getLayer("ground");
    ASSERT_EQ(15, quadsOf(layer));
    Sprite* later = layer->getTileAt(Vec2(2, 2));
    const ssize_t laterIndex = later->getAtlasIndex();

    // The same GID and flags change nothing.
    layer->setTileGID(layer->getTileGIDAt(Vec2(0, 0)), Vec2(0, 0));
    EXPECT_EQ(15, quadsOf(layer));
    // An empty cell gets a quad between its neighbours; the child behind it moves up with its quad.
    layer->setTileGID(2, Vec2(1, 1));
    EXPECT_EQ(16, quadsOf(layer));
    EXPECT_EQ(laterIndex + 1, later->getAtlasIndex());
    std::vector<Vec2> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expected.push_back(layer->getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
    EXPECT_EQ(expected, quadCorners(layer));
    // GID 0 removes the tile.
    layer->setTileGID(0, Vec2(1, 1));
    EXPECT_EQ(15, quadsOf(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(1, 1)));
    EXPECT_EQ(laterIndex, later->getAtlasIndex());
    // A tile sprite removed takes its quad and its cell.
    layer->removeTileAt(Vec2(2, 2));
    EXPECT_EQ(14, quadsOf(layer));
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
        EXPECT_EQ(16, quadsOf(layer));
    }
}

TEST_F(TMXLayerTest, SetupTilesRebuildsFromNothing)
{
    TMXLayer* layer = makeMap(allTiles(16))->getLayer("ground");
    layer->getTileAt(Vec2(1, 0));
    layer->setupTiles();
    layer->setupTiles();
    EXPECT_EQ(16, quadsOf(layer));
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
    EXPECT_EQ(16, quadsOf(layer));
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
    EXPECT_EQ(14, quadsOf(layer));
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
    EXPECT_EQ(16, quadsOf(first));
    EXPECT_EQ(0, quadsOf(second));
    EXPECT_EQ(nullptr, second->getTileAt(Vec2(0, 0)));

    first->getTileAt(Vec2(0, 0));
    auto* tiles = static_cast<uint32_t*>(std::calloc(16, sizeof(uint32_t)));
    tiles[5] = 2;
    tiles[15] = 4 | kTMXTileVerticalFlag;
    first->setTiles(tiles);
    EXPECT_EQ(2, quadsOf(first));
    EXPECT_EQ(0, first->getChildrenCount());
    EXPECT_EQ(4u, first->getTileGIDAt(Vec2(3, 3)));
    EXPECT_NE(nullptr, first->getTileAt(Vec2(1, 1)));
    EXPECT_EQ(0, quadsOf(second));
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
    EXPECT_EQ(0, quadsOf(layer));
    EXPECT_EQ(0u, layer->getTileGIDAt(Vec2(0, 0)));
    EXPECT_EQ(nullptr, layer->getTileAt(Vec2(0, 0)));
    layer->setTileGID(2, Vec2(1, 1));
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(0, quadsOf(layer));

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
        {kRed, kGreen}, {kBlue, kWhite}, {kYellow, kCyan}, {kMagenta, kGrey}};
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            std::pair<Rgba, Rgba> expected = tiles[static_cast<size_t>((x + y * 4) % 4)];
            if (x == 1 && y == 0)
                expected = {kGreen, kRed};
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
    EXPECT_EQ(std::make_pair(kBlue, kWhite), halvesAt(1, 1));
}

// A 200 × 200 ground layer holds 40,000 tiles, more than one draw's 16,384: the rows in view at
// the bottom of the screen (rows 80 to 199, from cell 16,000 on) show their tiles, not black.
TEST_F(TMXLayerTest, EveryCellOfALayerPastWhatOneDrawReachesIsDrawn)
{
    constexpr int kSide = 200;
    TMXTiledMap* map = makeMap(allTiles(kSide * kSide), kSide, kSide);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(kSide * kSide, map->getLayer("ground")->getTextureAtlas()->getTotalQuads());
    show(map);
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRed, kGreen}, {kBlue, kWhite}, {kYellow, kCyan}, {kMagenta, kGrey}};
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
// show the tile the map's formula puts there, and only the rows in view (with a row of margin each
// way) are drawn. Cell (x, y) holds tile (x + 161 y) % 4 + 1, so rows differ from their neighbours.
TEST_F(TMXLayerTest, AScrolledLargeMapShowsTheRightTilesAtEveryEdgeAndDrawsOnlyTheRowsInView)
{
    constexpr int kWide = 161;
    constexpr int kHigh = 300;
    TMXTiledMap* map = makeMap(allTiles(kWide * kHigh), kWide, kHigh);
    ASSERT_NE(nullptr, map);
    show(map);
    const std::vector<std::pair<Rgba, Rgba>> tiles = {
        {kRed, kGreen}, {kBlue, kWhite}, {kYellow, kCyan}, {kMagenta, kGrey}};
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
        int rowsInView;
    };
    // The map is 1288 × 2400 points at scale 1, the screen 640 × 960.
    const View views[] = {
        {Vec2(0, 0), 1.0f, 120},
        {Vec2(-648, -1440), 1.0f, 120},
        {Vec2(-301, -1037), 1.0f, 121},
        {Vec2(-700, -2901), 2.0f, 61},
        {Vec2(-3, -3), 0.5f, 240},
    };
    const int total = kWide * kHigh;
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
        const ssize_t drawn = director->getRenderer()->getDrawnVertices() / 6;
        EXPECT_GE(drawn, view.rowsInView * kWide);
        EXPECT_LE(drawn, (view.rowsInView + 3) * kWide);
        EXPECT_LT(drawn, total);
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
        const auto [first, count] = layer->quadsInView(toWorld);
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
            if (i < first || i >= first + count)
            {
                firstMissed = missed == 0 ? i : firstMissed;
                ++missed;
            }
        }
        EXPECT_EQ(0, missed) << "first missed: " << firstMissed << " of " << total << ", drawn " << first << " + "
                             << count;
        EXPECT_GT(meeting, 0);
        EXPECT_LT(count, total);
        // Where rows are straight bands, the range keeps to the rows met, with the margin of the
        // largest tile (two 8-point rows) each way, and the rows that margin reaches at a row's end
        // once turned; an isometric row's box is its whole diagonal.
        if (std::string(item.orientation) != "isometric")
        {
            const ssize_t margin = item.rotation == 0.0f ? 3 : 10;
            EXPECT_GE(first, (lowestMeeting / kWide - margin) * kWide);
            EXPECT_LE(first + count, (highestMeeting / kWide + margin + 1) * kWide);
        }
        drainPool();
    }
}

} // namespace
} // namespace tesmo::test
