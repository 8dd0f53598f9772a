#include "effects/TMXTiledMap.h"

#include "TileMapFixtures.h"
#include "effects/TMXLayer.h"
#include "effects/TMXMapInfo.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

#include <string>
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

} // namespace
} // namespace tesmo::test
