// Tiles set and removed on large layers, and views scrolled over them: what the screen shows and
// what the layer answers, against a model of the cells the test keeps itself, and what the atlas
// holds meanwhile.

#include "effects/TMXLayer.h"

#include "TileMapFixtures.h"
#include "effects/TMXTiledMap.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// Tiles 1 to 4 of the tileset, their left and right halves: red|green, blue|white, yellow|cyan,
// magenta|grey.
const std::pair<Rgba, Rgba> kEditedTileHalves[] = {{Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}},
                                                   {Rgba{0, 0, 255, 255}, Rgba{255, 255, 255, 255}},
                                                   {Rgba{255, 255, 0, 255}, Rgba{0, 255, 255, 255}},
                                                   {Rgba{255, 0, 255, 255}, Rgba{128, 128, 128, 255}}};

// The map drawn this many times larger: 8-point tiles cover 32 pixels, halves 16.
constexpr float kEditScale = 4.0f;

// A layer as the test keeps it: every cell's GID, and where the file format puts its tile.
struct EditedLayer
{
    std::string orientation;
    int width;
    int height;
    // The map's tile size; the tileset's tiles are 8 × 8 points.
    float tileWidth;
    float tileHeight;
    std::vector<uint32_t> gids;

    // Cell (x, y) holds tile (x + 2y) % 4 + 1 whatever the layer's width, so that cells in the same
    // place on layers of two sizes have the same neighbours.
    EditedLayer(std::string kind, int columns, int rows, float mapTileWidth, float mapTileHeight)
        : orientation(std::move(kind)), width(columns), height(rows), tileWidth(mapTileWidth),
          tileHeight(mapTileHeight)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                gids.push_back(static_cast<uint32_t>((x + 2 * y) % 4 + 1));
    }

    uint32_t& at(int x, int y) { return gids[static_cast<size_t>(x + y * width)]; }

    // The bottom-left corner of the cell's tile in the layer, from the format's formulas.
    Vec2 corner(int x, int y) const
    {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        if (orientation == "isometric")
            return Vec2(tileWidth / 2 * (static_cast<float>(width) + fx - fy - 1),
                        tileHeight / 2 * (static_cast<float>(height) * 2 - fx - fy - 2));
        if (orientation == "hexagonal")
            return Vec2(fx * tileWidth * 3 / 4,
                        (static_cast<float>(height) - fy - 1) * tileHeight - (x % 2 == 1 ? tileHeight / 2 : 0.0f));
        return Vec2(fx * tileWidth, (static_cast<float>(height) - fy - 1) * tileHeight);
    }

    // A cell whose tile lies within a few cells of the point of the layer, from the format's formulas
    // turned round.
    std::pair<int, int> nearCell(double localX, double localY) const
    {
        double x = localX / tileWidth;
        double y = height - 1 - localY / tileHeight;
        if (orientation == "isometric")
        {
            const double across = 2 * localX / tileWidth - width + 1;
            const double down = 2 * height - 2 - 2 * localY / tileHeight;
            x = (across + down) / 2;
            y = (down - across) / 2;
        }
        else if (orientation == "hexagonal")
            x = localX / (tileWidth * 3 / 4);
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }

    // The colour at a point of the layer near cell (nearX, nearY): the tile of the last cell, in cell
    // order, whose 8 × 8 box holds the point (later cells are drawn over earlier ones), looked for
    // within `reach` cells each way; `clear` where none does.
    Rgba colourAt(double localX, double localY, int nearX, int nearY, const Rgba& clear, int reach = 8) const
    {
        for (int y = std::min(height - 1, nearY + reach); y >= std::max(0, nearY - reach); --y)
        {
            for (int x = std::min(width - 1, nearX + reach); x >= std::max(0, nearX - reach); --x)
            {
                const uint32_t gid = gids[static_cast<size_t>(x + y * width)];
                const Vec2 at = corner(x, y);
                const double intoX = localX - at.x;
                const double intoY = localY - at.y;
                if ((gid & kTMXFlippedMask) == 0 || intoX < 0 || intoX >= 8 || intoY < 0 || intoY >= 8)
                    continue;
                const std::pair<Rgba, Rgba>& halves = kEditedTileHalves[(gid & kTMXFlippedMask) - 1];
                const bool left = (intoX < 4) != ((gid & kTMXTileHorizontalFlag) != 0);
                return left ? halves.first : halves.second;
            }
        }
        return clear;
    }
};

