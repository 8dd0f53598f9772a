/*
 * Builds tile maps from images written to a resource folder and checks what TileMapAtlas makes of
 * them. The fixture writes a 64 × 64 tile image before each test, and writeTga writes maps whose
 * red value numbers the tile of a cell, 0 meaning empty. TileMapAtlas::create then reads both by
 * name, so the files must be on disk before it is called. The tests look at the result from two
 * sides: the map's cells through getTileAt, and the quads to be drawn through the texture atlas.
 */
#include "effects/TileMapAtlas.h"

#include "TileMapFixtures.h"
#include "renderer/TextureAtlas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using RgbPixel = std::array<std::uint8_t, 3>;

class TileMapAtlasTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        TileMapResources::SetUp();
        // Four items of 16 × 16 per row and column.
        writePng("tiles.png", 64, 64);
    }

    // An uncompressed TGA of RGB pixels given bottom row first, as the map reads them.
    std::string writeTga(const std::string& name, int width, int height, const std::vector<RgbPixel>& pixels,
                         int depth = 24)
    {
        // The first 12 bytes of a TGA header: no image id, no colour map, type 2 (uncompressed
        // true colour), then an empty colour map description and an origin of 0, 0.
        Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // TGA sizes are 16-bit with the low byte first: a width of 1025 becomes 1, 4.
        file.push_back(static_cast<std::uint8_t>(width & 0xFF));
        file.push_back(static_cast<std::uint8_t>(width >> 8));
        file.push_back(static_cast<std::uint8_t>(height & 0xFF));
        file.push_back(static_cast<std::uint8_t>(height >> 8));
        file.push_back(static_cast<std::uint8_t>(depth));
        // A descriptor of 0 puts the origin at the bottom left, which makes the first pixel
        // written cell (0, 0).
        file.push_back(0);
        for (const RgbPixel& pixel : pixels)
        {
            if (depth == 16)
            {
                // Two bytes keep the file as long as its depth says; their colour does not matter,
                // since this depth serves the refusal test.
                file.insert(file.end(), {pixel[0], pixel[1]});
                continue;
            }
            // TGA stores blue, green, red.
            file.insert(file.end(), {pixel[2], pixel[1], pixel[0]});
            if (depth == 32)
                file.push_back(255);
        }
        const std::string path = pathOf(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the caller loads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return path;
    }

    // (0,0) red 1, (1,0) empty, (0,1) red 5, (1,1) red 3; green and blue carry the cell's number.
    TileMapAtlas* twoByTwo(int depth = 24)
    {
        writeTga("map.tga", 2, 2, {{1, 10, 11}, {0, 20, 21}, {5, 30, 31}, {3, 40, 41}}, depth);
        return TileMapAtlas::create("tiles.png", "map.tga", 16, 16);
    }

    // The index counts filled cells, not cells of the map: in twoByTwo cell (1, 1) is quad 2,
    // because (1, 0) has none.
    static const V3F_C4B_T2F_Quad& quad(TileMapAtlas* atlas, ssize_t index)
    {
        return atlas->getTextureAtlas()->getQuads()[index];
    }
};

TEST_F(TileMapAtlasTest, FilledCellsBecomeQuadsColumnByColumn)
{
    for (int depth : {24, 32})
    {
        TileMapAtlas* atlas = twoByTwo(depth);
        ASSERT_NE(nullptr, atlas) << depth;
        EXPECT_EQ(3, atlas->getTextureAtlas()->getTotalQuads());
        EXPECT_EQ(Vec3(0, 0, 0), quad(atlas, 0).bl.vertices);
        EXPECT_EQ(Vec3(0, 16, 0), quad(atlas, 1).bl.vertices);
        EXPECT_EQ(Vec3(16, 16, 0), quad(atlas, 2).bl.vertices);
        EXPECT_EQ(Vec3(32, 32, 0), quad(atlas, 2).tr.vertices);
        // Tile 5 of four per row: column 1, row 1.
        EXPECT_FLOAT_EQ(0.25f, quad(atlas, 1).tl.texCoords.u);
        // v grows downwards from the top of the image: row 1 of 16-pixel tiles in 64 pixels runs
        // from 0.25 to 0.5.
        EXPECT_FLOAT_EQ(0.25f, quad(atlas, 1).tl.texCoords.v);
        EXPECT_FLOAT_EQ(0.5f, quad(atlas, 1).br.texCoords.v);
        EXPECT_EQ(Size(32, 32), atlas->getContentSize());
        EXPECT_EQ(Color3B(5, 30, 31), atlas->getTileAt(Vec2(0, 1)));
    }
}

