// The meshes of the two grids, their sizes, flips, reuse and the accessors' bounds.

#include "core/Director.h"
#include "core/math/Mat4.h"
#include "effects/GridTestSupport.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

// Builds Grid3D and TiledGrid3D meshes over small textures or the window and checks their
// vertices, texture coordinates and indices. A grid keeps the size asked for apart from the size
// of the mesh it has built: setGridSize changes the first, and a rebuild, by calculateVertexPoints
// or a changed flip flag, brings the mesh after it if the size is accepted. Each mesh has original
// vertices and current ones, and reuse copies the current over the original. Tests that change the
// director's window size or scale put it back themselves.
class GridMeshTest : public GridViewTest
{
protected:
    // An autoreleased texture of zeros.
    static Texture2D* texture(int width, int height)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 0);
        auto* made = new Texture2D();
        // The texture's size in points equals its pixels, so the tests can work out cell steps
        // straight from width and height.
        EXPECT_TRUE(made->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                       Texture2D::PixelFormat::RGBA8888, width, height, Size(width, height)));
        made->autorelease();
        return made;
    }
};

// Indices are 16 bits wide, which allows 65536 vertices. A Grid3D shares vertices between cells
// and needs (w + 1) * (h + 1); a tiled grid needs 4 * w * h. So 256 by 256 cells fail with 66049
// vertices, and 129 by 128 tiles fail with 66048 corners.
TEST_F(GridMeshTest, SizesAreMadeOnlyWhenWholeAndIndexable)
{
    struct Case
    {
        const char* name;
        Size size;
        bool grid3D;
        bool made;
    };
    const Case cases[] = {
        {"fraction", Size(1.5f, 2.0f), true, false},
        {"fraction, tiled", Size(2.0f, 1.5f), false, false},
        {"zero", Size(0.0f, 3.0f), true, false},
        {"zero, tiled", Size(3.0f, 0.0f), false, false},
        {"negative", Size(-2.0f, 3.0f), true, false},
        {"257 by 257 vertices", Size(256.0f, 256.0f), true, false},
        {"256 by 256 vertices", Size(255.0f, 255.0f), true, true},
        {"66048 tile corners", Size(129.0f, 128.0f), false, false},
        {"65536 tile corners", Size(128.0f, 128.0f), false, true},
    };
    Texture2D* picture = texture(64, 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridBase* grid = c.grid3D ? static_cast<GridBase*>(Grid3D::create(c.size, picture, false))
                                  : static_cast<GridBase*>(TiledGrid3D::create(c.size, picture, false));
        EXPECT_EQ(c.made, grid != nullptr);
    }
    // The same size check applies when no texture is given and the grid would cover the window.
    EXPECT_EQ(nullptr, Grid3D::create(Size(1.5f, 1.0f)));
    EXPECT_NE(nullptr, Grid3D::create(Size(2.0f, 2.0f)));
}

TEST_F(GridMeshTest, MeshLayoutsFollowTheCellOrder)
{
    Texture2D* picture = texture(64, 32);
    Grid3D* one = Grid3D::create(Size(1, 1), picture, false);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(12u, one->getVertices().size());
    EXPECT_EQ(8u, one->getTexCoordinates().size());
    // Vertices are numbered up each column, then on to the next: 0 is (0, 0), 1 is (0, 1), 2 is
    // (1, 0) and 3 is (1, 1). The two triangles share the edge from 2 to 1.
    EXPECT_EQ((std::vector<GLushort>{0, 2, 1, 2, 3, 1}), one->getIndices());
    EXPECT_EQ(Vec3(64, 32, 0), one->getOriginalVertex(Vec2(1, 1)));

    Grid3D* two = Grid3D::create(Size(2, 1), picture, false);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(18u, two->getVertices().size());
    // Each cell takes six indices, so the second starts at 6. Its values are the first cell's plus
    // 2, the number of vertices in a column one cell high.
    const std::vector<GLushort> secondCell(two->getIndices().begin() + 6, two->getIndices().end());
    EXPECT_EQ((std::vector<GLushort>{2, 4, 3, 4, 5, 3}), secondCell);
    EXPECT_EQ(Vec3(32, 32, 0), two->getOriginalVertex(Vec2(1, 1)));

    TiledGrid3D* tiled = TiledGrid3D::create(Size(1, 1), picture, false);
    ASSERT_NE(nullptr, tiled);
    // Tiles share no corners. Each has four of its own in the order bottom left, bottom right, top
    // left, top right, and this order also fixes where a corner's texture coordinates lie.
    EXPECT_EQ((std::vector<GLushort>{0, 1, 2, 1, 2, 3}), tiled->getIndices());
    const Quad3 tile = tiled->getOriginalTile(Vec2(0, 0));
    EXPECT_EQ(Vec3(0, 0, 0), tile.bl);
    EXPECT_EQ(Vec3(64, 0, 0), tile.br);
    EXPECT_EQ(Vec3(0, 32, 0), tile.tl);
    EXPECT_EQ(Vec3(64, 32, 0), tile.tr);
}

