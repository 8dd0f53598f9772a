// The seed maps of the TMX fuzz target, one per way a layer can be stored, each known to build a
// layer with tiles. Run with TESMO_TMX_FUZZ_SEEDS=fuzz/corpus to write them.

#include "effects/TMXLayer.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTiledMap.h"
#include "renderer/TextureAtlas.h"

#include "TileMapFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// One fuzz input with what the test expects of it. Entries in the seed list that leave out the
// last member get emptyLayers 0, meaning each layer the map builds must draw tiles.
struct Seed
{
    // Serves both as the trace label of a failure and as the file name in the corpus folder, so it
    // must be unique among the seeds and valid as a file name; a duplicate would overwrite the
    // earlier seed's file.
    std::string name;
    std::string text;
    // Layers read empty, which draw no tile.
    int emptyLayers = 0;
};

// One layer past the map's layer bound: the last is read empty and not drawn.
std::string layersPastTheBound(const std::string& tileset, const std::vector<uint32_t>& gids)
{
    std::string body = tileset;
    // The <= makes one pass more than kMaxLayers. The seed built from this expects no empty
    // layers, so the extra layer must not turn up among the map's children at all, not even as one
    // without tiles.
    for (size_t i = 0; i <= TMXMapInfo::kMaxLayers; ++i)
        body += layerXml("l", 3, 3, gids, LayerEncoding::Base64);
    return mapXml(body, 3, 3);
}

// A layer that would take the map past its cell bound, between two that fit: it alone is read empty.
std::string cellsPastTheMapBound(const std::string& tileset, const std::vector<uint32_t>& gids)
{
    // As many zeros as the whole map may have cells. The nine cells of the layer before it already
    // count, so this layer goes over, while the nine of the layer after it still fit once it is
    // left out.
    const std::vector<uint32_t> million(static_cast<size_t>(TMXMapInfo::kMaxMapCells), 0);
    // Zlib keeps the seed small: 1024 × 1024 four-byte zeros are 4 MiB raw, but a run of equal
    // bytes packs to very little.
    return mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Base64) +
                      layerXml("big", 1024, 1024, million, LayerEncoding::Zlib) +
                      layerXml("l", 3, 3, gids, LayerEncoding::Csv),
                  3, 3);
}

// Takes the map by value and edits that copy. The text must contain the hexagonal orientation
// attribute: if find came back with npos, replace would throw std::out_of_range.
std::string staggeredAlongY(std::string map)
{
    const std::string hexagonal = "orientation=\"hexagonal\"";
    return map.replace(map.find(hexagonal), hexagonal.size(),
                       hexagonal + " staggeraxis=\"y\" staggerindex=\"even\"");
}

