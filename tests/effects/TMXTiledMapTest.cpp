#include "effects/TMXTiledMap.h"

#include "TileMapFixtures.h"
#include "effects/TMXLayer.h"
#include "effects/TMXMapInfo.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/HeadlessGL.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

class TMXTiledMapTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        TileMapResources::SetUp();
        writePng("tiles.png", 16, 16);
    }

    TMXTiledMap* build(const std::string& body, int width = 10, int height = 8, int tile = 32)
    {
        return TMXTiledMap::createWithXML(mapXml(body, width, height, tile, tile), folder.string());
    }
};

TEST_F(TMXTiledMapTest, VisibleLayersBecomeChildrenInFileOrder)
{
    TMXTiledMap* map = build(tilesetXml(1, "tiles.png") + layerXml("A", 10, 8, std::vector<uint32_t>(80, 1)) +
                             layerXml("B", 10, 8, {}, LayerEncoding::Zlib, " visible=\"0\"") +
                             layerXml("C", 12, 6, std::vector<uint32_t>(72, 2)));
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(2, map->getChildrenCount());
    TMXLayer* a = map->getLayer("A");
    TMXLayer* c = map->getLayer("C");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0, a->getLocalZOrder());
    EXPECT_EQ(0, a->getTag());
    EXPECT_EQ(1, c->getLocalZOrder());
    EXPECT_EQ(1, c->getTag());
    EXPECT_EQ(nullptr, map->getLayer("B"));
    EXPECT_EQ(Size(384, 256), map->getContentSize());
    map->setTag(1);
    EXPECT_EQ("<TMXTiledMap | Tag = 1, Layers = 2", map->getDescription());
}

TEST_F(TMXTiledMapTest, ALayerUsesTheHighestTilesetItsCellsReach)
{
    const std::string tilesets = tilesetXml(1, "tiles.png") + tilesetXml(101, "tiles.png");
    std::vector<uint32_t> low(80, 0);
    low[7] = 50;
    std::vector<uint32_t> high = low;
    high[70] = 120 | kTMXTileHorizontalFlag;
    TMXTiledMap* map = build(tilesets + layerXml("low", 10, 8, low) + layerXml("high", 10, 8, high) +
                             layerXml("empty", 10, 8, std::vector<uint32_t>(80, 0)));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1u, map->getLayer("low")->getTileSet()->_firstGid);
    EXPECT_EQ(101u, map->getLayer("high")->getTileSet()->_firstGid);
    // Cells of an earlier tileset are skipped by a layer drawing from a later one.
    EXPECT_EQ(1, tilesDrawn(map->getLayer("high")));
    EXPECT_EQ(nullptr, map->getLayer("empty")->getTileSet());
    EXPECT_EQ(0, tilesDrawn(map->getLayer("empty")));
}

TEST_F(TMXTiledMapTest, ALayerAtlasHoldsTheTilesShownAndAMapDrawsAtMostItsLayerBound)
{
    std::vector<uint32_t> sparse(64 * 64, 0);
    sparse[3] = sparse[100] = sparse[4000] = 1;
    std::string body = tilesetXml(1, "tiles.png") + layerXml("sparse", 64, 64, sparse);
    for (size_t i = 0; i < TMXMapInfo::kMaxLayers; ++i)
        body += layerXml("empty", 1, 1, {0});
    TMXTiledMap* map = build(body, 64, 64, 8);
    ASSERT_NE(nullptr, map);
    TMXLayer* layer = map->getLayer("sparse");
    ASSERT_NE(nullptr, layer);
    // Nothing shown yet, the atlas holds next to nothing; shown, it holds room for the pages of the
    // three tiles (twice as much at most, as it grows by doubling), not for the layer's 4,096 cells.
    EXPECT_EQ(1, layer->getTextureAtlas()->getCapacity());
    EXPECT_EQ(3, tilesDrawn(layer));
    EXPECT_LE(layer->getTextureAtlas()->getCapacity(), 2 * 3 * TMXTilePages::kCells);
    // More tiles still find room.
    layer->setTileGID(1, Vec2(0, 0));
    EXPECT_EQ(4, tilesDrawn(layer));
    EXPECT_EQ(static_cast<ssize_t>(TMXMapInfo::kMaxLayers), map->getChildrenCount());
}

