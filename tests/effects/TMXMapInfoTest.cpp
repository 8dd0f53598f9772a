/*
 * Checks how TMXMapInfo turns TMX map text into layers, tilesets, object groups, properties and
 * log lines. The tests build small maps with the fixture helpers and read them either as text
 * through createWithXML or as written files through create; extentOfFile is checked beside them as
 * a count of layers and cells. Log lines are compared whole, by capturing standard output around a
 * read. The reader remembers which maps it has already named, so tests that expect a line write a
 * file of their own or choose the order of their texts. Damaged, oversized and unsupported input
 * is expected to leave the map readable, with the affected part empty.
 */
#include "effects/TMXMapInfo.h"

#include "TileMapFixtures.h"
#include "support/FileOpenings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Adds two short cuts to the resource fixture: read makes a map from body text, and cellsOf copies
// a layer's raw cell array into a vector that can be compared.
class TMXMapInfoTest : public TileMapResources
{
protected:
    // The default of 10 by 8 tiles matches the 80 cells several tests use. The size belongs to the
    // map element alone: a layer in the body carries its own width and height, so a 2 by 2 layer
    // inside this map holds 4 cells. The folder goes along with the text and is what log lines
    // quote as (text in "...").
    TMXMapInfo* read(const std::string& body, int width = 10, int height = 8)
    {
        return TMXMapInfo::createWithXML(mapXml(body, width, height, 32, 32), folder.string());
    }

    // The count is the caller's promise: nothing here compares it with the layer's size, so a
    // count above the layer's cells would read past the array.
    static std::vector<uint32_t> cellsOf(const TMXLayerInfo* layer, size_t count)
    {
        // A layer without an array gives an empty vector, which differs from a layer of zeros.
        // Tests use that difference to tell a layer refused for its size from one whose data could
        // not be read.
        if (layer->_tiles == nullptr)
            return {};
        return std::vector<uint32_t>(layer->_tiles, layer->_tiles + count);
    }
};

// Makes a pattern in which a shifted, swapped or dropped cell shows. Cell i holds tile i + 1,
// cells 3, 10, 17 and so on hold tile 0, and each fifth cell from 0 on also has the top flag bit.
// Cell 0 is therefore 0x80000001, cell 3 is 0, and cell 10 is 0x80000000, a flag on an empty cell
// that a reader must not tidy away.
std::vector<uint32_t> countingGids(size_t count)
{
    std::vector<uint32_t> gids;
    for (size_t i = 0; i < count; ++i)
        gids.push_back(static_cast<uint32_t>(i % 7 == 3 ? 0 : i + 1) | (i % 5 == 0 ? 0x80000000u : 0u));
    return gids;
}

TEST_F(TMXMapInfoTest, EveryEncodingGivesTheSameCellsInRowOrder)
{
    // The 80 gids fill the 10 by 8 layer exactly, so neither padding nor cutting can hide a
    // decoding error.
    const std::vector<uint32_t> gids = countingGids(80);
    for (LayerEncoding encoding :
         {LayerEncoding::Zlib, LayerEncoding::Gzip, LayerEncoding::Base64, LayerEncoding::Xml, LayerEncoding::Csv})
    {
        TMXMapInfo* info = read(layerXml("ground", 10, 8, gids, encoding));
        // The encoding's number is printed on failure because the loop gives no other sign of
        // which form was being read.
        ASSERT_NE(nullptr, info) << static_cast<int>(encoding);
        ASSERT_EQ(1u, info->getLayers().size());
        EXPECT_EQ(gids, cellsOf(info->getLayers().at(0), 80)) << static_cast<int>(encoding);
    }
}

TEST_F(TMXMapInfoTest, EachLayerReadsItsOwnEncodingAndABadLayerSpoilsNoOther)
{
    // The two patterns alternate between layers, so a layer that picked up its neighbour's cells,
    // encoding or compression would not match.
    const std::vector<uint32_t> first = countingGids(80);
    std::vector<uint32_t> second(80, 9);
    // The text is valid base64 for ten zero bytes, but a zlib stream cannot begin with a zero
    // byte, as its low four bits must name the deflate method. Base64 decoding thus succeeds and
    // inflating fails, with a further layer behind it to show that reading goes on.
    const std::string badZlib =
        "<layer name=\"bad\" width=\"10\" height=\"8\"><data encoding=\"base64\" compression=\"zlib\">"
        "AAAAAAAAAAAAAA==</data></layer>";
    TMXMapInfo* info = read(layerXml("gzip", 10, 8, first, LayerEncoding::Gzip) +
                            layerXml("plain", 10, 8, second, LayerEncoding::Base64) +
                            layerXml("xml", 10, 8, first, LayerEncoding::Xml) + badZlib +
                            layerXml("good", 10, 8, second, LayerEncoding::Base64));
    ASSERT_NE(nullptr, info);
    const auto& layers = info->getLayers();
    ASSERT_EQ(5u, layers.size());
    EXPECT_EQ(first, cellsOf(layers.at(0), 80));
    EXPECT_EQ(second, cellsOf(layers.at(1), 80));
    EXPECT_EQ(first, cellsOf(layers.at(2), 80));
    // A layer whose data cannot be inflated still has its 80 cells, set to 0. Its array is not
    // null, unlike that of a layer beyond the size bounds.
    EXPECT_EQ(std::vector<uint32_t>(80, 0), cellsOf(layers.at(3), 80));
    EXPECT_EQ(second, cellsOf(layers.at(4), 80));
    // Element text gathered for one layer must be gone when the read ends, after the failed layer
    // as well. Text left over would otherwise run into the data of the next element.
    EXPECT_EQ("", info->getCurrentString());
}