class TMXLayerEditsTest : public TileMapResources
{
protected:
    void SetUp() override
    {
        TileMapResources::SetUp();
        std::vector<Rgba> left;
        std::vector<Rgba> right;
        for (const auto& [leftHalf, rightHalf] : kEditedTileHalves)
        {
            left.push_back(leftHalf);
            right.push_back(rightHalf);
        }
        writeHalvesTileset("tiles.png", 2, 2, 8, left, right);
        holder = Node::create();
        show(holder);
        clear = HeadlessGL::readPixel(0, 0);
    }

    TMXTiledMap* build(const EditedLayer& model)
    {
        const std::string text =
            mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", model.width, model.height, model.gids),
                   model.width, model.height, static_cast<int>(model.tileWidth), static_cast<int>(model.tileHeight),
                   model.orientation);
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
        if (map != nullptr)
        {
            holder->removeAllChildren();
            holder->addChild(map);
            map->setScale(kEditScale);
        }
        return map;
    }

    // The "ground" layer of the map the text holds, shown alone in the holder and drawn once; null
    // when the text makes no map.
    TMXLayer* shownGround(const std::string& text)
    {
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, folder.string());
        if (map == nullptr)
            return nullptr;
        holder->removeAllChildren();
        holder->addChild(map);
        pass();
        return map->getLayer("ground");
    }

    // Draws the map with cell (x, y)'s corner at the middle of the screen and compares every third
    // pixel of the 120 × 120 around it with the model; the number of pixels that differ.
    int mismatchesAround(TMXTiledMap* map, const EditedLayer& model, int x, int y)
    {
        const Vec2 corner = model.corner(x, y);
        const Vec2 position(320 - corner.x * kEditScale, 480 - corner.y * kEditScale);
        map->setPosition(position);
        pass();
        const std::vector<uint8_t> pixels = HeadlessGL::readPixels(260, 420, 120, 120);
        int mismatches = 0;
        for (int row = 0; row < 120; row += 3)
        {
            for (int column = 0; column < 120; column += 3)
            {
                const double localX = (260 + column + 0.5 - position.x) / kEditScale;
                const double localY = (420 + row + 0.5 - position.y) / kEditScale;
                const Rgba expected = model.colourAt(localX, localY, x, y, clear);
                const uint8_t* seen = pixels.data() + (static_cast<size_t>(row) * 120 + column) * 4;
                if (std::memcmp(seen, expected.data(), 4) != 0 && mismatches++ == 0)
                    ADD_FAILURE() << "cell " << x << ", " << y << ": pixel " << 260 + column << ", " << 420 + row
                                  << " is " << int(seen[0]) << "," << int(seen[1]) << "," << int(seen[2])
                                  << ", not " << int(expected[0]) << "," << int(expected[1]) << ","
                                  << int(expected[2]);
            }
        }
        return mismatches;
    }

    // Draws the map at the position and compares a pixel every 20 each way over the whole screen with
    // the model: a page of tiles the view uncovered but whose quads did not reach the GPU shows
    // wherever it lies. The number of pixels that differ.
    int mismatchesOnScreen(TMXTiledMap* map, const EditedLayer& model, const Vec2& position)
    {
        map->setPosition(position);
        pass();
        const std::vector<uint8_t> pixels = HeadlessGL::readPixels(0, 0, 640, 960);
        int mismatches = 0;
        for (int row = 10; row < 960; row += 20)
        {
            for (int column = 10; column < 640; column += 20)
            {
                const double localX = (column + 0.5 - position.x) / kEditScale;
                const double localY = (row + 0.5 - position.y) / kEditScale;
                const auto [nearX, nearY] = model.nearCell(localX, localY);
                // Tiles reach at most two cells from where nearCell puts a point (isometric ones are
                // twice as high as their cells).
                const Rgba expected = model.colourAt(localX, localY, nearX, nearY, clear, 4);
                const uint8_t* seen = pixels.data() + (static_cast<size_t>(row) * 640 + column) * 4;
                if (std::memcmp(seen, expected.data(), 4) != 0 && mismatches++ == 0)
                    ADD_FAILURE() << "at " << position.x << ", " << position.y << ": pixel " << column << ", " << row
                                  << " (near cell " << nearX << ", " << nearY << ") is " << int(seen[0]) << ","
                                  << int(seen[1]) << "," << int(seen[2]) << ", not " << int(expected[0]) << ","
                                  << int(expected[1]) << "," << int(expected[2]);
            }
        }
        return mismatches;
    }

    // The map's position that puts the corner of cell (x, y) at the middle of the screen.
    static Vec2 positionShowing(const EditedLayer& model, int x, int y)
    {
        const Vec2 corner = model.corner(x, y);
        return Vec2(320 - corner.x * kEditScale, 480 - corner.y * kEditScale);
    }

    // The cell near the point of the screen with the map at the position.
    static std::pair<int, int> cellAtScreen(const EditedLayer& model, const Vec2& position, float x, float y)
    {
        return model.nearCell((x - position.x) / kEditScale, (y - position.y) / kEditScale);
    }

    // Every cell of the rows y - 1 to y + 1 answers the model's GID, and a sprite for a tile alone.
    static void expectCellsAround(TMXLayer* layer, const EditedLayer& model, int y)
    {
        for (int row = std::max(0, y - 1); row <= std::min(model.height - 1, y + 1); ++row)
        {
            for (int x = 0; x < model.width; ++x)
            {
                const Vec2 cell(static_cast<float>(x), static_cast<float>(row));
                const uint32_t gid = model.gids[static_cast<size_t>(x + row * model.width)];
                TMXTileFlags_ flags = static_cast<TMXTileFlags_>(0);
                ASSERT_EQ(gid & kTMXFlippedMask, layer->getTileGIDAt(cell, &flags)) << x << ", " << row;
                ASSERT_EQ(gid & kTMXFlipedAll, static_cast<uint32_t>(flags)) << x << ", " << row;
            }
        }
    }

    Node* holder = nullptr;
    Rgba clear{};
};