TEST_F(TMXTiledMapTest, GroupsAndPropertiesAreFoundByName)
{
    TMXTiledMap* map =
        build("<properties><property name=\"music\" value=\"calm\"/></properties>"
              "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">"
              "<tile id=\"0\"/><tile id=\"1\"><properties><property name=\"solid\" value=\"1\"/>"
              "</properties></tile></tileset>"
              "<objectgroup name=\"g\"><property name=\"which\" value=\"first\"/></objectgroup>"
              "<objectgroup name=\"g\"><property name=\"which\" value=\"second\"/></objectgroup>");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ("first", map->getObjectGroup("g")->getProperty("which").asString());
    EXPECT_EQ(nullptr, map->getObjectGroup("none"));
    EXPECT_EQ("calm", map->getProperty("music").asString());
    EXPECT_TRUE(map->getProperty("missing").isNull());
    EXPECT_TRUE(map->getPropertiesForGID(1).asValueMap().empty());
    EXPECT_EQ("1", map->getPropertiesForGID(2).asValueMap().at("solid").asString());
    EXPECT_TRUE(map->getPropertiesForGID(3).isNull());
}

TEST_F(TMXTiledMapTest, AMapThatCannotBeReadIsNull)
{
    EXPECT_EQ(nullptr, TMXTiledMap::create("missing.tmx"));
    EXPECT_EQ(nullptr, TMXTiledMap::createWithXML("", ""));
    writeText("m.tmx",
              mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 4, 4, std::vector<uint32_t>(16, 1))));
    TMXTiledMap* map = TMXTiledMap::create("m.tmx");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(16, tilesDrawn(map->getLayer("ground")));
}

TEST_F(TMXTiledMapTest, ALayerPastWhatOneDrawReachesHoldsAQuadForEveryCell)
{
    TMXTiledMap* over = build(tilesetXml(1, "tiles.png", 8, 8) +
                                  layerXml("ground", 129, 128, std::vector<uint32_t>(129 * 128, 3)),
                              129, 128, 8);
    ASSERT_NE(nullptr, over);
    TMXLayer* layer = over->getLayer("ground");
    EXPECT_EQ(129 * 128, tilesDrawn(layer));
    EXPECT_EQ(3u, layer->getTileGIDAt(Vec2(128, 127)));
    EXPECT_NE(nullptr, layer->getTileAt(Vec2(128, 127)));
    layer->setTileGID(2, Vec2(128, 126));
    EXPECT_EQ(2u, layer->getTileGIDAt(Vec2(128, 126)));
    layer->removeTileAt(Vec2(127, 127));
    EXPECT_EQ(129 * 128 - 1, tilesDrawn(layer));
}

// The left and right halves of the 8-pixel tile drawn 8 times larger with its bottom left corner at
// (left, bottom) in pixels, read a quarter of the way in from each side.
std::pair<Rgba, Rgba> halvesOfTileAt(int left, int bottom)
{
    return {HeadlessGL::readPixel(left + 16, bottom + 16), HeadlessGL::readPixel(left + 52, bottom + 16)};
}