TEST_F(TMXMapInfoTest, CsvDataReadsAsTheXmlFormAndAnUnknownEncodingIsNamed)
{
    // One data element with the four cells it should give and the exact log output, where an empty
    // string means that nothing may be written.
    struct Case
    {
        const char* data;
        std::vector<uint32_t> cells;
        std::string logged;
    };
    // The rows cover white space and a trailing comma, numbers out of range, and too few, too many
    // or no values. In the second row 2147483653 is 0x80000005 and stays as it is, 4294967296 is
    // one above the largest 32-bit value and is held at 0xFFFFFFFF, and -3 becomes 0. An unknown
    // encoding leaves four zeros and is named, rather than being tried as some other form.
    const Case cases[] = {
        {"<data encoding=\"csv\"> 1 ,\t2,\r\n3,4, </data>", {1, 2, 3, 4}, ""},
        // 0xFFFFFFFF carries the 120-degree turn among its flags.
        {"<data encoding=\"csv\">5,2147483653,4294967296,-3</data>", {5, 2147483653u, 0xFFFFFFFFu, 0},
         "tesmo: TMXMapInfo: the map (text in \"" + folder.string() +
             "\") has what is not read, which is passed over: tiles turned by 120 degrees\n"},
        {"<data encoding=\"csv\">7</data>", {7, 0, 0, 0}, ""},
        {"<data encoding=\"csv\">1,2,3,4,5,6</data>", {1, 2, 3, 4}, ""},
        {"<data encoding=\"csv\"></data>", {0, 0, 0, 0}, ""},
        {"<data encoding=\"hex\">01020304</data>", {0, 0, 0, 0},
         "tesmo: TMXMapInfo: the layer \"l\" of the map (text in \"" + folder.string() +
             "\") is stored in the encoding \"hex\", which is not read; it is read empty\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        ::testing::internal::CaptureStdout();
        // The second layer uses plain XML tiles of value 8, so text or encoding left behind by the
        // first layer's data would show in its cells.
        TMXMapInfo* info = read(std::string("<layer name=\"l\" width=\"2\" height=\"2\">") + c.data + "</layer>" +
                                layerXml("after", 2, 2, {8, 8, 8, 8}, LayerEncoding::Xml));
        // The capture ends here, ahead of the ASSERT lines. An ASSERT returns from the test, and a
        // capture still open would then swallow later output and stop the next capture from
        // starting.
        EXPECT_EQ(c.logged, ::testing::internal::GetCapturedStdout());
        ASSERT_NE(nullptr, info);
        ASSERT_EQ(2u, info->getLayers().size());
        EXPECT_EQ(c.cells, cellsOf(info->getLayers().at(0), 4));
        EXPECT_EQ(std::vector<uint32_t>(4, 8), cellsOf(info->getLayers().at(1), 4));
        EXPECT_EQ("", info->getCurrentString());
    }
}

TEST_F(TMXMapInfoTest, XmlTilesKeepTheirFlipsAndStopAtTheLastCell)
{
    // Five tiles for four cells. 2147483653 is 0x80000005 in decimal, tile 5 with one flag, and
    // 0xE0000005 is the same tile with the top three flags. The 99 has no cell and must be dropped
    // instead of being written behind the array.
    std::vector<uint32_t> gids = {2147483653u, 0xE0000005u, 7, 8, 99};
    TMXMapInfo* info = read(layerXml("flips", 2, 2, gids, LayerEncoding::Xml), 2, 2);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ((std::vector<uint32_t>{0x80000005u, 0xE0000005u, 7, 8}), cellsOf(info->getLayers().at(0), 4));
}

TEST_F(TMXMapInfoTest, LayersHoldExactlyTheirCells)
{
    // Width and height are text so that fractions, "nan" and "inf" can stand in the attribute as a
    // file could hold them.
    struct Case
    {
        std::string width, height;
        std::vector<uint32_t> gids;
        float expectedWidth, expectedHeight;
        std::vector<uint32_t> expectedCells;
    };
    // In the third row 2.9 by 1.5 becomes 2 by 1, so two of the three gids are kept. The last row
    // asks for 2048 × 1024 = 2,097,152 cells, twice the bound.
    const std::vector<Case> cases = {
        // Short data is padded with empty cells, long data cut.
        {"2", "2", {1, 2, 3}, 2, 2, {1, 2, 3, 0}},
        {"2", "1", {1, 2, 3, 4}, 2, 1, {1, 2}},
        // Fractions drop; negative and non-finite sizes read 0 and give no cells.
        {"2.9", "1.5", {5, 6, 7}, 2, 1, {5, 6}},
        {"-5", "8", {1, 2}, 0, 8, {}},
        {"nan", "3", {1}, 0, 3, {}},
        {"inf", "3", {1}, 0, 3, {}},
        // Above 1,048,576 cells a layer reads empty.
        {"2048", "1024", {1}, 2048, 1024, {}},
    };
    for (const Case& item : cases)
    {
        TMXMapInfo* info = read(layerXml("l", item.width, item.height, item.gids, LayerEncoding::Base64));
        ASSERT_NE(nullptr, info) << item.width;
        const TMXLayerInfo* layer = info->getLayers().at(0);
        // The size is reported even where no cells are made: the layer of 2048 by 1024 keeps those
        // numbers while its array is null. Code that walks a layer by its size has to look at the
        // array first.
        EXPECT_EQ(Size(item.expectedWidth, item.expectedHeight), layer->_layerSize) << item.width;
        EXPECT_EQ(item.expectedCells, cellsOf(layer, item.expectedCells.size())) << item.width;
        // Needed beside the comparison above, because cellsOf with a count of 0 gives an empty
        // vector for a null and a non-null array alike.
        EXPECT_EQ(item.expectedCells.empty(), layer->_tiles == nullptr) << item.width;
    }
}

TEST_F(TMXMapInfoTest, AMapHoldsAtMostItsCellAndLayerBounds)
{
    // One layer of 2^20 cells fills the map's cells: the next reads empty, and so does a small one
    // after it, with one line for both.
    std::string big;
    // 1024 × 1024 is 1,048,576 cells, exactly the bound, so the first layer must still be accepted
    // and the second has no room left. Neither carries gids, which keeps the text short: the cells
    // are charged by the layer's size, not by its data.
    for (int i = 0; i < 2; ++i)
        big += layerXml("big" + std::to_string(i), 1024, 1024, {});
    ::testing::internal::CaptureStdout();
    TMXMapInfo* cells = read(big + layerXml("small", 2, 2, {1, 2, 3, 4}, LayerEncoding::Base64));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, cells);
    // Refused layers stay in the list with a null array, so a layer's index still matches its
    // place in the file.
    ASSERT_EQ(3u, cells->getLayers().size());
    EXPECT_NE(nullptr, cells->getLayers().at(0)->_tiles);
    EXPECT_EQ(nullptr, cells->getLayers().at(1)->_tiles);
    EXPECT_EQ(nullptr, cells->getLayers().at(2)->_tiles);
    EXPECT_EQ("tesmo: TMXMapInfo: the layer \"big1\" would take the map (text in \"" + folder.string() +
                  "\") past 1048576 cells; it and every later layer that does are read empty\n",
              logged);

    std::string many;
    // The loop runs up to and including kMaxLayers, which makes one layer more than the bound.
    // With a single cell in a layer it is the number of layers that is tested here, not the number
    // of cells.
    for (size_t i = 0; i <= TMXMapInfo::kMaxLayers; ++i)
        many += layerXml("l", 1, 1, {1}, LayerEncoding::Base64);
    TMXMapInfo* layers = read(many);
    ASSERT_NE(nullptr, layers);
    ASSERT_EQ(TMXMapInfo::kMaxLayers + 1, layers->getLayers().size());
    // The last layer within the bound is read in full, and the one behind it is listed without
    // cells. The pair pins the bound to the exact layer.
    EXPECT_EQ(std::vector<uint32_t>{1}, cellsOf(layers->getLayers().at(TMXMapInfo::kMaxLayers - 1), 1));
    EXPECT_EQ(nullptr, layers->getLayers().at(TMXMapInfo::kMaxLayers)->_tiles);
}

// 57 KB of text asking for 256 layers of 128 × 128 cells of one tile: 4.2 million quads. The map
// holds the first 2^20 cells (64 layers) and names itself once for the rest.
TEST_F(TMXMapInfoTest, AHostileMapOfManyFullLayersIsHeldToTheMapsBoundWithOneLine)
{
    // One layer takes 128 × 128 = 16,384 cells, and 1,048,576 / 16,384 = 64 of them fill the map.
    const std::string layer = layerXml("L", 128, 128, std::vector<uint32_t>(128 * 128, 1));
    std::string body = tilesetXml(1, "tiles.png");
    // Exactly kMaxLayers layers, so the bound on layers is met but not passed and the cell bound
    // alone decides which ones stay empty.
    for (size_t i = 0; i < TMXMapInfo::kMaxLayers; ++i)
        body += layer;
    const std::string path = writeText("hostile.tmx", mapXml(body, 128, 128, 8, 8));
    // Guards the test's premise: the file has to stay small while asking for millions of cells.
    // Should a helper begin to write longer text, this fails first.
    EXPECT_LT(std::filesystem::file_size(path), 64u * 1024u);
    ::testing::internal::CaptureStdout();
    TMXMapInfo* info = TMXMapInfo::create(path);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(TMXMapInfo::kMaxLayers, info->getLayers().size());
    size_t held = 0;
    for (const TMXLayerInfo* read : info->getLayers())
        held += read->_tiles != nullptr ? 1 : 0;
    EXPECT_EQ(64u, held);
    // Looks at the last cell of the last layer that fits, index 63, to show that this layer is
    // decoded to its end and not cut short near the bound.
    EXPECT_EQ(1u, info->getLayers().at(63)->_tiles[128 * 128 - 1]);
    EXPECT_EQ("tesmo: TMXMapInfo: the layer \"L\" would take the map \"" + path +
                  "\" past 1048576 cells; it and every later layer that does are read empty\n",
              logged);
}

TEST_F(TMXMapInfoTest, ZlibDataInflatingPastTheLayerLeaveItEmpty)
{
    // Two cells, but a stream of 4 KB.
    const Bytes huge(4096, 1);
    // Two cells need 8 bytes and the stream inflates to 4096. Uncompressed base64 data that is too
    // long is cut to the layer, but a compressed stream that runs past it is dropped whole. Had
    // its first bytes been kept, both cells would read 0x01010101.
    const std::string body = "<layer name=\"bomb\" width=\"2\" height=\"1\"><data encoding=\"base64\" "
                             "compression=\"zlib\">" +
                             base64Of(deflated(huge, 15)) + "</data></layer>";
    TMXMapInfo* info = read(body);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), cellsOf(info->getLayers().at(0), 2));
}