// The same edits at the same places of a 5 × 5 layer and of a 300 × 300 one (90,000 tiles, pages of
// cells straddling its rows): the first cell changed and flipped in view, the last one emptied off the
// screen, a cell emptied and given another tile, and the whole row above it emptied, in the three
// orientations (isometric and hexagonal tiles overlap their neighbours, so the order they are drawn
// in shows). Each shows and answers as the model says.
TEST_F(TMXLayerEditsTest, EditsAnywhereInALargeLayerDrawAndReadBackAsOnASmallOne)
{
    struct Shape
    {
        const char* orientation;
        float tileWidth;
        float tileHeight;
    };
    // Isometric tiles twice as high as their cells, hexagonal columns 6 points apart.
    const Shape shapes[] = {{"orthogonal", 8, 8}, {"isometric", 8, 4}, {"hexagonal", 8, 8}};
    for (const Shape& shape : shapes)
    {
        for (const int side : {5, 300})
        {
            SCOPED_TRACE(testing::Message() << shape.orientation << " " << side << " × " << side);
            EditedLayer model(shape.orientation, side, side, shape.tileWidth, shape.tileHeight);
            TMXTiledMap* map = build(model);
            ASSERT_NE(nullptr, map);
            TMXLayer* layer = map->getLayer("ground");
            const int last = side - 1;
            const int middle = side / 2;
            // Shown before the edits, as a game's map is.
            EXPECT_EQ(0, mismatchesAround(map, model, 0, 0));
            EXPECT_EQ(0, mismatchesAround(map, model, middle, middle));

            // The first cell, in view, changed and flipped.
            layer->setTileGID(3, Vec2(0, 0), kTMXTileHorizontalFlag);
            model.at(0, 0) = 3 | kTMXTileHorizontalFlag;
            EXPECT_EQ(0, mismatchesAround(map, model, 0, 0));
            // The last cell emptied while the middle shows, then shown.
            layer->removeTileAt(Vec2(static_cast<float>(last), static_cast<float>(last)));
            model.at(last, last) = 0;
            EXPECT_EQ(0, mismatchesAround(map, model, last, last));
            EXPECT_EQ(nullptr, layer->getTileAt(Vec2(static_cast<float>(last), static_cast<float>(last))));
            // The middle cell emptied, shown, and given another tile.
            const Vec2 centre(static_cast<float>(middle), static_cast<float>(middle));
            layer->removeTileAt(centre);
            model.at(middle, middle) = 0;
            EXPECT_EQ(0, mismatchesAround(map, model, middle, middle));
            layer->setTileGID(4, centre);
            model.at(middle, middle) = 4;
            EXPECT_EQ(0, mismatchesAround(map, model, middle, middle));
            // The whole row above it emptied.
            for (int x = 0; x < side; ++x)
            {
                layer->removeTileAt(Vec2(static_cast<float>(x), static_cast<float>(middle - 1)));
                model.at(x, middle - 1) = 0;
            }
            EXPECT_EQ(0, mismatchesAround(map, model, middle, middle));
            EXPECT_EQ(0, mismatchesAround(map, model, 0, middle - 1));
            EXPECT_EQ(0, mismatchesAround(map, model, last, middle - 1));

            expectCellsAround(layer, model, 0);
            expectCellsAround(layer, model, middle - 1);
            expectCellsAround(layer, model, last);
            EXPECT_EQ(nullptr, layer->getTileAt(Vec2(0, static_cast<float>(middle - 1))));
            Sprite* centreTile = layer->getTileAt(centre);
            ASSERT_NE(nullptr, centreTile);
            EXPECT_EQ(layer->getPositionAt(centre), centreTile->getPosition());
            // Fetched as a sprite, the tile shows as before.
            EXPECT_EQ(0, mismatchesAround(map, model, middle, middle));
            drainPool();
        }
    }
}

