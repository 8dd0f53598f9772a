#include "AllocationCounter.h"
#include "BenchDirector.h"
#include "SceneReads.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "editor-support/studio/SceneReader.h"
#include "effects/TMXLayer.h"
#include "effects/TMXTiledMap.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kSide = 128;

using tesmo::bench::directorWithView;

std::string base64Of(const std::vector<unsigned char>& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        const uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0})
            text += alphabet[(group >> shift) & 63];
    }
    if (i < bytes.size())
    {
        const bool two = bytes.size() - i == 2;
        const uint32_t group = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += two ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// A width × height layer's GIDs as base64 of a zlib stream; every `gap`-th cell is empty.
std::string zlibLayer(const std::string& name, int gap, int width = kSide, int height = kSide)
{
    std::vector<unsigned char> raw;
    for (int i = 0; i < width * height; ++i)
    {
        const uint32_t gid = gap > 0 && i % gap == 0 ? 0 : static_cast<uint32_t>(i % 4 + 1);
        for (int shift = 0; shift < 32; shift += 8)
            raw.push_back(static_cast<unsigned char>(gid >> shift));
    }
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(length);
    compress2(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
    packed.resize(length);
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><data encoding=\"base64\" compression=\"zlib\">" + base64Of(packed) +
           "</data></layer>";
}

// The map text and the folder holding its tileset image.
struct MapSource
{
    std::string folder;
    std::string text;
};

const MapSource& mapSource()
{
    static const MapSource source = []
    {
        MapSource made;
        // The writable folder: a tileset image elsewhere is refused.
        made.folder = (std::filesystem::path(tesmo::FileUtils::getInstance()->getWritablePath()) /
                       ("tesmo-tilemap-bench-" + std::to_string(::getpid())))
                          .string();
        std::filesystem::create_directories(made.folder);
        std::vector<unsigned char> pixels(16 * 16 * 4, 0xFF);
        auto* image = new tesmo::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
        image->saveToFile(made.folder + "/tiles.png", false);
        image->release();
        made.text = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"128\" height=\"128\" "
                    "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" "
                    "tileheight=\"8\"><image source=\"tiles.png\"/></tileset>" +
                    zlibLayer("full", 0) + zlibLayer("sparse", 3) + "</map>";
        return made;
    }();
    return source;
}

tesmo::TMXTiledMap* buildMap()
{
    return tesmo::TMXTiledMap::createWithXML(mapSource().text, mapSource().folder);
}

// A width × height map of six layers of 16-point tiles, the upper ones sparser, as a role-playing
// game's ground, paths, walls, decoration, roofs and shadows.
tesmo::TMXTiledMap* buildLayeredMap(int width, int height)
{
    std::string text = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"" + std::to_string(width) +
                       "\" height=\"" + std::to_string(height) +
                       "\" tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" "
                       "tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>";
    for (const int gap : {0, 0, 2, 3, 5, 7})
        text += zlibLayer("layer" + std::to_string(gap), gap, width, height);
    return tesmo::TMXTiledMap::createWithXML(text + "</map>", mapSource().folder);
}

// The map retained, with the autoreleased objects of its making let go; null, the benchmark skipped,
// when it did not build its layers.
tesmo::TMXTiledMap* keptIfBuilt(benchmark::State& state, tesmo::TMXTiledMap* map, int layers)
{
    if (map == nullptr || map->getChildrenCount() != layers)
    {
        state.SkipWithError("the map did not build");
        return nullptr;
    }
    map->retain();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return map;
}

// The quads the map's layers hold in their atlases: those of the cells the views showed lately.
size_t quadsHeld(tesmo::TMXTiledMap* map)
{
    size_t held = 0;
    for (tesmo::Node* layer : map->getChildren())
        held += static_cast<size_t>(static_cast<tesmo::TMXLayer*>(layer)->getTextureAtlas()->getTotalQuads());
    return held;
}

// Parse, inflate and setupTiles of a 128 × 128 map of two zlib layers.
void BM_TileMapBuild(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    for (auto _ : state)
    {
        tesmo::TMXTiledMap* map = buildMap();
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        if (map == nullptr || map->getChildrenCount() != 2)
            state.SkipWithError("the map did not build");
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TileMapBuild)->Unit(benchmark::kMillisecond);

// Visit plus render of that map per frame, the driver's draw calls left out; a steady frame
// allocates nothing.
void BM_TileMapFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::TMXTiledMap* map = buildMap();
    if (map == nullptr)
    {
        state.SkipWithError("the map did not build");
        return;
    }
    map->retain();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    size_t frames = 0;
    for (auto _ : state)
    {
        map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        ++frames;
    }
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    tesmo::glCalls = driver;
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapFrame)->Unit(benchmark::kMicrosecond);

// One frame (visit plus render, the driver's draw calls left out) of a six-layer map scrolled across
// the 640 × 960 screen a few points a frame, diagonally, wrapping at the map's far edge. Argument 0
// is a map of the screen's size (40 × 60 tiles), the cost to come near; the others are square maps
// of that side. Counters: quads drawn and skipped a frame, and the quads the map holds.
void BM_TileMapScroll(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    const int side = static_cast<int>(state.range(0));
    const int width = side > 0 ? side : 40;
    const int height = side > 0 ? side : 60;
    tesmo::TMXTiledMap* map = keptIfBuilt(state, buildLayeredMap(width, height), 6);
    if (map == nullptr)
        return;
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    const float rangeX = std::max(0.0f, static_cast<float>(width * 16 - 640));
    const float rangeY = std::max(0.0f, static_cast<float>(height * 16 - 960));
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    float travelled = 0.0f;
    double drawn = 0.0;
    size_t frames = 0;
    for (auto _ : state)
    {
        travelled += 7.0f;
        map->setPosition(-(rangeX > 0.0f ? std::fmod(travelled, rangeX) : 0.0f),
                         -(rangeY > 0.0f ? std::fmod(travelled * 1.5f, rangeY) : 0.0f));
        map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        drawn += static_cast<double>(renderer->getDrawnVertices()) / 6.0;
        ++frames;
    }
    tesmo::glCalls = driver;
    const size_t held = quadsHeld(map);
    const double perFrame = frames > 0 ? drawn / static_cast<double>(frames) : 0.0;
    state.counters["quads_drawn"] = perFrame;
    state.counters["quads_skipped"] = static_cast<double>(held) - perFrame;
    state.counters["quads_held"] = static_cast<double>(held);
    map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapScroll)->Arg(0)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

// A map's orientation as the benchmarks name it, with its tile size and the side of a map that just
// covers the 640 × 960 screen with the view at its middle.
struct Orientation
{
    const char* name;
    int tileWidth;
    int tileHeight;
    int screenWidth;
    int screenHeight;
};

const Orientation kOrientations[] = {
    {"orthogonal", 16, 16, 40, 60},
    {"isometric", 64, 32, 40, 40},
    // Columns 24 points apart, odd ones half a tile lower.
    {"hexagonal", 32, 32, 28, 31},
};

// A 2 × 2 tile image of the orientation's tile size, written once.
std::string tilesetImage(const Orientation& orientation)
{
    const std::string name =
        "tiles" + std::to_string(orientation.tileWidth) + "x" + std::to_string(orientation.tileHeight) + ".png";
    const std::string path = mapSource().folder + "/" + name;
    if (!std::filesystem::exists(path))
    {
        const int width = orientation.tileWidth * 2;
        const int height = orientation.tileHeight * 2;
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 0xFF);
        auto* image = new tesmo::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false);
        image->saveToFile(path, false);
        image->release();
    }
    return name;
}