// The editor's 120-degree turn on hexagonal tiles is a flag beside the flips: the tile number and
// the picture drawn are the tile's, the turn is kept in the cell (and not drawn).
TEST_F(TMXTiledMapTest, TilesTurnedBy120DegreesReadAndDrawTheirOwnTile)
{
    // Tiles 1 to 4: red|green, blue|white, yellow|cyan, magenta|grey (left half|right half).
    writeHalvesTileset("halves.png", 2, 2, 8, {kRgbaRed, kRgbaBlue, kRgbaYellow, kRgbaMagenta}, {kRgbaGreen, kRgbaWhite, kRgbaCyan, kRgbaGrey});
    const uint32_t turned = kTMXTileRotatedHexagonal120Flag;
    TMXTiledMap* map = TMXTiledMap::createWithXML(
        mapXml(tilesetXml(1, "halves.png") +
                   layerXml("ground", 2, 1, {turned | 2, turned | kTMXTileHorizontalFlag | 3}, LayerEncoding::Csv),
               2, 1, 8, 8, "hexagonal"),
        folder.string());
    ASSERT_NE(nullptr, map);
    TMXLayer* layer = map->getLayer("ground");
    ASSERT_NE(nullptr, layer);
    TMXTileFlags_ flags = static_cast<TMXTileFlags_>(0);
    EXPECT_EQ(2u, layer->getTileGIDAt(Vec2(0, 0), &flags));
    EXPECT_EQ(turned, static_cast<uint32_t>(flags));
    EXPECT_EQ(3u, layer->getTileGIDAt(Vec2(1, 0), &flags));
    EXPECT_EQ(turned | kTMXTileHorizontalFlag, static_cast<uint32_t>(flags));
    // Column 0 stands at x 0 from y 0; column 1, three quarters of a tile right and half a tile lower,
    // at (6, -4): drawn 8 times larger, at (48, -32), covering column 0's right edge below y 32.
    map->setScale(8.0f);
    show(map);
    EXPECT_EQ(std::make_pair(kRgbaBlue, kRgbaWhite),
              std::make_pair(HeadlessGL::readPixel(16, 48), HeadlessGL::readPixel(40, 48)));
    // Flipped horizontally: cyan on the left.
    EXPECT_EQ(std::make_pair(kRgbaCyan, kRgbaYellow),
              std::make_pair(HeadlessGL::readPixel(70, 16), HeadlessGL::readPixel(100, 16)));
    // A game sets the turn as it sets a flip, and reads it back.
    layer->setTileGID(4, Vec2(1, 0), static_cast<TMXTileFlags_>(turned));
    EXPECT_EQ(4u, layer->getTileGIDAt(Vec2(1, 0), &flags));
    EXPECT_EQ(turned, static_cast<uint32_t>(flags));
    EXPECT_EQ(turned | 4, layer->getTiles()[1]);
    pass();
    EXPECT_EQ(std::make_pair(kRgbaMagenta, kRgbaGrey),
              std::make_pair(HeadlessGL::readPixel(70, 16), HeadlessGL::readPixel(100, 16)));
}

// A tileset of one picture per tile is named once and draws nothing, rather than every tile with
// one tile's picture; its tiles' properties are read.
TEST_F(TMXTiledMapTest, ACollectionOfImagesIsNamedOnceAndDrawsNothing)
{
    writeHalvesTileset("halves.png", 2, 2, 8, {kRgbaRed, kRgbaBlue, kRgbaYellow, kRgbaMagenta}, {kRgbaGreen, kRgbaWhite, kRgbaCyan, kRgbaGrey});
    writePng("red.png", 8, 8, kRgbaRed);
    writePng("green.png", 8, 8, kRgbaGreen);
    const std::string path = writeText(
        "icons.tmx",
        mapXml(tilesetXml(1, "halves.png") +
                   "<tileset firstgid=\"5\" name=\"icons\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" "
                   "columns=\"0\"><grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/><tile id=\"0\">"
                   "<properties><property name=\"kind\" value=\"apple\"/></properties><image width=\"8\" "
                   "height=\"8\" source=\"red.png\"/></tile><tile id=\"1\"><image width=\"8\" height=\"8\" "
                   "source=\"green.png\"/></tile></tileset>" +
                   layerXml("ground", 2, 1, {1, 2}, LayerEncoding::Csv) +
                   layerXml("icons", 2, 1, {5, 6}, LayerEncoding::Csv),
               2, 1, 8, 8));
    ::testing::internal::CaptureStdout();
    TMXTiledMap* map = TMXTiledMap::create(path);
    ASSERT_NE(nullptr, TMXTiledMap::create(path));
    EXPECT_EQ("tesmo: TMXMapInfo: the tileset \"icons\" of the map \"" + path +
                  "\" is a collection of images, one for each tile, which is not read; its tiles are not drawn\n",
              ::testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, map);
    TMXLayer* icons = map->getLayer("icons");
    ASSERT_NE(nullptr, icons);
    EXPECT_EQ(5u, icons->getTileSet()->_firstGid);
    EXPECT_EQ(nullptr, icons->getTexture());
    EXPECT_EQ(0, tilesDrawn(icons));
    EXPECT_EQ("apple", map->getPropertiesForGID(5).asValueMap().at("kind").asString());
    map->setScale(8.0f);
    show(map);
    // The ground shows through where the icons would be.
    EXPECT_EQ(std::make_pair(kRgbaRed, kRgbaGreen), halvesOfTileAt(0, 0));
    EXPECT_EQ(std::make_pair(kRgbaBlue, kRgbaWhite), halvesOfTileAt(64, 0));
}