// A 600 × 600 layer (360,000 tiles) shown at several places far apart and back: the atlas holds quads
// for about what the screen showed lately, not for the layer, and every place shows its tiles as the
// model says, also tiles changed while their place was off the screen and a tile sprite's, whose
// quad stays while the others' are given to other places.
TEST_F(TMXLayerEditsTest, ALargeMapShownFarAndWideHoldsQuadsForWhatTheScreenShows)
{
    EditedLayer model("orthogonal", 600, 600, 8, 8);
    TMXTiledMap* map = build(model);
    ASSERT_NE(nullptr, map);
    TMXLayer* layer = map->getLayer("ground");
    EXPECT_EQ(0, mismatchesAround(map, model, 2, 2));
    Sprite* kept = layer->getTileAt(Vec2(2, 3));
    ASSERT_NE(nullptr, kept);
    struct Place
    {
        int x;
        int y;
    };
    // At 4 pixels a point the screen shows 20 × 30 cells.
    const Place far[] = {{100, 100}, {300, 50}, {599, 599}, {0, 599}, {450, 300}, {200, 500}, {599, 0}};
    ssize_t mostQuads = 0;
    for (const Place& place : far)
    {
        EXPECT_EQ(0, mismatchesAround(map, model, place.x, place.y)) << place.x << ", " << place.y;
        mostQuads = std::max(mostQuads, layer->getTextureAtlas()->getCapacity());
    }
    // Changed while off the screen.
    layer->removeTileAt(Vec2(1, 1));
    model.at(1, 1) = 0;
    layer->setTileGID(4, Vec2(3, 3), kTMXTileHorizontalFlag);
    model.at(3, 3) = 4 | kTMXTileHorizontalFlag;
    for (const Place& place : far)
        EXPECT_EQ(0, mismatchesAround(map, model, place.x, place.y)) << place.x << ", " << place.y;
    EXPECT_EQ(0, mismatchesAround(map, model, 2, 2));
    EXPECT_EQ(kept, layer->getTileAt(Vec2(2, 3)));
    // Eight places of 20 × 30 cells, seen twice: room for a few thousand quads, not 360,000.
    EXPECT_LT(std::max(mostQuads, layer->getTextureAtlas()->getCapacity()), 20000);
    // The sprite still moves its tile: onto the emptied cell (1, 1).
    kept->setPosition(layer->getPositionAt(Vec2(1, 1)));
    model.at(1, 1) = model.at(2, 3);
    model.at(2, 3) = 0;
    EXPECT_EQ(0, mismatchesAround(map, model, 2, 2));
    layer->removeTileAt(Vec2(2, 3));
    model.at(1, 1) = 0;
    EXPECT_EQ(0, mismatchesAround(map, model, 2, 2));
}