TEST_F(TMXMapInfoTest, AttributeNumbersReadWithoutSurprises)
{
    struct Case
    {
        std::string opacity;
        unsigned char expected;
    };
    // Opacity from 0 to 1 is scaled to a byte and cut, not rounded: 0.5 × 255 = 127.5 gives 127.
    // Values outside are held at the ends, so 2 gives 255 and -1 gives 0. "nan" gives 0, and 1e40,
    // which is beyond the range of a float, gives 255.
    for (const Case& item :
         {Case{"0.5", 127}, Case{"1", 255}, Case{"2", 255}, Case{"-1", 0}, Case{"nan", 0}, Case{"1e40", 255}})
    {
        TMXMapInfo* info =
            read(layerXml("l", 1, 1, {1}, LayerEncoding::Xml, " opacity=\"" + item.opacity + "\""));
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(item.expected, info->getLayers().at(0)->_opacity) << item.opacity;
    }
    // Integers too long for an int and the three forms of the visible attribute. The layers have
    // no data element, as only their attributes matter here.
    TMXMapInfo* info =
        read(tilesetXml(-3, "t.png", 8, 8, " spacing=\"99999999999\" margin=\"-99999999999\"") +
             "<layer name=\"hidden\" width=\"1\" height=\"1\" visible=\"0\"/>"
             "<layer name=\"shown\" width=\"1\" height=\"1\" visible=\"1\"/>"
             "<layer name=\"default\" width=\"1\" height=\"1\"/>");
    ASSERT_NE(nullptr, info);
    const TMXTilesetInfo* tileset = info->getTilesets().at(0);
    // A negative first gid reads 0. Taken straight into the unsigned field, -3 would become
    // 4294967293.
    EXPECT_EQ(0u, tileset->_firstGid);
    EXPECT_EQ(2147483647, tileset->_spacing);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign is applied to it.
    EXPECT_EQ(-2147483647 - 1, tileset->_margin);
    EXPECT_FALSE(info->getLayers().at(0)->_visible);
    EXPECT_TRUE(info->getLayers().at(1)->_visible);
    // A layer without the attribute is visible: "0" hides it and absence does not.
    EXPECT_TRUE(info->getLayers().at(2)->_visible);
}

// Hexagonal maps are drawn with their odd columns half a tile lower (stagger axis x, index odd); an
// orientation or a stagger drawn otherwise is named in one line, and the map reads on.
TEST_F(TMXMapInfoTest, OrientationsAreReadAndOnesNotDrawnAreNamed)
{
    // One set of map attributes, the orientation it should read as, and the end of its log line,
    // with null for a map that is read in silence.
    struct Case
    {
        const char* attributes;
        int orientation;
        // What follows "the map "<path>" has ".
        const char* named;
    };
    // Stagger attributes that are absent count as the form that is drawn, so a bare hexagonal map
    // writes nothing. Names are matched by case, which is why "Isometric" falls back to
    // orthogonal. When axis and index both differ they share one line in the plural, so the
    // sentence cannot be pieced together from the two single forms.
    const Case cases[] = {
        {"orientation=\"orthogonal\"", TMXOrientationOrtho, nullptr},
        {"orientation=\"isometric\"", TMXOrientationIso, nullptr},
        {"orientation=\"hexagonal\"", TMXOrientationHex, nullptr},
        {"orientation=\"hexagonal\" staggeraxis=\"x\" staggerindex=\"odd\"", TMXOrientationHex, nullptr},
        {"", TMXOrientationOrtho, nullptr},
        {"orientation=\"staggered\" staggeraxis=\"y\" staggerindex=\"odd\"", TMXOrientationOrtho,
         "the orientation \"staggered\", which is not drawn; it is drawn as orthogonal"},
        {"orientation=\"Isometric\"", TMXOrientationOrtho,
         "the orientation \"Isometric\", which is not drawn; it is drawn as orthogonal"},
        {"orientation=\"hexagonal\" staggeraxis=\"y\" staggerindex=\"odd\"", TMXOrientationHex,
         "the stagger axis \"y\", which is not drawn; its odd columns are drawn half a tile lower"},
        {"orientation=\"hexagonal\" staggerindex=\"even\"", TMXOrientationHex,
         "the stagger index \"even\", which is not drawn; its odd columns are drawn half a tile lower"},
        {"orientation=\"hexagonal\" staggeraxis=\"y\" staggerindex=\"even\"", TMXOrientationHex,
         "the stagger axis \"y\" and the stagger index \"even\", which are not drawn; its odd columns are "
         "drawn "
         "half a tile lower"},
    };
    int written = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A map's line is written once per file: each case is a file of its own.
        const std::string path =
            writeText("oriented-" + std::to_string(++written) + ".tmx",
                      std::string("<?xml version=\"1.0\"?><map version=\"1.0\" ") + c.attributes +
                          " width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">" +
                          layerXml("l", 2, 2, {0, 0, 0, 0}, LayerEncoding::Csv) + "</map>");
        ::testing::internal::CaptureStdout();
        // The layer written above holds zeros and no flags, so a line captured here can come from
        // the map's own attributes alone.
        TMXMapInfo* info = TMXMapInfo::create(path);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.orientation, info->getOrientation());
        EXPECT_EQ(1u, info->getLayers().size());
        // Whole lines are compared, so an extra line fails as surely as a missing one.
        EXPECT_EQ(c.named == nullptr ? std::string()
                                     : "tesmo: TMXMapInfo: the map \"" + path + "\" has " + c.named + "\n",
                  logged);
        // Its extent alone is read without a word: the full read names it.
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(TMXMapInfo::extentOfFile(path).readable);
        EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    }
    EXPECT_EQ(nullptr, TMXMapInfo::createWithXML("", ""));
    // A file that is not found gives null, not a map without layers, so callers have to check the
    // result before using it.
    EXPECT_EQ(nullptr, TMXMapInfo::create("missing.tmx"));
}

TEST_F(TMXMapInfoTest, TileRectanglesFollowSpacingAndMargin)
{
    // Created with new, so the test holds the reference and gives it up with release at the end.
    // The checks between are EXPECT lines, which do not return early and so cannot skip that
    // release.
    auto* tileset = new TMXTilesetInfo();
    tileset->_firstGid = 1;
    tileset->_tileSize = Size(32, 32);
    tileset->_spacing = 2;
    tileset->_margin = 1;
    // Tiles start 32 + 2 = 34 pixels apart after a margin of 1, and five fit in a width of 171.
    // Gid 7 has index 6, row 1 and column 1, so it lies at 1 + 34 = 35 both ways. Gid 8 is one
    // column on, at 1 + 2 × 34 = 69, and its flip flag must be taken off before the index is
    // worked out.
    tileset->_imageSize = Size(171, 100);
    EXPECT_EQ(Rect(35, 35, 32, 32), tileset->getRectForGID(7));
    EXPECT_EQ(Rect(69, 35, 32, 32), tileset->getRectForGID(8 | kTMXTileHorizontalFlag));
    // With less than one tile per row (no image size yet, zero tile width) every tile has a row.
    tileset->_imageSize = Size(0, 0);
    // With one tile for each row, gid 4 has index 3 and lands in row 3: 1 + 3 × 34 = 103. A column
    // count of 0 would make the division into rows and columns fail.
    EXPECT_EQ(Rect(1, 103, 32, 32), tileset->getRectForGID(4));
    tileset->_tileSize = Size(0, 0);
    // With tile width and spacing both 0 the step between columns is 0 as well, so the number of
    // columns cannot be found by dividing the image width by it. The rectangle is then the bare
    // margin with no size.
    tileset->_spacing = 0;
    tileset->_imageSize = Size(64, 64);
    EXPECT_EQ(Rect(1, 1, 0, 0), tileset->getRectForGID(2));
    tileset->release();
}

TEST_F(TMXMapInfoTest, ExternalTilesetsTakeTheMapsFirstGidAndNameNoFurtherFiles)
{
    // The first gid of 3 inside the file must lose to the 17 in the map, since the map decides
    // which gids a tileset serves.
    writeText("outer.tsx", "<?xml version=\"1.0\"?><tileset firstgid=\"3\" name=\"outer\" tilewidth=\"16\" "
                           "tileheight=\"16\"><image source=\"outer.png\"/></tileset>");
    // A tileset file naming itself would be read forever.
    writeText("self.tsx",
              "<?xml version=\"1.0\"?><tileset name=\"self\"><tileset source=\"self.tsx\"/></tileset>");
    writeText("map.tmx", mapXml("<tileset firstgid=\"17\" source=\"outer.tsx\"/>"
                                "<tileset firstgid=\"40\" source=\"self.tsx\"/>"));
    // The name has no folder: it is looked up among the fixture's resources, where writeText put
    // the file.
    TMXMapInfo* info = TMXMapInfo::create("map.tmx");
    ASSERT_NE(nullptr, info);
    // Two tilesets, not three: the one nested in self.tsx adds no entry of its own.
    ASSERT_EQ(2u, info->getTilesets().size());
    const TMXTilesetInfo* outer = info->getTilesets().at(0);
    EXPECT_EQ("outer", outer->_name);
    EXPECT_EQ(17u, outer->_firstGid);
    EXPECT_EQ(Size(16, 16), outer->_tileSize);
    // The image is named relative to the tileset file and comes out as a full path.
    EXPECT_EQ(pathOf("outer.png"), outer->_sourceImage);
    EXPECT_EQ("self", info->getTilesets().at(1)->_name);
    EXPECT_EQ(40u, info->getTilesets().at(1)->_firstGid);
}