tesmo::TMXTiledMap* buildOrientedMap(const Orientation& orientation, int width, int height, int layers)
{
    const std::string tileWidth = std::to_string(orientation.tileWidth);
    const std::string tileHeight = std::to_string(orientation.tileHeight);
    std::string text = "<?xml version=\"1.0\"?><map orientation=\"" + std::string(orientation.name) +
                       "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                       "\" tilewidth=\"" + tileWidth + "\" tileheight=\"" + tileHeight +
                       "\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"" + tileWidth + "\" tileheight=\"" +
                       tileHeight + "\"><image source=\"" + tilesetImage(orientation) + "\"/></tileset>";
    for (int layer = 0; layer < layers; ++layer)
        text += zlibLayer("layer" + std::to_string(layer), 0, width, height);
    return tesmo::TMXTiledMap::createWithXML(text + "</map>", mapSource().folder);
}

// The middle of what the map's tiles cover, in the map's space.
tesmo::Vec2 middleOfTiles(tesmo::TMXLayer* layer)
{
    const float width = layer->getLayerSize().width;
    const float height = layer->getLayerSize().height;
    const tesmo::Size tile = layer->getMapTileSize();
    const tesmo::Vec2 corners[] = {layer->getPositionAt(tesmo::Vec2(0, 0)),
                                   layer->getPositionAt(tesmo::Vec2(width - 1, 0)),
                                   layer->getPositionAt(tesmo::Vec2(0, height - 1)),
                                   layer->getPositionAt(tesmo::Vec2(width - 1, height - 1))};
    float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const tesmo::Vec2& corner : corners)
    {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x + tile.width);
        bottom = std::min(bottom, corner.y);
        top = std::max(top, corner.y + tile.height);
    }
    return tesmo::Vec2((left + right) / 2, (bottom + top) / 2);
}