TEST_F(GridMeshTest, FlippingMirrorsTheTextureRowsAndRebuildsOnlyOnChange)
{
    Texture2D* picture = texture(32, 64);
    Grid3D* grid = Grid3D::create(Size(1, 4), picture, false);
    ASSERT_NE(nullptr, grid);
    // Vertex (0, 1) lies at height 16.
    EXPECT_FLOAT_EQ(16.0f / 64.0f, grid->getTexCoordinates()[1 * 2 + 1]);

    // The moved vertex serves as a marker: it survives if nothing is rebuilt and returns to its
    // flat place if the mesh is made anew.
    grid->setVertex(Vec2(0, 1), Vec3(5, 5, 5));
    grid->setTextureFlipped(false);
    EXPECT_EQ(Vec3(5, 5, 5), grid->getVertex(Vec2(0, 1))) << "an equal flag rebuilds nothing";

    // A changed flag rebuilds the whole mesh, so any deformation is lost along with the old
    // coordinates. Heights are mirrored: 16 of 64 becomes 0.75, and the bottom row becomes 1.
    grid->setTextureFlipped(true);
    EXPECT_EQ(Vec3(0, 16, 0), grid->getVertex(Vec2(0, 1)));
    EXPECT_FLOAT_EQ((64.0f - 16.0f) / 64.0f, grid->getTexCoordinates()[1 * 2 + 1]);
    EXPECT_FLOAT_EQ(1.0f, grid->getTexCoordinates()[1]);

    TiledGrid3D* tiled = TiledGrid3D::create(Size(1, 4), picture, true);
    ASSERT_NE(nullptr, tiled);
    // Tile (0, 1): bottom corners at height 16, top corners at 32.
    EXPECT_FLOAT_EQ((64.0f - 16.0f) / 64.0f, tiled->getTexCoordinates()[8 + 1]);
    EXPECT_FLOAT_EQ((64.0f - 32.0f) / 64.0f, tiled->getTexCoordinates()[8 + 5]);
}

TEST_F(GridMeshTest, ReuseCopiesTheDeformationWhileTheCounterAllows)
{
    Texture2D* picture = texture(32, 32);
    for (GridBase* grid : {static_cast<GridBase*>(Grid3D::create(Size(2, 2), picture, false)),
                           static_cast<GridBase*>(TiledGrid3D::create(Size(2, 2), picture, false))})
    {
        ASSERT_NE(nullptr, grid);
        // Exactly one of the two casts succeeds for each grid, and the lambdas below pick the
        // matching accessors by it.
        auto* mesh3D = dynamic_cast<Grid3D*>(grid);
        auto* tiled = dynamic_cast<TiledGrid3D*>(grid);
        auto deform = [&]()
        {
            if (mesh3D != nullptr)
                mesh3D->setVertex(Vec2(1, 1), Vec3(1, 2, 3));
            else
                tiled->setTile(Vec2(1, 1), Quad3{Vec3(1, 2, 3), Vec3(), Vec3(), Vec3()});
        };
        auto original = [&]() {
            return mesh3D != nullptr ? mesh3D->getOriginalVertex(Vec2(1, 1))
                                     : tiled->getOriginalTile(Vec2(1, 1)).bl;
        };
        const Vec3 flat = original();
        deform();
        grid->reuse();
        EXPECT_EQ(flat, original()) << "a counter of 0 copies nothing";

        // With a counter of 2, one reuse copies the current vertices over the original ones and
        // leaves 1.
        grid->setReuseGrid(2);
        grid->reuse();
        EXPECT_EQ(Vec3(1, 2, 3), original());
        EXPECT_EQ(1, grid->getReuseGrid());
    }
}