TEST_F(TMXMapInfoTest, ATilesetFileNamedManyTimesIsReadAndKeptOnce)
{
    // The tile carries a property so that a second reading of the file would leave a trace: one
    // more entry in the tile properties under another gid.
    const std::string tiles = writeText("tiles.tsx", "<?xml version=\"1.0\"?><tileset name=\"tiles\" tilewidth=\"8\" "
                                                     "tileheight=\"8\"><tile id=\"0\"><properties><property "
                                                     "name=\"k\" value=\"v\"/></properties></tile></tileset>");
    std::string tilesets;
    for (int i = 0; i < 20; ++i)
        tilesets += "<tileset firstgid=\"" + std::to_string(1 + 10 * i) + "\" source=\"tiles.tsx\"/>";
    // The first mention has gid 500 and the later ones run from 1 to 1 + 10 × 19 = 191. Keeping
    // the first is thereby told apart from keeping the lowest, which would give 1, and keeping the
    // last, which would give 191.
    writeText("map.tmx", mapXml("<tileset firstgid=\"500\" source=\"tiles.tsx\"/>" + tilesets));
    // Has to exist before create runs, so that the opening of tiles.tsx falls within its count.
    FileOpenings openings(tiles);
    TMXMapInfo* info = TMXMapInfo::create("map.tmx");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1, openings.take());
    ASSERT_EQ(1u, info->getTilesets().size());
    EXPECT_EQ(500u, info->getTilesets().at(0)->_firstGid);
    EXPECT_EQ(1u, info->getTileProperties().size());
}

TEST_F(TMXMapInfoTest, ATilesetFileNamedInManySpellingsIsReadAndKeptOnce)
{
    const std::string tiles = writeText("tiles.tsx", "<?xml version=\"1.0\"?><tileset name=\"tiles\" tilewidth=\"8\" "
                                                     "tileheight=\"8\"/>");
    // Brings the folder d into being. Without it the file system could not follow
    // "d/../tiles.tsx", and that spelling would name nothing instead of the same file.
    writeText("d/keep", "");
    std::string tilesets;
    int firstGid = 1;
    // All five spellings lead to one file from the map's folder. A check that compares the names
    // as they are written would take them for five different tilesets.
    for (const char* spelling : {"tiles.tsx", "./tiles.tsx", ".//tiles.tsx", "d/../tiles.tsx", "d/./../tiles.tsx"})
    {
        tilesets += "<tileset firstgid=\"" + std::to_string(firstGid) + "\" source=\"" + spelling + "\"/>";
        firstGid += 10;
    }
    writeText("map.tmx", mapXml(tilesets));
    FileOpenings openings(tiles);
    TMXMapInfo* info = TMXMapInfo::create("map.tmx");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1, openings.take());
    EXPECT_EQ(1u, info->getTilesets().size());
}

TEST_F(TMXMapInfoTest, NamesLeavingTheReadableFoldersLoadNothing)
{
    // A sibling of the resource folder. From maps/map.tmx it takes two steps up to get there: one
    // to the resource folder, one to its parent.
    const std::filesystem::path outside = folder.parent_path() / "outside-tilemaps";
    std::filesystem::create_directories(outside);
    // The file really exists while the map is read, so a tileset missing from the result was
    // refused and not merely absent. The temporary stream closes at the end of this statement,
    // which puts the text on disk before create runs.
    std::ofstream(outside / "secret.tsx") << "<tileset firstgid=\"1\" name=\"secret\"/>";
    writeText("maps/map.tmx",
              mapXml("<tileset firstgid=\"1\" source=\"../../outside-tilemaps/secret.tsx\"/>"
                     "<tileset firstgid=\"1\" source=\"" +
                     (outside / "secret.tsx").string() + "\"/>" + tilesetXml(1, "/etc/hostname") +
                     tilesetXml(5, "../../outside-tilemaps/x.png") + tilesetXml(9, "inside.png")));
    TMXMapInfo* info = TMXMapInfo::create("maps/map.tmx");
    // Removed ahead of the ASSERT lines, which may return from the test and would otherwise leave
    // the folder behind.
    std::filesystem::remove_all(outside);
    ASSERT_NE(nullptr, info);
    // Of five tilesets, the two whose files lie outside vanish altogether. The three written in
    // the map stay, and those naming an image outside, by an absolute path or by steps up, keep
    // their place with an empty image path.
    ASSERT_EQ(3u, info->getTilesets().size());
    EXPECT_EQ("", info->getTilesets().at(0)->_sourceImage);
    EXPECT_EQ("", info->getTilesets().at(1)->_sourceImage);
    EXPECT_EQ(pathOf("maps/inside.png"), info->getTilesets().at(2)->_sourceImage);
}

TEST_F(TMXMapInfoTest, ObjectsArePlacedInPointsWithYUp)
{
    // The map is 40 tiles of 32 high, 1280 in all, and object positions are turned over against
    // that height. The door repeats the names "x" and "k" among its properties to show which value
    // stays.
    TMXMapInfo* info = TMXMapInfo::createWithXML(
        mapXml(
            "<objectgroup name=\"plain\"><object name=\"door\" type=\"exit\" x=\"64\" y=\"100\" width=\"10\" "
            "height=\"20\" gid=\"3\"><property name=\"x\" value=\"over\"/><property name=\"k\" value=\"1\"/>"
            "<property name=\"k\" value=\"2\"/></object></objectgroup>"
            "<objectgroup name=\"moved\" x=\"2\" y=\"3\"><object x=\"0\" y=\"0\" height=\"0\">"
            "<polygon points=\"0,0 10,5\"/><polyline points=\"1,2  3\"/></object></objectgroup>",
            50, 40, 32, 32),
        "");
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2u, info->getObjectGroups().size());
    const ValueMap& door = info->getObjectGroups().at(0)->getObjects().at(0).asValueMap();
    // An object's properties share one map with its attributes and are stored after them, so a
    // property named "x" replaces the position. Code reading "x" as a number has to expect text
    // here.
    EXPECT_EQ("over", door.at("x").asString());
    // The file gives the top edge counted downwards, the result is the bottom edge counted
    // upwards: 1280 - 100 - 20 = 1160.
    EXPECT_FLOAT_EQ(1160.0f, door.at("y").asFloat());
    EXPECT_FLOAT_EQ(20.0f, door.at("height").asFloat());
    EXPECT_EQ("2", door.at("k").asString());
    EXPECT_EQ("exit", door.at("type").asString());
    EXPECT_EQ("3", door.at("gid").asString());

    TMXObjectGroup* moved = info->getObjectGroups().at(1);
    // The group's own x and y count tiles, not pixels: 2 × 32 = 64 and 3 × 32 = 96.
    EXPECT_EQ(Vec2(64, 96), moved->getPositionOffset());
    const ValueMap& shape = moved->getObjects().at(0).asValueMap();
    EXPECT_FLOAT_EQ(64.0f, shape.at("x").asFloat());
    // The group's offset is subtracted in y and added in x, because y has been turned over.
    EXPECT_FLOAT_EQ(1280.0f - 96.0f, shape.at("y").asFloat());
    // The points get the group's offset but are not turned over. The second point, 10,5, becomes
    // 10 + 64 = 74 and 5 + 96 = 101, still counted downwards as in the file, so they cannot simply
    // be added to the object's y.
    const ValueVector& points = shape.at("points").asValueVector();
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(64, points[0].asValueMap().at("x").asInt());
    EXPECT_EQ(96, points[0].asValueMap().at("y").asInt());
    EXPECT_EQ(74, points[1].asValueMap().at("x").asInt());
    EXPECT_EQ(101, points[1].asValueMap().at("y").asInt());
    // Two spaces in a row make an empty point; a point without comma has only x.
    const ValueVector& line = shape.at("polylinePoints").asValueVector();
    // "1,2  3" splits at each space into "1,2", nothing and "3". The empty entry is kept, so
    // whoever reads the points must check that x and y are there.
    ASSERT_EQ(3u, line.size());
    EXPECT_TRUE(line[1].asValueMap().empty());
    EXPECT_EQ(1u, line[2].asValueMap().size());
    // The object has no name, and asking for the empty name finds it. A name that no object has
    // gives an empty map and not an error.
    EXPECT_FALSE(moved->getObject("").empty());
    EXPECT_TRUE(moved->getObject("nobody").empty());
}