// A tileset file shared from another folder names its image beside itself, as the editor saves it;
// a map made for images beside the map still finds them there. The image found is told by its
// size: 16 x 8 beside the tileset file, 8 x 16 beside the map.
TEST_F(TMXTiledMapTest, ATilesetFileInAnotherFolderFindsItsImageBesideItselfOrBesideTheMap)
{
    struct Case
    {
        const char* layout;
        bool besideTileset;
        bool besideMap;
        bool fromText;
        Size loaded;
    };
    const Case cases[] = {
        {"beside the tileset file", true, false, false, Size(16, 8)},
        {"beside the map", false, true, false, Size(8, 16)},
        {"in both places", true, true, false, Size(16, 8)},
        {"in neither", false, false, false, Size(0, 0)},
        {"beside the tileset file, map text", true, false, true, Size(16, 8)},
        {"beside the map, map text", false, true, true, Size(8, 16)},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        const std::string root = "shared-" + std::to_string(++number) + "/";
        writeText(root + "tilesets/terrain.tsx",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"terrain\" "
                  "tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\">\n <image "
                  "source=\"terrain.png\" width=\"16\" height=\"8\"/>\n</tileset>\n");
        // A tileset of the map's own after the shared one is found beside the map.
        const std::string text = mapXml("<tileset firstgid=\"1\" source=\"../tilesets/terrain.tsx\"/>" +
                                            tilesetXml(50, "own.png") +
                                            layerXml("ground", 2, 2, {1, 2, 0, 1}, LayerEncoding::Csv),
                                        2, 2);
        const std::string path = writeText(root + "maps/town.tmx", text);
        if (c.besideTileset)
            writePng(root + "tilesets/terrain.png", 16, 8);
        if (c.besideMap)
            writePng(root + "maps/terrain.png", 8, 16);
        ::testing::internal::CaptureStdout();
        TMXTiledMap* map =
            c.fromText ? TMXTiledMap::createWithXML(text, pathOf(root + "maps")) : TMXTiledMap::create(path);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, map);
        TMXLayer* layer = map->getLayer("ground");
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(c.loaded, layer->getTileSet()->_imageSize);
        const TMXMapInfo* info = c.fromText ? TMXMapInfo::createWithXML(text, pathOf(root + "maps"))
                                            : TMXMapInfo::create(path);
        ASSERT_NE(nullptr, info);
        ASSERT_EQ(2u, info->getTilesets().size());
        EXPECT_EQ(pathOf(root + "maps/own.png"), info->getTilesets().at(1)->_sourceImage);
        if (c.loaded.width > 0)
        {
            EXPECT_EQ("", logged);
            ASSERT_NE(nullptr, layer->getTexture());
            EXPECT_EQ(3, tilesDrawn(layer));
        }
        else
        {
            // Named where the editor puts it.
            EXPECT_NE(std::string::npos, logged.find("tilesets/terrain.png\" is missing")) << logged;
            EXPECT_EQ(nullptr, layer->getTexture());
        }
        drainPool();
    }
}

} // namespace
} // namespace tesmo::test