std::vector<Seed> seeds()
{
    // Nine cells for a 3 × 3 layer, one of them 0 (no tile), so a layer that reads well draws 8
    // quads. The test relies on that 8; a list with another number of zeros needs the check
    // changed too. The flags sit in the high bits beside the tile number and do not alter the
    // count.
    const std::vector<uint32_t> gids = {1, 2, 0, 3 | kTMXTileHorizontalFlag, 4, 1 | kTMXTileDiagonalFlag,
                                        2, 3, 4};
    const std::string tileset = tilesetXml(1, "tiles.png");
    const std::string objects =
        "<objectgroup name=\"g\" x=\"1\" y=\"1\"><object name=\"o\" x=\"2\" y=\"3\" width=\"4\" "
        "height=\"5\"><property name=\"p\" value=\"v\"/><polygon points=\"0,0 4,5\"/>"
        "</object></objectgroup>";
    // Each layer here must either draw exactly 8 tiles or be counted in the seed's last value. The
    // hexagonal-turned list keeps to this with its own single 0, and the icons layer of
    // image-collection is the one counted empty there. In the properties seed the layer's extra
    // text closes the opening tag itself and leaves its last tag without a bracket, for the one
    // that follows the attributes.
    return {
        {"xml", mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Xml), 3, 3)},
        {"base64", mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Base64), 3, 3)},
        {"gzip", mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Gzip), 3, 3)},
        {"zlib", mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Zlib) + objects, 3, 3)},
        {"csv", mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Csv), 3, 3)},
        {"external-isometric", mapXml("<tileset firstgid=\"1\" source=\"tiles.tsx\"/>" +
                                          layerXml("l", 3, 3, gids, LayerEncoding::Zlib),
                                      3, 3, 8, 8, "isometric")},
        {"hexagonal-two-layers",
         mapXml(tileset + layerXml("a", 3, 3, gids, LayerEncoding::Base64) +
                    layerXml("b", 3, 3, gids, LayerEncoding::Gzip, " opacity=\"0.5\""),
                3, 3, 8, 8, "hexagonal")},
        {"staggered",
         mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Base64), 3, 3, 8, 8, "staggered")},
        {"hexagonal-staggered-along-y",
         staggeredAlongY(
             mapXml(tileset + layerXml("l", 3, 3, gids, LayerEncoding::Csv), 3, 3, 8, 8, "hexagonal"))},
        // Tileset images that give no image: their layers draw nothing.
        {"tileset-image-empty",
         mapXml(tilesetXml(1, "") + layerXml("l", 3, 3, gids, LayerEncoding::Zlib), 3, 3), 1},
        {"tileset-image-folder",
         mapXml(tilesetXml(1, "folder") + layerXml("l", 3, 3, gids, LayerEncoding::Zlib), 3, 3), 1},
        {"layers-past-the-bound", layersPastTheBound(tileset, gids)},
        {"cells-past-the-map-bound", cellsPastTheMapBound(tileset, gids), 1},
        // Forms of the editor's maps that are read empty or passed over, beside a layer that reads.
        {"zstd-layer",
         mapXml(tileset + "<layer name=\"z\" width=\"3\" height=\"3\"><data encoding=\"base64\" "
                          "compression=\"zstd\">KLUv/SAQgQAAAQAAAA==</data></layer>" +
                    layerXml("l", 3, 3, gids, LayerEncoding::Csv),
                3, 3),
         1},
        {"infinite-chunks",
         mapXml(tileset + "<layer name=\"c\" width=\"3\" height=\"3\"><data encoding=\"csv\"><chunk x=\"-16\" "
                          "y=\"0\" width=\"2\" height=\"1\">1,2</chunk><chunk x=\"0\" y=\"0\" width=\"2\" "
                          "height=\"1\">3,4</chunk></data></layer>" +
                    layerXml("l", 3, 3, gids, LayerEncoding::Base64),
                3, 3),
         1},
        {"image-collection",
         mapXml(tileset + "<tileset firstgid=\"20\" name=\"icons\" tilewidth=\"8\" tileheight=\"8\"><tile "
                          "id=\"0\"><image source=\"tiles.png\"/><objectgroup><object x=\"0\" y=\"0\"/>"
                          "</objectgroup><animation><frame tileid=\"0\" duration=\"9\"/></animation></tile>"
                          "</tileset>" +
                    layerXml("l", 3, 3, gids, LayerEncoding::Zlib) +
                    layerXml("icons", 3, 3, {20, 0, 20}, LayerEncoding::Csv),
                3, 3),
         1},
        {"hexagonal-turned",
         mapXml(tileset + layerXml("l", 3, 3, {1 | kTMXTileRotatedHexagonal120Flag, 2, 0, 3, 4, 1 | 0xF0000000u, 2, 3, 4},
                                   LayerEncoding::Xml),
                3, 3, 8, 8, "hexagonal")},
        {"properties",
         mapXml("<properties><property name=\"c\" type=\"class\"><properties><property name=\"m\" "
                "value=\"1\"/></properties></property><property name=\"text\">a\nb</property></properties>" +
                    tileset + layerXml("l", 3, 3, gids, LayerEncoding::Gzip,
                                       "><properties><property name=\"p\">x</property></properties"),
                3, 3)},
        {"transparent-colour",
         mapXml("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\" "
                "trans=\"ff00ff\"/></tileset>" +
                    layerXml("l", 3, 3, gids, LayerEncoding::Csv),
                3, 3)},
        {"shared-tileset-folder",
         mapXml("<tileset firstgid=\"1\" source=\"tilesets/shared.tsx\"/>" + layerXml("l", 3, 3, gids, LayerEncoding::Csv),
                3, 3)},
        {"passed-over",
         mapXml(tileset + "<imagelayer name=\"sky\" offsetx=\"3\"><image source=\"tiles.png\"/></imagelayer>"
                          "<group name=\"g\" visible=\"0\" parallaxx=\"0.5\" tintcolor=\"#ff0000\">" +
                    layerXml("l", 3, 3, gids, LayerEncoding::Csv) +
                    "</group><objectgroup name=\"o\"><object template=\"t.tx\" rotation=\"9\"><ellipse/>"
                    "</object><object><point/></object><object><text>t</text></object></objectgroup>",
                3, 3)},
    };
}