TEST_F(TMXMapInfoTest, PropertiesKeepTheirFirstOrLastValueByOwner)
{
    // Each owner gets one property name twice with different values. For the layer, the extra text
    // passed to layerXml first closes the opening tag with ">" and then leaves off the last ">" of
    // the properties element, which the helper's own closing bracket completes.
    TMXMapInfo* info = read(
        "<properties><property name=\"p\" value=\"first\"/><property name=\"p\" "
        "value=\"second\"/></properties>" +
        tilesetXml(1, "t.png") +
        "<tileset firstgid=\"20\" name=\"b\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"2\"><properties>"
        "<property name=\"t\" value=\"a\"/><property name=\"t\" value=\"b\"/></properties></tile>"
        "<tile id=\"3\"/></tileset>" +
        layerXml(
            "l", 1, 1, {1}, LayerEncoding::Xml,
            "><properties><property name=\"q\" value=\"1\"/><property name=\"q\" value=\"2\"/></properties") +
        "<objectgroup name=\"g\"><property name=\"r\" value=\"1\"/><property name=\"r\" "
        "value=\"2\"/></objectgroup>");
    ASSERT_NE(nullptr, info);
    // The map, its layers and its object groups keep the first value of a repeated name, while a
    // tile, like an object, keeps the last. The two habits differ, and maps may lean on either
    // one.
    EXPECT_EQ("first", info->getProperties().at("p").asString());
    EXPECT_EQ("1", info->getLayers().at(0)->getProperties().at("q").asString());
    EXPECT_EQ("1", info->getObjectGroups().at(0)->getProperty("r").asString());
    EXPECT_TRUE(info->getObjectGroups().at(0)->getProperty("missing").isNull());
    const ValueMapIntKey& tiles = info->getTileProperties();
    // Tile properties are kept by gid, not by the tile's id: first gid 20 plus id 2 is 22. Tile 3
    // has no properties and still gets an entry, which is empty.
    EXPECT_EQ("b", tiles.at(22).asValueMap().at("t").asString());
    EXPECT_TRUE(tiles.at(23).asValueMap().empty());
}

TEST_F(TMXMapInfoTest, ElementsWithoutTheirOwnerAreIgnored)
{
    // Elements are placed where their owner has not come yet or is of another kind. Gid 3 stands
    // outside a layer, gid 4 in a layer but outside its data, and gid 5 inside data declared as
    // base64, where tile elements do not count. None of the three may reach a cell.
    TMXMapInfo* info =
        read("<image source=\"a.png\"/><data encoding=\"base64\">AAAA</data><tile gid=\"3\"/>"
             "<object x=\"1\"/><polygon points=\"1,1\"/><polyline points=\"1,1\"/>"
             "<layer name=\"l\" width=\"2\" height=\"1\"><tile gid=\"4\"/>"
             "<data encoding=\"base64\"><tile gid=\"5\"/></data></layer>"
             "<objectgroup name=\"g\"/><tileset firstgid=\"1\" name=\"t\"><tile id=\"1\"/></tileset>"
             "<polygon points=\"1,1\"/><property name=\"n\" value=\"v\"/>");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), cellsOf(info->getLayers().at(0), 2));
    EXPECT_TRUE(info->getObjectGroups().at(0)->getObjects().empty());
    // The stray property does not go to the map, although it stands directly in it. It joins the
    // owner named last, the tile with first gid 1 plus id 1, which is key 2.
    EXPECT_TRUE(info->getTileProperties().at(2).asValueMap().count("n") == 1);
}

} // namespace
} // namespace tesmo::test