// The shapes of the three orientations the scrolls go over: isometric tiles twice as high as their
// cells, hexagonal columns 6 points apart.
struct ScrolledShape
{
    const char* orientation;
    float tileWidth;
    float tileHeight;
};
const ScrolledShape kScrolledShapes[] = {{"orthogonal", 8, 8}, {"isometric", 8, 4}, {"hexagonal", 8, 8}};

// The map's positions of a scroll from `start`: a few frames of a fifth of a cell each, the view's
// cells mostly the same from one to the next, then frames of more than a cell each way, 60 rows (of
// 32 pixels) in all, twice the screen's height, so that pages met early give their slots to later ones.
std::vector<Vec2> scrollFrom(const Vec2& start)
{
    std::vector<Vec2> path{start};
    for (int frame = 0; frame < 6; ++frame)
        path.push_back(path.back() + Vec2(-5, 6));
    for (int frame = 0; frame < 30; ++frame)
        path.push_back(path.back() + Vec2(-37, 63));
    return path;
}

// The quads that went up to vertex buffers through the calls recorded.
long long quadsUploaded(const GLCallRecorder& calls)
{
    long long quads = 0;
    for (const std::vector<long long>& call : calls.arguments(&GLCallTable::bufferSubData))
        quads += call[0] == GL_ARRAY_BUFFER ? call[2] / static_cast<long long>(sizeof(V3F_C4B_T2F_Quad)) : 0;
    return quads;
}

// A view scrolled over a 300 × 300 layer, then back along the same way, then sent far off and back
// to where it started, shows every tile of the whole screen each frame: the pages it uncovers are
// written into slots other pages held (the slots stop growing at about twice what a view shows), so
// each page's quads must reach the GPU wherever its slot lies, and pages shown again after the view
// left them show their own tiles, not those of the pages their slots went to.
TEST_F(TMXLayerEditsTest, AScrollShowsEveryPageItUncoversThereAndBackInEveryOrientation)
{
    for (const ScrolledShape& shape : kScrolledShapes)
    {
        SCOPED_TRACE(shape.orientation);
        EditedLayer model(shape.orientation, 300, 300, shape.tileWidth, shape.tileHeight);
        TMXTiledMap* map = build(model);
        ASSERT_NE(nullptr, map);
        const std::vector<Vec2> path = scrollFrom(positionShowing(model, 60, 60));
        int mismatches = 0;
        // A frame uploads only the pages it uncovers: a fraction of the whole screen's, which the
        // first frame's atlas holds, as small at the end of the way as at its start (6 to 11 times
        // fewer here; every page given a slot so far, written again each frame, would soon be all).
        mismatches += mismatchesOnScreen(map, model, path.front());
        const ssize_t screenQuads = map->getLayer("ground")->getTextureAtlas()->getTotalQuads();
        for (size_t frame = 1; frame < path.size() && mismatches == 0; ++frame)
        {
            GLCallRecorder calls;
            mismatches += mismatchesOnScreen(map, model, path[frame]);
            EXPECT_LT(quadsUploaded(calls) * 4, screenQuads) << "frame " << frame << " of " << path.size();
        }
        for (size_t frame = path.size(); frame > 0 && mismatches == 0; --frame)
            mismatches += mismatchesOnScreen(map, model, path[frame - 1]);
        EXPECT_EQ(0, mismatches);
        const ssize_t capacity = map->getLayer("ground")->getTextureAtlas()->getCapacity();
        EXPECT_EQ(0, mismatchesOnScreen(map, model, positionShowing(model, 250, 200)));
        EXPECT_EQ(0, mismatchesOnScreen(map, model, positionShowing(model, 150, 280)));
        EXPECT_EQ(0, mismatchesOnScreen(map, model, path.front()));
        // Slots were taken back along the way: a few screens' worth of quads, not the 90,000 tiles.
        EXPECT_LT(capacity, 40000);
        drainPool();
    }
}