// One whole frame of a map with the view at its middle, moved a point a frame within an 8-point
// square: visit, render and the software driver's draws (the frame's clear left out). Arguments:
// orientation (0 orthogonal, 1 isometric, 2 hexagonal), the map's side (0 for the size that just
// covers the screen) and its full layers (a map holds at most 2^20 cells, so a 1024 × 1024 map one).
// Counters: quads drawn a frame and quads held. A large map should cost what the screen shows.
void BM_TileMapOrientationFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    const Orientation& orientation = kOrientations[state.range(0)];
    const int side = static_cast<int>(state.range(1));
    const int layers = static_cast<int>(state.range(2));
    const int width = side > 0 ? side : orientation.screenWidth;
    const int height = side > 0 ? side : orientation.screenHeight;
    tesmo::TMXTiledMap* map = keptIfBuilt(state, buildOrientedMap(orientation, width, height, layers), layers);
    if (map == nullptr)
        return;
    const tesmo::Vec2 middle = middleOfTiles(static_cast<tesmo::TMXLayer*>(map->getChildren().at(0)));
    const tesmo::Vec2 centred = tesmo::Vec2(320, 480) - middle;
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    map->setPosition(centred);
    map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
    double drawn = 0.0;
    size_t frames = 0;
    for (auto _ : state)
    {
        const auto step = static_cast<float>(frames % 8);
        map->setPosition(centred + tesmo::Vec2(step, -step));
        map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
        drawn += static_cast<double>(renderer->getDrawnVertices()) / 6.0;
        ++frames;
        state.PauseTiming();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
    }
    state.counters["quads_drawn"] = frames > 0 ? drawn / static_cast<double>(frames) : 0.0;
    state.counters["quads_held"] = static_cast<double>(quadsHeld(map));
    state.SetLabel(std::string(orientation.name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                   ", " + std::to_string(layers) + " layers");
    map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapOrientationFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 256, 512}, {4}})
    ->ArgsProduct({{0, 1, 2}, {0, 1024}, {1}})
    ->ArgNames({"orientation", "side", "layers"})
    ->Unit(benchmark::kMillisecond);