namespace tesmo::test
{
namespace
{

// What a map file would hold, told from its map and layer elements alone: the cells the layers
// within the map's bounds would take, without making any, and no log line of its own.
TEST_F(TMXMapInfoTest, AFilesExtentCountsTheCellsItsLayersWouldHoldWithoutMakingThem)
{
    // A map body with the numbers expected for it: the layers counted and the cells they would
    // take.
    struct Case
    {
        const char* name;
        std::string body;
        size_t layers;
        size_t cells;
    };
    std::string tooMany;
    // One layer above the bound, at 3 cells each, so the expected 3 × kMaxLayers shows that the
    // last one is left out of both counts.
    for (size_t i = 0; i <= TMXMapInfo::kMaxLayers; ++i)
        tooMany += layerXml("l", 3, 1, {1}, LayerEncoding::Csv);
    // No image of this name is written by the test, and the file still counts as readable.
    const std::string tileset = tilesetXml(1, "missing-tiles.png");
    // In the second case layer c asks for 1 cell and still fits after b was refused: 1,048,575 + 1
    // = 1,048,576. A layer that is too large is passed by without ending the count, and it stays
    // among the 3 layers. Cells come from width and height, not from the data: layer a of the
    // first case gives one gid and counts 3 × 2 = 6.
    const Case cases[] = {
        {"two layers", tileset + layerXml("a", 3, 2, {1}, LayerEncoding::Csv) + layerXml("b", 2, 5, {}, LayerEncoding::Xml),
         2, 6 + 10},
        // 1023 × 1025 = 1,048,575 fits the map's 1,048,576; a second layer of 2 cells does not.
        {"past the cells", layerXml("a", 1023, 1025, {1}, LayerEncoding::Csv) + layerXml("b", 1, 2, {1}, LayerEncoding::Csv) +
                               layerXml("c", 1, 1, {1}, LayerEncoding::Csv),
         3, 1048576},
        {"past the layers", tooMany, TMXMapInfo::kMaxLayers, 3 * TMXMapInfo::kMaxLayers},
        {"no layer", tileset, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The map is 7 by 3, or 21 cells, a number no case expects, so taking the size from the
        // map element would be noticed. The same path is written anew for each case, which means
        // the extent has to come from the file as it stands now.
        const std::string path = writeText("extent.tmx", mapXml(c.body, 7, 3));
        ::testing::internal::CaptureStdout();
        const TMXMapInfo::Extent extent = TMXMapInfo::extentOfFile(path);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(extent.readable);
        EXPECT_EQ(extent.layers, c.layers);
        EXPECT_EQ(extent.cells, c.cells);
    }
    // A layer written in a tileset file is no layer of the map, for the extent and the map alike.
    writeText("layered.tsx", "<?xml version=\"1.0\"?><tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                             "<layer name=\"hidden\" width=\"1000\" height=\"1000\"/></tileset>");
    const std::string layered = writeText(
        "layered.tmx", mapXml("<tileset firstgid=\"1\" source=\"layered.tsx\"/>" +
                                  layerXml("own", 4, 3, {1}, LayerEncoding::Csv), 4, 3));
    // Counting the layer in the tileset file would give 1,000,000 + 12 cells. That is below the
    // map's bound, so such a mistake would show here and not be held back by the limit.
    EXPECT_EQ(TMXMapInfo::extentOfFile(layered).cells, 12u);
    // The full read is made from the same file so that the two ways of reading cannot drift apart
    // on which layers belong to the map.
    const TMXMapInfo* full = TMXMapInfo::create(layered);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->getLayers().size(), 1u);
    EXPECT_EQ(full->getLayers().at(0)->_name, "own");

    ::testing::internal::CaptureStdout();
    // Output during this call is captured and thrown away: whether a missing file is logged is
    // left open here, and only the result counts.
    const TMXMapInfo::Extent missing = TMXMapInfo::extentOfFile(pathOf("none.tmx"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(missing.cells, 0u);
}

} // namespace
} // namespace tesmo::test

namespace tesmo::test
{
namespace
{

// A layer in a form the reader does not read is read empty, with one line naming the map, the layer
// and the form: its bytes never become tiles, and the layer after it reads its own.
TEST_F(TMXMapInfoTest, LayersInAFormNotReadAreNamedAndReadEmpty)
{
    // A data element in one form, with the end of the single line that should name it.
    struct Case
    {
        const char* form;
        std::string data;
        // What follows "the layer "l" of the map <map> ".
        const char* named;
    };
    // A zstd frame begins with the magic number 0xFD2FB528; read as tiles, cell 0 would hold it.
    const Bytes zstdFrame = {0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x10, 0x81, 0x00,
                             0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
    // This chunk is sound: it inflates to the gids 1 to 4, as many as the layer has cells. An
    // empty layer can thus come only from chunks not being read, not from data that failed to
    // inflate.
    const std::string zlibChunk = base64Of(deflated(gidBytes({1, 2, 3, 4}), 15));
    const char* unknownEncoding = "is stored in the encoding \"hex\", which is not read; it is read empty";
    const char* chunks = "is stored in chunks, as an infinite map is, which are not read; it is read empty";
    // The lzma case carries the same bytes as the zstd one, as the form is told from the
    // compression attribute and not from the data. The three chunk cases put the chunk under csv,
    // zlib and plain tiles, since the text or tiles inside it could otherwise slip through each of
    // those readers.
    const Case cases[] = {
        {"zstd", "<data encoding=\"base64\" compression=\"zstd\">" + base64Of(zstdFrame) + "</data>",
         "is stored in the encoding \"base64\" compressed with \"zstd\", which is not read; it is read empty"},
        {"lzma", "<data encoding=\"base64\" compression=\"lzma\">" + base64Of(zstdFrame) + "</data>",
         "is stored in the encoding \"base64\" compressed with \"lzma\", which is not read; it is read empty"},
        {"hex", "<data encoding=\"hex\">01020304</data>", unknownEncoding},
        // As the editor saves an infinite map: the chunk at x = -16 would land on cell 0 in file order.
        {"csv chunks",
         "<data encoding=\"csv\">\n<chunk x=\"-16\" y=\"0\" width=\"2\" height=\"2\">\n1,2,\n3,4\n</chunk>\n"
         "<chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">\n5,6,\n7,8\n</chunk>\n</data>",
         chunks},
        {"zlib chunks",
         "<data encoding=\"base64\" compression=\"zlib\"><chunk x=\"16\" y=\"-16\" width=\"2\" height=\"2\">" +
             zlibChunk + "</chunk></data>",
         chunks},
        {"xml chunks",
         "<data><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\"><tile gid=\"1\"/><tile gid=\"2\"/><tile "
         "gid=\"3\"/><tile gid=\"4\"/></chunk></data>",
         chunks},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.form);
        ::testing::internal::CaptureStdout();
        // The layer behind uses csv, which would suffer from digits of an unread chunk still lying
        // in the gathered text.
        TMXMapInfo* info = read("<layer name=\"l\" width=\"2\" height=\"2\">" + c.data + "</layer>" +
                                layerXml("after", 2, 2, {8, 8, 8, 8}, LayerEncoding::Csv));
        EXPECT_EQ("tesmo: TMXMapInfo: the layer \"l\" of the map (text in \"" + folder.string() + "\") " + c.named +
                      "\n",
                  ::testing::internal::GetCapturedStdout());
        ASSERT_NE(nullptr, info);
        ASSERT_EQ(2u, info->getLayers().size());
        // The cells exist and are 0, as for broken data. The array is not null, so code that walks
        // the layer needs no special case for an unread form.
        EXPECT_EQ(std::vector<uint32_t>(4, 0), cellsOf(info->getLayers().at(0), 4));
        EXPECT_EQ(std::vector<uint32_t>(4, 8), cellsOf(info->getLayers().at(1), 4));
        EXPECT_EQ("", info->getCurrentString());
    }
    // Each chunked layer is named, once however many chunks it has.
    const std::string chunked = "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"1\" height=\"1\">1</chunk>"
                                "<chunk x=\"16\" y=\"0\" width=\"1\" height=\"1\">2</chunk></data>";
    ::testing::internal::CaptureStdout();
    // Two layers with two chunks each must give two lines, not four and not one: the naming is
    // counted by layer.
    TMXMapInfo* infinite = read("<layer name=\"a\" width=\"1\" height=\"1\">" + chunked +
                                "</layer><layer name=\"b\" width=\"1\" height=\"1\">" + chunked + "</layer>");
    const std::string map = "of the map (text in \"" + folder.string() + "\") ";
    EXPECT_EQ("tesmo: TMXMapInfo: the layer \"a\" " + map + chunks + "\ntesmo: TMXMapInfo: the layer \"b\" " + map +
                  chunks + "\n",
              ::testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, infinite);
    EXPECT_EQ(std::vector<uint32_t>{0}, cellsOf(infinite->getLayers().at(1), 1));
}

// The 120-degree turn the editor saves on hexagonal tiles is a flag like the flips, in every encoding:
// the cell keeps it, the tile number is what lies below the four flags.
TEST_F(TMXMapInfoTest, TilesTurnedBy120DegreesKeepTheirFlagInEveryEncoding)
{
    // 0x10000000 is the turn. Cell 0 has it alone on tile 2, cell 1 adds the top flag on tile 3,
    // cell 2 combines it with the two flags between on tile 1, and cell 3 has no flag at all.
    const std::vector<uint32_t> gids = {0x10000002u, 0x90000003u, 0x70000001u, 4};
    for (LayerEncoding encoding :
         {LayerEncoding::Zlib, LayerEncoding::Gzip, LayerEncoding::Base64, LayerEncoding::Xml, LayerEncoding::Csv})
    {
        TMXMapInfo* info = read(layerXml("turned", 2, 2, gids, encoding), 2, 2);
        ASSERT_NE(nullptr, info) << static_cast<int>(encoding);
        EXPECT_EQ(gids, cellsOf(info->getLayers().at(0), 4)) << static_cast<int>(encoding);
    }
    auto* tileset = new TMXTilesetInfo();
    tileset->_firstGid = 1;
    tileset->_tileSize = Size(8, 8);
    // Two tiles fit across 16 pixels. If the turn were left in the number, 0x10000003 would be
    // taken for a tile far below the image.
    tileset->_imageSize = Size(16, 16);
    // Tile 3 is the first of the second row, turned or not.
    EXPECT_EQ(Rect(0, 8, 8, 8), tileset->getRectForGID(0x10000003u));
    EXPECT_EQ(Rect(0, 8, 8, 8), tileset->getRectForGID(0xF0000003u));
    // The mask keeps the low 28 bits, the tile number itself. Were it one bit wider, a turned tile
    // would keep 0x10000000 as part of its number.
    EXPECT_EQ(0x0FFFFFFFu, static_cast<uint32_t>(kTMXFlippedMask));
    tileset->release();
}

// What a map asks that is not read is named in lines of their own (each tileset not drawn as it asks)
// and one line for the features passed over, the first time the map is read as it is.
TEST_F(TMXMapInfoTest, WhatAMapAsksThatIsNotReadIsNamedOnceAMap)
{
    // One map with the output it should cause, split into lines about single tilesets and the one
    // line about the map.
    struct Case
    {
        const char* what;
        // Begins with a space where it is not empty, because it is joined straight onto the last
        // attribute of the map element.
        std::string mapAttributes;
        std::string body;
        // The features after "which is passed over: ", or "" for none.
        const char* passedOver;
        // Lines before it, after "tesmo: TMXMapInfo: the tileset ".
        std::vector<std::string> tilesetLines = {};
    };
    const std::string tileset = tilesetXml(1, "tiles.png");
    const std::string ground = layerXml("ground", 2, 2, {1, 2, 3, 4}, LayerEncoding::Csv);
    // The group is left open so that the cases can add objects and close it themselves. The offset
    // case cuts off the final ">" to add one more attribute.
    const std::string objects = "<objectgroup name=\"things\">";
    // A value counts, not the mere presence of its attribute: parallax 1, offset 0 and opacity 1
    // change nothing and are not named. The last case pins the order of the list, which is set and
    // not the file's: its text, point and ellipse objects come in that order and are named as
    // ellipse, point, text. The "weather" and "solid" properties are planted in elements passed
    // over, to be looked for afterwards.
    const std::vector<Case> cases = {
        {"nothing", "", tileset + ground, ""},
        {"an image layer", "",
         tileset + "<imagelayer id=\"2\" name=\"sky\"><image source=\"sky.png\" width=\"64\" height=\"64\"/>"
                   "<properties><property name=\"weather\" value=\"rain\"/></properties></imagelayer>" +
             tilesetXml(5, "tiles.png") + ground,
         "image layers"},
        {"a parallax factor", "", tileset + layerXml("far", 2, 2, {1, 1, 1, 1}, LayerEncoding::Csv, " parallaxx=\"0.5\""),
         "parallax factors"},
        {"parallax factors of 1", "",
         tileset + layerXml("near", 2, 2, {1, 1, 1, 1}, LayerEncoding::Csv, " parallaxx=\"1\" parallaxy=\"1.0\""), ""},
        {"a tint colour", "", tileset + layerXml("red", 2, 2, {1, 1, 1, 1}, LayerEncoding::Csv, " tintcolor=\"#ff0000\""),
         "tint colours"},
        {"a layer offset in pixels", "",
         tileset + layerXml("moved", 2, 2, {1, 1, 1, 1}, LayerEncoding::Csv, " offsetx=\"16\" offsety=\"-8\""),
         "layer offsets in pixels"},
        {"an object group's offset", "", objects.substr(0, objects.size() - 1) + " offsety=\"4\"/>",
         "layer offsets in pixels"},
        {"offsets of 0", "", tileset + layerXml("still", 2, 2, {1, 1, 1, 1}, LayerEncoding::Csv, " offsetx=\"0\" offsety=\"0\""),
         ""},
        {"a hidden group", "",
         tileset + "<group id=\"5\" name=\"roofs\" visible=\"0\"><properties><property name=\"weather\" "
                   "value=\"snow\"/></properties>" + ground + "</group>",
         "groups' visibility and opacity"},
        {"a translucent group", "", tileset + "<group name=\"roofs\" opacity=\"0.5\">" + ground + "</group>",
         "groups' visibility and opacity"},
        {"a plain group", "", tileset + "<group name=\"roofs\" opacity=\"1\">" + ground + "</group>", ""},
        {"a tile offset", "",
         "<tileset firstgid=\"1\" name=\"tall\" tilewidth=\"8\" tileheight=\"16\"><tileoffset x=\"0\" y=\"8\"/>"
         "<image source=\"tiles.png\"/></tileset>" + ground,
         "tilesets' tile offsets"},
        {"a tile's collision shapes", "",
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
         "<tile id=\"0\"><objectgroup draworder=\"index\" id=\"2\"><object id=\"1\" x=\"0\" y=\"0\" width=\"8\" "
         "height=\"4\"><properties><property name=\"solid\" value=\"yes\"/></properties></object></objectgroup></tile>"
         "</tileset>" + ground,
         "tiles' collision shapes"},
        {"tiles turned by 120 degrees", "",
         tileset + layerXml("turned", 2, 2, {1, 0x10000002u, 3, 4}, LayerEncoding::Csv), "tiles turned by 120 degrees"},
        {"a tile animation", "",
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
         "<tile id=\"0\"><animation><frame tileid=\"0\" duration=\"100\"/><frame tileid=\"1\" duration=\"100\"/>"
         "</animation></tile></tileset>" + ground,
         "tile animations"},
        {"an object template", "", objects + "<object id=\"1\" template=\"chest.tx\" x=\"32\" y=\"32\"/></objectgroup>",
         "object templates"},
        {"an ellipse", "", objects + "<object id=\"1\" x=\"8\" y=\"8\" width=\"16\" height=\"8\"><ellipse/></object>"
                           "</objectgroup>",
         "ellipse objects"},
        {"a point", "", objects + "<object id=\"1\" x=\"8\" y=\"8\"><point/></object></objectgroup>", "point objects"},
        {"a text", "", objects + "<object id=\"1\" x=\"8\" y=\"8\" width=\"80\" height=\"20\"><text wrap=\"1\">Hello"
                         "</text></object></objectgroup>",
         "text objects"},
        {"a rotated object", "", objects + "<object id=\"1\" x=\"8\" y=\"8\" width=\"8\" height=\"8\" rotation=\"45\"/>"
                                   "</objectgroup>",
         "objects' rotations"},
        {"a class property", "",
         "<properties><property name=\"stats\" type=\"class\" propertytype=\"Stats\"><properties><property "
         "name=\"hp\" value=\"7\"/></properties></property></properties>",
         "the members of class properties"},
        {"a background colour", " backgroundcolor=\"#203040\"", tileset + ground, "its background colour"},
        {"a transparent colour", "",
         "<tileset firstgid=\"1\" name=\"sewers\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\" "
         "trans=\"ff00ff\" width=\"16\" height=\"16\"/><tile id=\"0\"><properties><property name=\"wet\" "
         "value=\"1\"/></properties></tile></tileset>"
         "<tileset firstgid=\"5\" name=\"plain\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>"
         "<tileset firstgid=\"9\" name=\"walls\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\" "
         "trans=\"000000\"/></tileset>" + ground,
         "",
         {"\"sewers\" of the map <map> makes the colour \"ff00ff\" transparent, which is not read; that colour is "
          "drawn as it is",
          "\"walls\" of the map <map> makes the colour \"000000\" transparent, which is not read; that colour is "
          "drawn as it is"}},
        {"a collection of images", "",
         "<tileset firstgid=\"1\" name=\"icons\" tilewidth=\"265\" tileheight=\"199\" tilecount=\"2\" columns=\"0\">"
         "<grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/><tile id=\"0\"><image width=\"8\" height=\"8\" "
         "source=\"red.png\"/></tile><tile id=\"1\"><image width=\"265\" height=\"199\" source=\"green.png\"/></tile>"
         "</tileset>" + ground,
         "",
         {"\"icons\" of the map <map> is a collection of images, one for each tile, which is not read; its tiles are "
          "not drawn"}},
        {"everything at once", " backgroundcolor=\"#000000\"",
         "<tileset firstgid=\"1\" name=\"all\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\" "
         "trans=\"ff00ff\"/><tile id=\"1\"><animation><frame tileid=\"0\" duration=\"1\"/></animation></tile>"
         "</tileset><imagelayer name=\"i\" parallaxy=\"2\" tintcolor=\"#80ffffff\"/>" +
             layerXml("l", 2, 2, {0x10000001u, 0, 0, 0}, LayerEncoding::Csv, " offsetx=\"1\"") +
             objects + "<object template=\"t.tx\" rotation=\"5\"><text>x</text></object><object><point/></object>"
             "<object><ellipse/></object></objectgroup><properties><property name=\"c\" type=\"class\"><properties><property name=\"m\" "
             "value=\"1\"/></properties></property></properties>",
         "its background colour, image layers, parallax factors, tint colours, layer offsets in pixels, tiles turned "
         "by 120 degrees, tile animations, object templates, ellipse objects, point objects, text objects, objects' "
         "rotations, the members of class properties",
         {"\"all\" of the map <map> makes the colour \"ff00ff\" transparent, which is not read; that colour is drawn "
          "as it is"}},
    };
    int written = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path =
            writeText("passed-" + std::to_string(++written) + ".tmx",
                      "<?xml version=\"1.0\"?><map version=\"1.10\" orientation=\"orthogonal\" width=\"2\" "
                      "height=\"2\" tilewidth=\"8\" tileheight=\"8\"" + c.mapAttributes + ">" + c.body + "</map>");
        // Tileset lines come first and in file order, then the single line for the map.
        std::string expected;
        for (const std::string& line : c.tilesetLines)
        {
            std::string named = line;
            // Puts the quoted path in place of the five characters of the marker. Each tileset
            // line must contain the marker: if find came back empty-handed, replace would throw.
            named.replace(named.find("<map>"), 5, "\"" + path + "\"");
            expected += "tesmo: TMXMapInfo: the tileset " + named + "\n";
        }
        if (*c.passedOver != '\0')
            expected += "tesmo: TMXMapInfo: the map \"" + path + "\" has what is not read, which is passed over: " +
                        c.passedOver + "\n";
        ::testing::internal::CaptureStdout();
        // The extent is read first on purpose. It has to stay silent and must not use up the map's
        // one naming, as the create below still has to write the lines. The second create then
        // adds nothing, which is why all three share one capture.
        EXPECT_TRUE(TMXMapInfo::extentOfFile(path).readable);
        TMXMapInfo* first = TMXMapInfo::create(path);
        TMXMapInfo* again = TMXMapInfo::create(path);
        EXPECT_EQ(expected, ::testing::internal::GetCapturedStdout());
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, again);
        // What is passed over changes nothing that is read.
        for (const TMXTilesetInfo* read : first->getTilesets())
        {
            // The collection has an image for each tile and none for the set, so there is no
            // single path to compare.
            if (read->_name != "icons")
            {
                // An image inside an image layer, such as sky.png, must not replace that of the
                // tileset read before it.
                EXPECT_EQ(pathOf("tiles.png"), read->_sourceImage) << read->_name;
            }
        }
        // "weather" belongs to an image layer or a group and "solid" to a collision shape. With
        // their owners passed over, the properties must not fall to the map.
        EXPECT_EQ(0u, first->getProperties().count("weather"));
        EXPECT_EQ(0u, first->getProperties().count("solid"));
        // Key 1 is first gid 1 plus id 0 and exists only for maps that name that tile, so it is
        // searched for instead of being taken with at, which would throw.
        const auto tile = first->getTileProperties().find(1);
        if (tile != first->getTileProperties().end())
        {
            EXPECT_EQ(0u, tile->second.asValueMap().count("solid"));
        }
        // The shapes of a tile are held in an objectgroup element too, one without a name. Had it
        // been taken for a group of the map, its name would fail here.
        for (const TMXObjectGroup* group : first->getObjectGroups())
            EXPECT_EQ("things", group->getGroupName());
    }
}

TEST_F(TMXMapInfoTest, WhatAMapTextAsksThatIsNotReadIsNamedUnlessTheFolderNamedTheSameTextLast)
{
    const std::string imageLayer = mapXml("<imagelayer name=\"sky\"/>");
    const std::string tinted = mapXml(layerXml("l", 1, 1, {0}, LayerEncoding::Csv, " tintcolor=\"#ff0000\""));
    const std::string imageLine = "tesmo: TMXMapInfo: the map (text in \"" + folder.string() +
                                  "\") has what is not read, which is passed over: image layers\n";
    const std::string tintLine = "tesmo: TMXMapInfo: the map (text in \"" + folder.string() +
                                 "\") has what is not read, which is passed over: tint colours\n";
    ::testing::internal::CaptureStdout();
    // The second reading is silent because the same text was named last. The tinted text then
    // takes its place, so the fourth reading names the first text again. One text is remembered,
    // not a list of them, which gives three lines for four reads.
    for (const std::string* text : {&imageLayer, &imageLayer, &tinted, &imageLayer})
        EXPECT_NE(nullptr, TMXMapInfo::createWithXML(*text, folder.string()));
    EXPECT_EQ(imageLine + tintLine + imageLine, ::testing::internal::GetCapturedStdout());
}

// The last text named is kept for each folder apart: one text read from two folders in turn is named
// once for each.
TEST_F(TMXMapInfoTest, TheSameMapTextFromAnotherFolderIsNamedForThatFolder)
{
    const std::string imageLayer = mapXml("<imagelayer name=\"sky\"/>");
    const std::string here = folder.string();
    // A folder inside the first one, so the two paths share their beginning and still have to be
    // told apart.
    const std::string other = (folder / "other").string();
    std::filesystem::create_directories(other);
    const auto imageLine = [](const std::string& from)
    {
        return "tesmo: TMXMapInfo: the map (text in \"" + from +
               "\") has what is not read, which is passed over: image layers\n";
    };
    ::testing::internal::CaptureStdout();
    // The folders alternate. If a single text and folder were remembered for the whole reader,
    // each read would push out the one before and four lines would be written instead of two.
    for (const std::string* from : {&here, &other, &here, &other})
        EXPECT_NE(nullptr, TMXMapInfo::createWithXML(imageLayer, *from));
    EXPECT_EQ(imageLine(here) + imageLine(other), ::testing::internal::GetCapturedStdout());
}

// Properties as the editor saves them, for every owner: a class-typed property reads empty and its
// members stay its own, whichever comes first; a multi-line string is the element's text.
TEST_F(TMXMapInfoTest, PropertiesReadTheirTextAndKeepClassMembersToThemselves)
{
    // Indented as the editor saves it: the white space inside a class-typed property is none of its value.
    const std::string classFirst =
        "<properties>\n  <property name=\"stats\" type=\"class\" propertytype=\"Stats\">\n   <properties>\n"
        "    <property name=\"hp\" type=\"int\" value=\"7\"/>\n    <property name=\"inner\" type=\"class\">\n"
        "     <properties>\n      <property name=\"deep\" value=\"1\"/>\n     </properties>\n    </property>\n"
        "   </properties>\n  </property>\n  <property name=\"hp\" type=\"int\" value=\"100\"/>\n"
        "<property name=\"story\">Once upon a time,\nthere was a map.</property>"
        "<property name=\"both\" value=\"attribute\">text</property><property name=\"empty\"></property>"
        "<property name=\"stray\" type=\"class\">text<properties><property name=\"x\" value=\"1\"/></properties>"
        "more</property></properties>";
    // The same properties with the map's own "hp" of 100 ahead of the class member "hp" of 7, the
    // reverse of the text above.
    const std::string ownFirst =
        "<properties><property name=\"hp\" type=\"int\" value=\"100\"/>"
        "<property name=\"stats\" type=\"class\"><properties><property name=\"hp\" value=\"7\"/></properties>"
        "</property><property name=\"story\">Once upon a time,\nthere was a map.</property>"
        "<property name=\"both\" value=\"attribute\"/><property name=\"empty\"/><property name=\"stray\" "
        "type=\"class\">text<properties/></property></properties>";
    // Describes a place properties can belong to: body wraps the property text in that owner's
    // elements, and properties finds the map where they should arrive.
    struct Owner
    {
        const char* name;
        std::function<std::string(const std::string&)> body;
        // Returns a reference into the read map. The lambdas below spell out their return type for
        // this reason: left to deduction they would return a copy, and the reference handed on
        // would point to a temporary already gone.
        std::function<const ValueMap&(const TMXMapInfo&)> properties;
    };
    // Left open for the tile's lambda to close. The tile has id 4, so its properties are kept
    // under 1 + 4 = 5.
    const std::string tileset = "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">";
    const Owner owners[] = {
        {"map", [](const std::string& p) { return p; }, [](const TMXMapInfo& i) -> const ValueMap& { return i.getProperties(); }},
        {"layer", [](const std::string& p) { return "<layer name=\"l\" width=\"1\" height=\"1\">" + p + "<data/></layer>"; },
         [](const TMXMapInfo& i) -> const ValueMap& { return i.getLayers().at(0)->getProperties(); }},
        {"object group", [](const std::string& p) { return "<objectgroup name=\"g\">" + p + "</objectgroup>"; },
         [](const TMXMapInfo& i) -> const ValueMap& { return i.getObjectGroups().at(0)->getProperties(); }},
        {"object",
         [](const std::string& p) { return "<objectgroup name=\"g\"><object name=\"o\" x=\"1\" y=\"1\">" + p + "</object></objectgroup>"; },
         [](const TMXMapInfo& i) -> const ValueMap& { return i.getObjectGroups().at(0)->getObjects().at(0).asValueMap(); }},
        {"tile", [&tileset](const std::string& p) { return tileset + "<tile id=\"4\">" + p + "</tile></tileset>"; },
         [](const TMXMapInfo& i) -> const ValueMap& { return i.getTileProperties().at(5).asValueMap(); }},
    };
    for (const Owner& owner : owners)
    {
        // Both orders are needed. Owners that keep the first value of a name would show a leaked 7
        // when the class comes first, and owners that keep the last, such as objects and tiles,
        // would show it when their own value comes first.
        for (const std::string* order : {&classFirst, &ownFirst})
        {
            SCOPED_TRACE(std::string(owner.name) + (order == &classFirst ? ", class first" : ", own first"));
            TMXMapInfo* info = read(owner.body(*order));
            ASSERT_NE(nullptr, info);
            const ValueMap& read = owner.properties(*info);
            // Checked with an ASSERT because at would throw on a missing key and hide which owner
            // and order had failed.
            ASSERT_EQ(1u, read.count("hp"));
            EXPECT_EQ("100", read.at("hp").asString());
            EXPECT_EQ("", read.at("stats").asString());
            EXPECT_EQ("Once upon a time,\nthere was a map.", read.at("story").asString());
            // The value attribute wins over text inside the element; the text counts when there is
            // no such attribute, as for "story".
            EXPECT_EQ("attribute", read.at("both").asString());
            EXPECT_EQ("", read.at("empty").asString());
            // Text beside a class-typed property's members is none of its value.
            EXPECT_EQ("", read.at("stray").asString());
            // These names occur only inside the class-typed property, one of them two levels deep,
            // so finding either means that nesting was lost.
            for (const char* member : {"inner", "deep"})
                EXPECT_EQ(0u, read.count(member));
            // Nothing of the owner's leaks to the map's either.
            if (std::string(owner.name) != "map")
            {
                // Skipped for the map itself, where the properties are supposed to arrive.
                EXPECT_TRUE(info->getProperties().empty());
            }
        }
    }
}

} // namespace
} // namespace tesmo::test