// Drawing and reuse go by the mesh that was built and not by the size asked for, so a refused size
// must leave both the buffers and getMeshSize as they were.
TEST_F(GridMeshTest, ARebuildKeepsTheBuiltMeshWhenTheSizeIsRefused)
{
    Texture2D* picture = texture(64, 64);
    Grid3D* grid = Grid3D::create(Size(4, 4), picture, false);
    TiledGrid3D* tiled = TiledGrid3D::create(Size(4, 4), picture, false);
    ASSERT_NE(nullptr, grid);
    ASSERT_NE(nullptr, tiled);

    grid->setGridSize(Size(6, 6));
    // Four by four cells have 5 * 5 = 25 vertices of three floats each.
    EXPECT_EQ(25u * 3, grid->getVertices().size()) << "setGridSize alone rebuilds nothing";
    EXPECT_EQ(Size(4, 4), grid->getMeshSize());

    // The first size needs 301 * 301 = 90601 vertices, or 360000 tile corners, and the second is
    // not whole, so both kinds of grid refuse both.
    for (const Size& refused : {Size(300, 300), Size(1.5f, 1.5f)})
    {
        for (GridBase* each : {static_cast<GridBase*>(grid), static_cast<GridBase*>(tiled)})
        {
            each->setGridSize(refused);
            // Toggling the flag asks for a rebuild just as calculateVertexPoints does, so both
            // ways meet the refused size.
            each->setTextureFlipped(!each->isTextureFlipped());
            each->calculateVertexPoints();
            // The refused size is still set here, so drawing with it would run past the buffers of
            // the 4 by 4 mesh.
            each->blit();
            each->setReuseGrid(1);
            each->reuse();
            EXPECT_EQ(Size(4, 4), each->getMeshSize());
        }
        EXPECT_EQ(25u * 3, grid->getVertices().size());
        EXPECT_EQ(16u * 12, tiled->getVertices().size());
    }

    const std::vector<GLfloat> before = grid->getVertices();
    const std::vector<GLfloat> tilesBefore = tiled->getVertices();
    // Vertices run from 0 to 4 on each axis, and each axis needs its own check: (0, 5) would give
    // index 5 in the flat array, which is the valid vertex (1, 0). The last position is so large
    // that its index would overflow an int.
    for (const Vec2& outside : {Vec2(5, 0), Vec2(0, 5), Vec2(-1, 0), Vec2(4.5f, 4), Vec2(1e9f, 1e9f)})
    {
        grid->setVertex(outside, Vec3(7, 7, 7));
        EXPECT_EQ(Vec3(), grid->getOriginalVertex(outside));
        EXPECT_EQ(Vec3(), grid->getVertex(outside));
    }
    // Tiles run from 0 to 3, one fewer than vertices, so 4 is already outside. By the flat
    // numbering (0, 4) would land on tile (1, 0).
    for (const Vec2& outside : {Vec2(4, 0), Vec2(0, 4), Vec2(-1, 0), Vec2(1e9f, 0)})
    {
        tiled->setTile(outside, Quad3{Vec3(7, 7, 7), Vec3(7, 7, 7), Vec3(7, 7, 7), Vec3(7, 7, 7)});
        EXPECT_EQ(Vec3(), tiled->getOriginalTile(outside).tr);
    }
    EXPECT_EQ(before, grid->getVertices());
    EXPECT_EQ(tilesBefore, tiled->getVertices());

    // After the refusals a good size still rebuilds, giving 4 * 3 = 12 vertices.
    grid->setGridSize(Size(3, 2));
    grid->calculateVertexPoints();
    EXPECT_EQ(Size(3, 2), grid->getMeshSize());
    EXPECT_EQ(12u * 3, grid->getVertices().size());
}

TEST_F(GridMeshTest, UninitialisedGridsDoNothing)
{
    for (GridBase* grid :
         {static_cast<GridBase*>(new Grid3D()), static_cast<GridBase*>(new TiledGrid3D()), new GridBase()})
    {
        // The size itself is acceptable, so the empty mesh size checked below comes from the
        // missing initialisation and not from a refusal.
        grid->setGridSize(Size(3, 3));
        grid->beforeDraw();
        grid->afterDraw(nullptr);
        grid->blit();
        grid->setReuseGrid(1);
        grid->reuse();
        grid->calculateVertexPoints();
        grid->setTextureFlipped(true);
        EXPECT_FALSE(grid->isInitialized());
        EXPECT_EQ(Size(), grid->getMeshSize());
        grid->release();
    }
}