// Building and drawing one frame of a few dozen KB of text asking for 256 filled layers of 128 × 128
// cells, 4.2 million quads: the map holds its first 2^20 cells (64 layers) and reads the rest empty.
void BM_TileMapHostileBuildAndFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    std::string text = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"128\" height=\"128\" "
                       "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" "
                       "tileheight=\"8\"><image source=\"tiles.png\"/></tileset>";
    const std::string layer = zlibLayer("L", -1);
    for (int i = 0; i < 256; ++i)
        text += layer;
    text += "</map>";
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    for (auto _ : state)
    {
        tesmo::TMXTiledMap* map = tesmo::TMXTiledMap::createWithXML(text, mapSource().folder);
        if (map == nullptr)
        {
            state.SkipWithError("the map did not build");
            break;
        }
        map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        state.PauseTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    tesmo::glCalls = driver;
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TileMapHostileBuildAndFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// setTileGID per second: changing a filled cell (0) or filling and emptying a cell (1).
void BM_TileMapSetTileGID(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::TMXTiledMap* map = buildMap();
    if (map == nullptr)
    {
        state.SkipWithError("the map did not build");
        return;
    }
    map->retain();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    tesmo::TMXLayer* layer = map->getLayer("sparse");
    const bool inserting = state.range(0) != 0;
    // Every third cell of the sparse layer is empty: cell 120 of row 0 is, cell 1 is not.
    const tesmo::Vec2 cell = inserting ? tesmo::Vec2(120, 0) : tesmo::Vec2(1, 0);
    uint32_t gid = 1;
    for (auto _ : state)
    {
        if (inserting)
            gid = gid == 0 ? 2 : 0;
        else
            gid = gid % 4 + 1;
        layer->setTileGID(gid, cell);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel(inserting ? "insert and remove" : "update");
    map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapSetTileGID)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 1,266-byte scene whose n objects each show one 6 KB map of 1024 × 1024 tiles: the first holds
// the read's cells; the rest are refused from their map and layer elements, never built.
void BM_SceneShowingOneLargeMapManyTimes(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    const std::string& folder = mapSource().folder;
    std::ofstream(folder + "/large.tmx")
        << "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"1024\" height=\"1024\" "
           "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" "
           "tileheight=\"8\"><image source=\"tiles.png\"/></tileset>" +
               zlibLayer("full", 0, 1024, 1024) + "</map>";
    std::ofstream(folder + "/maps.json") << tesmo::bench::sceneShowingOneFile(objects, "CCTMXTiledMap", "large.tmx");
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(folder);
    tesmo::bench::measureSceneReads(state, "maps.json");
    files->setSearchPaths(searchPaths);
    studio::SceneReader::destroyInstance();
}
BENCHMARK(BM_SceneShowingOneLargeMapManyTimes)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{

// A district of `tiles` cells (a square of 16 × 16 or 64 × 64) in the middle of a layer.
struct District
{
    int width;
    int left;
    int top;
    int side;

    District(tesmo::TMXLayer* layer, int tiles)
        : width(static_cast<int>(layer->getLayerSize().width)),
          side(static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles)))))
    {
        left = (width - side) / 2;
        top = (static_cast<int>(layer->getLayerSize().height) - side) / 2;
    }

    // Each cell with the tile number the layer was built with there.

    template <typename Each>
    void forEachCell(Each&& each) const
    {
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x)
                each(tesmo::Vec2(static_cast<float>(x), static_cast<float>(y)),
                     static_cast<uint32_t>((x + y * width) % 4 + 1));
    }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A one-layer map of the orientation, retained, with the view at its middle.
tesmo::TMXTiledMap* centredMap(benchmark::State& state, const Orientation& orientation, int side)
{
    tesmo::TMXTiledMap* map = keptIfBuilt(state, buildOrientedMap(orientation, side, side, 1), 1);
    if (map != nullptr)
        map->setPosition(tesmo::Vec2(320, 480) -
                         middleOfTiles(static_cast<tesmo::TMXLayer*>(map->getChildren().at(0))));
    return map;
}