TEST_F(TileMapAtlasTest, SetTileChangesOnlyFilledCellsInsideTheMap)
{
    TileMapAtlas* atlas = twoByTwo();
    ASSERT_NE(nullptr, atlas);
    // Cell (1, 0) has red 0 and so no quad to change; the call must leave both the map and the
    // quad count alone.
    atlas->setTile(Color3B(2, 0, 0), Vec2(1, 0));
    EXPECT_EQ(Color3B(0, 20, 21), atlas->getTileAt(Vec2(1, 0)));
    EXPECT_EQ(3, atlas->getTextureAtlas()->getTotalQuads());
    atlas->setTile(Color3B(6, 7, 8), Vec2(1, 1));
    EXPECT_EQ(Color3B(6, 7, 8), atlas->getTileAt(Vec2(1, 1)));
    // Tile 6: column 2, row 1.
    EXPECT_FLOAT_EQ(0.5f, quad(atlas, 2).tl.texCoords.u);
    // Quad 0 still shows tile 1: column 1 of four.
    EXPECT_FLOAT_EQ(0.25f, quad(atlas, 0).tl.texCoords.u);
    // -0.5 would become 0 if cut to an integer before the range check, and 1e30 fits no int at
    // all.
    for (const Vec2& outside : {Vec2(2, 0), Vec2(0, 2), Vec2(-1, 0), Vec2(0, -0.5f), Vec2(1e30f, 0)})
    {
        EXPECT_EQ(Color3B(0, 0, 0), atlas->getTileAt(outside));
        atlas->setTile(Color3B(9, 9, 9), outside);
    }
    EXPECT_EQ(Color3B(1, 10, 11), atlas->getTileAt(Vec2(0, 0)));
}

TEST_F(TileMapAtlasTest, WithoutItsMapNothingChanges)
{
    TileMapAtlas* atlas = twoByTwo();
    ASSERT_NE(nullptr, atlas);
    atlas->releaseMap();
    // Copied, because quad returns a reference into the array that the following calls might
    // write.
    const Vec3 before = quad(atlas, 1).bl.vertices;
    atlas->setTile(Color3B(2, 0, 0), Vec2(0, 0));
    atlas->updateAtlasValues();
    EXPECT_EQ(Color3B(0, 0, 0), atlas->getTileAt(Vec2(0, 0)));
    EXPECT_EQ(before, quad(atlas, 1).bl.vertices);

    // Constructed without create, so it has neither map nor atlas; the reference from new is given
    // back by the release below.
    auto* unmade = new TileMapAtlas();
    unmade->updateAtlasValues();
    unmade->setTile(Color3B(1, 1, 1), Vec2(0, 0));
    EXPECT_EQ(Color3B(0, 0, 0), unmade->getTileAt(Vec2(0, 0)));
    unmade->release();
}

TEST_F(TileMapAtlasTest, MapsThatCannotBeDrawnAreRefused)
{
    // A good map with one filled cell, so that the refusals with a missing or narrow image are
    // down to the image.
    writeTga("map.tga", 2, 2, {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    writeTga("shallow.tga", 2, 2, {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 16);
    // At 8 pixels wide the image cannot hold one whole 16-pixel tile in a row.
    writePng("narrow.png", 8, 64);
    EXPECT_EQ(nullptr, TileMapAtlas::create("tiles.png", "missing.tga", 16, 16));
    EXPECT_EQ(nullptr, TileMapAtlas::create("missing.png", "map.tga", 16, 16));
    EXPECT_EQ(nullptr, TileMapAtlas::create("tiles.png", "shallow.tga", 16, 16));
    EXPECT_EQ(nullptr, TileMapAtlas::create("narrow.png", "map.tga", 16, 16));
    // Past the 16384 quads one draw reaches every cell has its quad; past what memory allows, none.
    writeTga("full.tga", 129, 128, std::vector<RgbPixel>(129 * 128, RgbPixel{1, 0, 0}));
    // 129 × 128 is 16512 cells, 128 more than 16384.
    TileMapAtlas* full = TileMapAtlas::create("tiles.png", "full.tga", 16, 16);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(129 * 128, full->getTextureAtlas()->getTotalQuads());
    writeTga("huge.tga", 1025, 1024, std::vector<RgbPixel>(1025 * 1024, RgbPixel{1, 0, 0}));
    EXPECT_EQ(nullptr, TileMapAtlas::create("tiles.png", "huge.tga", 16, 16));
    writeTga("wide.tga", 20, 10, std::vector<RgbPixel>(200, RgbPixel{0, 0, 0}));
    // A map of empty cells is still made: it has its size, 20 × 16 by 10 × 16, but no quads.
    TileMapAtlas* empty = TileMapAtlas::create("tiles.png", "wide.tga", 16, 16);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(Size(320, 160), empty->getContentSize());
    EXPECT_EQ(0, empty->getTextureAtlas()->getTotalQuads());
}

} // namespace
} // namespace tesmo::test