using TMXFuzzSeedsTest = TileMapResources;

// Builds each seed's map from its text, counts the layers that draw nothing, and compares that
// with the seed's own figure. The files must be in place before the loop, since the maps name them
// relative to the folder.
TEST_F(TMXFuzzSeedsTest, EverySeedBuildsLayersWithTiles)
{
    // Cut into 8 × 8 tiles, 16 × 16 pixels give 2 × 2 = 4 tiles, which are GIDs 1 to 4 with a
    // firstgid of 1: the highest the shared list uses.
    writePng("tiles.png", 16, 16);
    // A directory where the tileset-image-folder seed names its image, so that path exists but is
    // no image file.
    std::filesystem::create_directories(folder / "folder");
    writeText("tiles.tsx", "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\">"
                           "<image source=\"tiles.png\"/></tileset>");
    // Beside the map the image would lie outside the folder: only beside the tileset file is it found.
    writeText("tilesets/shared.tsx", "<?xml version=\"1.0\"?><tileset name=\"shared\" tilewidth=\"8\" "
                                     "tileheight=\"8\"><image source=\"../tiles.png\"/></tileset>");
    // Null when the variable is unset: the seeds are then checked but not written.
    const char* corpus = std::getenv("TESMO_TMX_FUZZ_SEEDS");
    for (const Seed& seed : seeds())
    {
        SCOPED_TRACE(seed.name);
        TMXTiledMap* map = TMXTiledMap::createWithXML(seed.text, folder.string());
        // A failed assert leaves the whole test, so the seeds after this one are neither checked
        // nor written.
        ASSERT_NE(nullptr, map);
        // Without this, a map with no layers would pass any seed that expects 0 empty ones, as the
        // loop below would have nothing to check.
        ASSERT_GT(map->getChildrenCount(), 0);
        int empty = 0;
        for (Node* child : map->getChildren())
        {
            // The cast is unchecked, so it holds only while the map's children are all tile
            // layers.
            const ssize_t quads = tilesDrawn(static_cast<TMXLayer*>(child));
            empty += quads == 0 ? 1 : 0;
            if (quads != 0)
            {
                EXPECT_EQ(8, quads);
            }
        }
        // The loop lets a layer without quads through; this exact count catches one that was meant
        // to draw, or one that draws when it should read empty.
        EXPECT_EQ(seed.emptyLayers, empty);
        if (corpus != nullptr)
        {
            const std::filesystem::path folderPath = std::filesystem::path(corpus) / "TMXMap";
            std::filesystem::create_directories(folderPath);
            // Binary mode keeps the line breaks as they are in the text on every platform. The
            // temporary stream closes at the end of the statement, and opening it truncates a file
            // left by an earlier run.
            std::ofstream(folderPath / seed.name, std::ios::binary) << seed.text;
        }
    }
}

} // namespace
} // namespace tesmo::test