// Tiles edited while a view scrolls over a 300 × 300 layer: each frame a tile at the middle of the
// screen takes another tile, flipped or not, one at the edge the view moves towards is emptied, one
// ahead that a later frame uncovers is set and one behind that the way back shows again is changed;
// the whole screen shows the model each frame, there and back.
TEST_F(TMXLayerEditsTest, TilesEditedWhileAViewScrollsShowWhereverTheirPagesLie)
{
    for (const ScrolledShape& shape : kScrolledShapes)
    {
        SCOPED_TRACE(shape.orientation);
        EditedLayer model(shape.orientation, 300, 300, shape.tileWidth, shape.tileHeight);
        TMXTiledMap* map = build(model);
        ASSERT_NE(nullptr, map);
        TMXLayer* layer = map->getLayer("ground");
        const std::vector<Vec2> path = scrollFrom(positionShowing(model, 60, 60));
        const uint32_t looks[] = {1, 2 | kTMXTileHorizontalFlag, 3 | kTMXTileVerticalFlag, 4};
        const auto set = [&](std::pair<int, int> cell, uint32_t gid)
        {
            const auto [x, y] = cell;
            if (x < 0 || y < 0 || x >= model.width || y >= model.height)
                return;
            const Vec2 at(static_cast<float>(x), static_cast<float>(y));
            if ((gid & kTMXFlippedMask) == 0)
                layer->removeTileAt(at);
            else
                layer->setTileGID(gid & kTMXFlippedMask, at, static_cast<TMXTileFlags_>(gid & kTMXFlipedAll));
            model.at(x, y) = gid;
        };
        const size_t frames = path.size();
        int mismatches = 0;
        for (size_t frame = 0; frame < 2 * frames && mismatches == 0; ++frame)
        {
            const size_t along = frame < frames ? frame : 2 * frames - 1 - frame;
            const Vec2& position = path[along];
            const Vec2 ahead = path[std::min(along + 8, frames - 1)];
            const Vec2 behind = path[along >= 8 ? along - 8 : 0];
            set(cellAtScreen(model, position, 320, 480), looks[frame % 4]);
            set(cellAtScreen(model, position, 630, 20), 0);
            set(cellAtScreen(model, ahead, 330, 470), looks[(frame + 1) % 4]);
            set(cellAtScreen(model, behind, 310, 490), looks[(frame + 2) % 4]);
            mismatches += mismatchesOnScreen(map, model, position);
        }
        EXPECT_EQ(0, mismatches);
        drainPool();
    }
}

// The atlas position of the quad a layer draws for the cell with the whole layer in view; -1 for none.
ssize_t drawnQuadOf(TMXLayer* layer, int cell)
{
    std::vector<QuadRun> runs;
    layer->quadsInView(wholeLayerInView(layer), &runs);
    for (const QuadRun& run : runs)
        for (ssize_t quad = run.first; quad < run.end(); ++quad)
            if (layer->cellOfQuad(quad) == cell)
                return quad;
    return -1;
}