// Passing a null texture fails, whereas leaving the argument out makes the grid create one for the
// window.
TEST_F(GridMeshTest, InitialisationFailsWithoutATexture)
{
    EXPECT_EQ(nullptr, Grid3D::create(Size(2, 2), nullptr, false));
    EXPECT_EQ(nullptr, TiledGrid3D::create(Size(2, 2), nullptr, false));
    EXPECT_EQ(nullptr, GridBase::create(Size(2, 2), nullptr, false));

    const Size window = director->getWinSize();
    director->setWinSize(Size(0, 0));
    // An EXPECT and not an ASSERT, so that the next line always restores the window size of the
    // shared director.
    EXPECT_EQ(nullptr, Grid3D::create(Size(2, 2))) << "an empty window has no screen texture";
    director->setWinSize(window);
}

TEST_F(GridMeshTest, InitialisingAgainLetsGoOfTheFirstTexture)
{
    Texture2D* first = texture(32, 32);
    Texture2D* second = texture(64, 64);
    Grid3D* grid = Grid3D::create(Size(2, 2), first, false);
    ASSERT_NE(nullptr, grid);
    // Counted while the grid holds the texture, so one less after the second initialisation means
    // exactly the grid's own reference was given back.
    const unsigned int held = first->getReferenceCount();
    ASSERT_TRUE(grid->initWithSize(Size(3, 1), second, false));
    EXPECT_EQ(held - 1, first->getReferenceCount());
    EXPECT_EQ(second, grid->getTexture());
    EXPECT_EQ(Size(3, 1), grid->getMeshSize());
    EXPECT_EQ(8u * 3, grid->getVertices().size());

    // The size has to be checked before the texture is swapped; otherwise a failed call would
    // leave the grid with a new texture and an old mesh.
    EXPECT_FALSE(grid->initWithSize(Size(0.5f, 1), first, false));
    EXPECT_EQ(second, grid->getTexture()) << "a refused size keeps what the grid held";
}

TEST_F(GridMeshTest, ScreenGridsCoverTheWindowInPowerOfTwoTextures)
{
    Grid3D* grid = Grid3D::create(Size(4, 2));
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(256, grid->getTexture()->getPixelsWide());
    // The window is 256 points on each side: 256 / 4 = 64 across and 256 / 2 = 128 up.
    EXPECT_EQ(Vec2(64, 128), grid->getStep());
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(0, grid->getReuseGrid());
}

TEST_F(GridMeshTest, ScreenGridCellsCoverTheWindowNotThePadding)
{
    // 256 points at scale 1.5 are 384 pixels, padded to a 512-pixel texture.
    const float savedScale = director->getContentScaleFactor();
    director->setContentScaleFactor(1.5f);
    Grid3D* grid = Grid3D::create(Size(4, 2));
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // would carry the scale into later ones.
    director->setContentScaleFactor(savedScale);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(512, grid->getTexture()->getPixelsWide());
    // Cells are measured in points: the window's 256, not the padded texture's 341.
    EXPECT_EQ(Vec2(64, 128), grid->getStep());
    // Vertex (4, 2) is the mesh's far corner and has to meet the window's corner exactly.
    EXPECT_EQ(Vec3(256, 256, 0), grid->getOriginalVertex(Vec2(4, 2)));
}

TEST_F(GridMeshTest, DeactivatingRestoresTheDirectorsProjection)
{
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(nullptr, grid);
    // A copy of the matrix, so that it still shows the old projection after the director's has
    // changed.
    const Mat4 projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    grid->setActive(true);
    grid->set2DProjection();
    EXPECT_NE(projection, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
    // Activating again must not reset the projection; the restoring belongs to setActive(false)
    // alone.
    grid->setActive(true);
    EXPECT_NE(projection, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION))
        << "activating does nothing else";
    grid->setActive(false);
    EXPECT_EQ(projection, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

} // namespace
} // namespace tesmo::test