// Visit and render, the driver's draws left out unless asked for (then finished, as a frame is).
void drawFrame(tesmo::TMXTiledMap* map, bool driverDraws)
{
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    map->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    if (driverDraws)
        glFinish();
}

// What a district's burst of edits costs per tile, removing the district's tiles and setting them
// again, on full layers of 64 × 64 and 512 × 512 cells in the same run, the view at each layer's
// middle, over the district, with a frame drawn after each burst (not timed). Arguments: orientation
// (0 orthogonal, 1 isometric) and the district's tiles (256 or 4,096, the whole of the small layer).
// Counters: nanoseconds per removal and per setting on each layer, and the large layer's against the
// small one's, which a cost per edit that does not grow with the layer keeps near 1.
void BM_TileMapDistrictEdits(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    const Orientation& orientation = kOrientations[state.range(0)];
    const int tiles = static_cast<int>(state.range(1));
    tesmo::TMXTiledMap* maps[2] = {centredMap(state, orientation, 64), centredMap(state, orientation, 512)};
    if (maps[0] == nullptr || maps[1] == nullptr)
        return;
    const tesmo::GLCallTable driver = tesmo::glCalls;
    tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    double removing[2] = {0.0, 0.0};
    double setting[2] = {0.0, 0.0};
    for (tesmo::TMXTiledMap* map : maps)
        drawFrame(map, false);
    for (auto _ : state)
    {
        double iteration = 0.0;
        for (int which = 0; which < 2; ++which)
        {
            auto* layer = static_cast<tesmo::TMXLayer*>(maps[which]->getChildren().at(0));
            const District district(layer, tiles);
            auto start = std::chrono::steady_clock::now();
            district.forEachCell([layer](const tesmo::Vec2& cell, uint32_t) { layer->removeTileAt(cell); });
            const double removed = secondsSince(start);
            drawFrame(maps[which], false);
            start = std::chrono::steady_clock::now();
            district.forEachCell([layer](const tesmo::Vec2& cell, uint32_t gid) { layer->setTileGID(gid, cell); });
            const double set = secondsSince(start);
            drawFrame(maps[which], false);
            removing[which] += removed;
            setting[which] += set;
            iteration += removed + set;
        }
        state.SetIterationTime(iteration);
    }
    tesmo::glCalls = driver;
    const double edits = static_cast<double>(state.iterations()) * tiles;
    if (edits > 0)
    {
        state.counters["remove_ns_64"] = removing[0] / edits * 1e9;
        state.counters["remove_ns_512"] = removing[1] / edits * 1e9;
        state.counters["set_ns_64"] = setting[0] / edits * 1e9;
        state.counters["set_ns_512"] = setting[1] / edits * 1e9;
        state.counters["remove_512_over_64"] = removing[1] / removing[0];
        state.counters["set_512_over_64"] = setting[1] / setting[0];
    }
    state.SetLabel(std::string(orientation.name) + ", " + std::to_string(tiles) + " tiles");
    for (tesmo::TMXTiledMap* map : maps)
        map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapDistrictEdits)
    ->ArgsProduct({{0, 1}, {256, 4096}})
    ->ArgNames({"orientation", "tiles"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The frame after a burst of edits in view against the frame of the same still view without one, on
// a full 512 × 512 layer: a frame without edits, the district's tiles removed, the frame after, a
// frame without, the tiles set again, the frame after (the bursts not timed). Arguments:
// orientation (0 orthogonal, 1 isometric), the district's tiles, and whether the software driver's
// draws are in the frame (1, finished as a frame is) or left out (0, the client's own work alone).
// Counters: each kind of frame in microseconds and the one after a burst against the one without.
void BM_TileMapFrameAfterBurst(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    mapSource();
    const Orientation& orientation = kOrientations[state.range(0)];
    const int tiles = static_cast<int>(state.range(1));
    const bool driverDraws = state.range(2) != 0;
    tesmo::TMXTiledMap* map = centredMap(state, orientation, 512);
    if (map == nullptr)
        return;
    auto* layer = static_cast<tesmo::TMXLayer*>(map->getChildren().at(0));
    const District district(layer, tiles);
    const tesmo::GLCallTable driver = tesmo::glCalls;
    if (!driverDraws)
        tesmo::glCalls.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    drawFrame(map, driverDraws);
    double without = 0.0;
    double after = 0.0;
    const auto timedFrame = [&](double* into)
    {
        const auto start = std::chrono::steady_clock::now();
        drawFrame(map, driverDraws);
        const double took = secondsSince(start);
        *into += took;
        if (driverDraws)
            glClear(GL_COLOR_BUFFER_BIT);
        return took;
    };
    for (auto _ : state)
    {
        double iteration = timedFrame(&without);
        district.forEachCell([layer](const tesmo::Vec2& cell, uint32_t) { layer->removeTileAt(cell); });
        iteration += timedFrame(&after);
        iteration += timedFrame(&without);
        district.forEachCell([layer](const tesmo::Vec2& cell, uint32_t gid) { layer->setTileGID(gid, cell); });
        iteration += timedFrame(&after);
        state.SetIterationTime(iteration);
    }
    tesmo::glCalls = driver;
    const double frames = 2.0 * static_cast<double>(state.iterations());
    if (frames > 0)
    {
        state.counters["frame_without_us"] = without / frames * 1e6;
        state.counters["frame_after_us"] = after / frames * 1e6;
        state.counters["after_over_without"] = after / without;
    }
    state.SetLabel(std::string(orientation.name) + ", " + std::to_string(tiles) + " tiles" +
                   (driverDraws ? ", driver's draws" : ", client's work"));
    map->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TileMapFrameAfterBurst)
    ->ArgsProduct({{0, 1}, {256, 4096}, {0, 1}})
    ->ArgNames({"orientation", "tiles", "driver"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return -1.0;
}

// The memory of a full 1024 × 1024 orthogonal layer of 16-point tiles (2^20 cells, 4 MiB of tile
// numbers) built from its file's text and drawn once with the view at its middle: how far the
// process's resident size rises and stays (resident_mib) and its peak rise (peak_mib), against the
// tile numbers' 4 MiB; the time is the build and the frame.
void BM_TileMapLayerMemory(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const Orientation& orientation = kOrientations[0];
    const int side = 1024;
    std::string text = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"1024\" height=\"1024\" "
                       "tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" "
                       "tileheight=\"16\"><image source=\"" +
                       tilesetImage(orientation) + "\"/></tileset>" + zlibLayer("full", 0, side, side) + "</map>";
    double resident = 0.0;
    double peak = 0.0;
    double quads = 0.0;
    for (auto _ : state)
    {
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = statusMiB("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        tesmo::TMXTiledMap* map = tesmo::TMXTiledMap::createWithXML(text, mapSource().folder);
        if (map == nullptr || map->getChildrenCount() != 1)
        {
            state.SkipWithError("the map did not build");
            break;
        }
        map->retain();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        map->setPosition(tesmo::Vec2(320, 480) -
                         middleOfTiles(static_cast<tesmo::TMXLayer*>(map->getChildren().at(0))));
        drawFrame(map, true);
        state.SetIterationTime(secondsSince(start));
        resident = statusMiB("VmRSS") - before;
        peak = statusMiB("VmHWM") - before;
        quads = static_cast<double>(quadsHeld(map));
        map->release();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["resident_mib"] = resident;
    state.counters["peak_mib"] = peak;
    state.counters["tile_numbers_mib"] = static_cast<double>(side) * side * sizeof(uint32_t) / (1024.0 * 1024.0);
    state.counters["quads_held"] = quads;
}
BENCHMARK(BM_TileMapLayerMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