// A tile's quad is, byte for byte, the one its tile sprite writes once fetched with getTileAt and
// given the tile's flips: the tile neither moves nor changes when a script takes it, whatever its
// flips, the layer's opacity, the content scale factor or the vertex z of its cell.
TEST_F(TMXLayerEditsTest, ATileIsDrawnWithTheQuadItsSpriteWrites)
{
    struct Case
    {
        const char* what;
        float contentScale;
        std::string layerExtra;
    };
    const Case cases[] = {
        {"plain", 1.0f, {}},
        {"half opaque", 1.0f, " opacity=\"0.5\""},
        {"content scale 2", 2.0f, {}},
        {"automatic vertex z", 1.0f, "><properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties"},
    };
    const uint32_t flips[] = {0, kTMXTileHorizontalFlag, kTMXTileVerticalFlag,
                              kTMXTileHorizontalFlag | kTMXTileVerticalFlag};
    const std::unique_ptr<Director, void (*)(Director*)> scaleReset(director, [](Director* held)
                                                                    { held->setContentScaleFactor(1.0f); });
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.what);
        director->setContentScaleFactor(item.contentScale);
        // A 7 × 5 layer whose cells 3 to 6 hold tile 2 with each of the flips; the others tile 3.
        std::vector<uint32_t> gids(35, 3);
        for (size_t i = 0; i < 4; ++i)
            gids[3 + i] = 2 | flips[i];
        const std::string text = mapXml(tilesetXml(1, "tiles.png") +
                                            layerXml("ground", 7, 5, gids, LayerEncoding::Zlib, item.layerExtra),
                                        7, 5, 8, 8);
        TMXLayer* layer = shownGround(text);
        ASSERT_NE(nullptr, layer);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(testing::Message() << "flips " << std::hex << flips[i]);
            const int cell = static_cast<int>(3 + i);
            const ssize_t quad = drawnQuadOf(layer, cell);
            ASSERT_GE(quad, 0);
            const V3F_C4B_T2F_Quad drawn = layer->getTextureAtlas()->getQuads()[quad];
            const Vec2 at(static_cast<float>(cell % 7), static_cast<float>(cell / 7));
            Sprite* sprite = layer->getTileAt(at);
            ASSERT_NE(nullptr, sprite);
            // Fetched sprites do not take the GID's flips; setting them again (after other ones, since the
            // same flags change nothing) gives them.
            if (flips[i] != 0)
            {
                layer->setTileGID(2, at, static_cast<TMXTileFlags_>(kTMXTileDiagonalFlag));
                layer->setTileGID(2, at, static_cast<TMXTileFlags_>(flips[i]));
            }
            pass();
            ASSERT_EQ(quad, sprite->getAtlasIndex());
            const V3F_C4B_T2F_Quad written = layer->getTextureAtlas()->getQuads()[quad];
            EXPECT_EQ(0, std::memcmp(&drawn, &written, sizeof drawn));
            EXPECT_EQ(drawn.bl.vertices, written.bl.vertices);
            EXPECT_EQ(drawn.tr.vertices, written.tr.vertices);
            EXPECT_EQ(drawn.tl.texCoords.u, written.tl.texCoords.u);
            EXPECT_EQ(drawn.tl.texCoords.v, written.tl.texCoords.v);
        }
        drainPool();
    }
}

// A tile set in an empty cell moves up the quads of the later tiles of its page, a tile sprite's
// with them: the sprite then writes its own tile's quad, not the new one's. On a 7 × 5 layer whose
// cell 3 alone is empty, cell 4's sprite is quad 3 (cells 0 to 2 come before), and 4 once cell 3
// holds a tile.
TEST_F(TMXLayerEditsTest, ATileSpriteAfterACellGivenATileMovesUpWithItsQuad)
{
    std::vector<uint32_t> gids(35, 3);
    gids[3] = 0;
    gids[4] = 2;
    const std::string text = mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 7, 5, gids), 7, 5, 8, 8);
    TMXLayer* layer = shownGround(text);
    ASSERT_NE(nullptr, layer);
    Sprite* sprite = layer->getTileAt(Vec2(4, 0));
    ASSERT_NE(nullptr, sprite);
    ASSERT_EQ(3, sprite->getAtlasIndex());
    layer->setTileGID(1, Vec2(3, 0));
    sprite->setOpacity(100);
    pass();
    EXPECT_EQ(4, sprite->getAtlasIndex());
    EXPECT_EQ(3, drawnQuadOf(layer, 3));
    EXPECT_EQ(4, drawnQuadOf(layer, 4));
    const V3F_C4B_T2F_Quad* quads = layer->getTextureAtlas()->getQuads();
    EXPECT_EQ(24.0f, quads[3].bl.vertices.x);
    EXPECT_EQ(255, quads[3].bl.colors.a);
    EXPECT_EQ(32.0f, quads[4].bl.vertices.x);
    EXPECT_EQ(100, quads[4].bl.colors.a);
    drainPool();
}

} // namespace
} // namespace tesmo::test
