// Feeds arbitrary text, read as a TMX map, to the map reader in a resource folder of its own (with
// a tileset image, a tileset file beside it and one in a folder of its own, and a folder), builds the map, changes a layer's geometry through
// its accessors (laying the tiles out again or not) and sets and reads cells of every layer.
// Nothing may crash and no layer may hold more cells than its bound.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "effects/TMXLayer.h"
#include "effects/TMXLayerInfo.h"
#include "effects/TMXMapInfo.h"
#include "effects/TMXTiledMap.h"
#include "effects/TMXTilesetInfo.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tesmo::fuzz::require;

namespace
{

std::string& resourceFolder()
{
    static std::string folder;
    return folder;
}

void writeResources()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-tmx-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    resourceFolder() = pattern;
    tesmo::FileUtils::getInstance()->addSearchPath(pattern + "/");
    // Four 8 × 8 tiles.
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37);
    auto* image = new tesmo::Image();
    require(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false));
    require(image->saveToFile(pattern + "/tiles.png", false));
    image->release();
    // A name for a tileset image that gives none.
    std::filesystem::create_directories(pattern + "/folder");
    std::ofstream(pattern + "/tiles.tsx") << "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"8\" "
                                             "tileheight=\"8\"><image source=\"tiles.png\"/></tileset>";
    // A tileset file in a folder of its own, naming its image beside itself.
    std::filesystem::create_directories(pattern + "/tilesets");
    std::ofstream(pattern + "/tilesets/shared.tsx") << "<?xml version=\"1.0\"?><tileset name=\"shared\" "
                                                       "tilewidth=\"8\" tileheight=\"8\"><image "
                                                       "source=\"../tiles.png\"/></tileset>";
}

// One geometry accessor chosen by the input, its values from the input's bytes; then the tiles are laid
// out again or left where they were.
void changeGeometry(tesmo::TMXLayer* layer, const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    const uint8_t choice = data[size / 2];
    const float first = static_cast<float>(static_cast<int8_t>(data[1]));
    const float second = static_cast<float>(static_cast<int8_t>(data[2]));
    switch (choice % 7)
    {
    case 0:
        return;
    case 1:
        layer->setLayerSize(tesmo::Size(first, second));
        break;
    case 2:
        layer->setMapTileSize(tesmo::Size(first, second));
        break;
    case 3:
        layer->setLayerOrientation(static_cast<int8_t>(data[1]));
        break;
    case 4:
    {
        auto* tileset = new tesmo::TMXTilesetInfo();
        tileset->_firstGid = data[3] % 4;
        tileset->_tileSize = tesmo::Size(first, second);
        layer->setTileSet(tileset);
        tileset->release();
        break;
    }
    case 5:
        layer->setTileSet(nullptr);
        break;
    default:
        tesmo::Director::getInstance()->setContentScaleFactor(static_cast<float>(1 + data[1] % 4) / 2.0f);
        break;
    }
    if ((choice / 7) % 2 == 1)
        layer->setupTiles();
}

// Cells chosen by the input's bytes, inside and outside the layer.
void exerciseLayer(tesmo::TMXLayer* layer, const uint8_t* data, size_t size)
{
    changeGeometry(layer, data, size);
    const int width = layer->getGridWidth();
    const int height = layer->getGridHeight();
    require(static_cast<double>(width) * height <= tesmo::TMXLayerInfo::kMaxCells);
    for (size_t i = 0; i + 2 < size && i < 48; i += 3)
    {
        const tesmo::Vec2 cell(static_cast<float>(data[i] % (width + 2)) - 1.0f,
                               static_cast<float>(data[i + 1] % (height + 2)) - 1.0f);
        const uint32_t gid =
            static_cast<uint32_t>(data[i + 2] % 6) | (static_cast<uint32_t>(data[i + 2]) << 24);
        switch (data[i + 2] % 4)
        {
        case 0:
            layer->setTileGID(gid & tesmo::kTMXFlippedMask, cell);
            break;
        case 1:
            layer->setTileGID(gid & tesmo::kTMXFlippedMask, cell, static_cast<tesmo::TMXTileFlags_>(gid));
            break;
        case 2:
            if (tesmo::Sprite* tile = layer->getTileAt(cell))
                require(tile->getParent() == layer);
            break;
        default:
            layer->removeTileAt(cell);
            break;
        }
        layer->getTileGIDAt(cell);
        layer->getPositionAt(cell);
    }
    // The runs drawn for a view chosen by the input (moved, zoomed, sheared, flipped, tilted) are
    // ascending, apart and within the quads held.
    tesmo::Mat4 view;
    for (size_t i = 0; i < 16 && i < size; ++i)
        view.m[i] = static_cast<float>(static_cast<int8_t>(data[size - 1 - i])) / 16.0f;
    view.m[15] = 1.0f;
    for (const tesmo::Mat4& transform : {tesmo::Mat4(), view})
    {
        std::vector<tesmo::QuadRun> runs;
        layer->quadsInView(transform, &runs);
        ssize_t previousEnd = -1;
        for (const tesmo::QuadRun& run : runs)
        {
            require(run.first > previousEnd && run.count > 0);
            previousEnd = run.end();
        }
        require(previousEnd <= layer->getTextureAtlas()->getTotalQuads());
    }
    layer->removeAllChildren();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    tesmo::GLView* view = tesmo::GLView::createWithRect("TMXMapFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    writeResources();
    return 0;
}

// What the map's file tells of it from its map and layer elements alone is what a full read holds.
void checkExtent(const std::string& text)
{
    const std::string path = resourceFolder() + "/input.tmx";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    const tesmo::TMXMapInfo::Extent extent = tesmo::TMXMapInfo::extentOfFile(path);
    tesmo::TMXMapInfo* info = tesmo::TMXMapInfo::create(path);
    require(extent.readable == (info != nullptr));
    if (info == nullptr)
        return;
    size_t held = 0;
    for (const tesmo::TMXLayerInfo* layer : info->getLayers())
    {
        int width = 0;
        int height = 0;
        if (layer->_tiles != nullptr && tesmo::TMXLayerInfo::cellGrid(layer->_layerSize, &width, &height))
            held += static_cast<size_t>(width) * static_cast<size_t>(height);
    }
    require(extent.cells == held);
    require(extent.layers == std::min(info->getLayers().size(), tesmo::TMXMapInfo::kMaxLayers));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkExtent(text);
    if (tesmo::TMXTiledMap* map = tesmo::TMXTiledMap::createWithXML(text, resourceFolder()))
    {
        // One map costs at most its layer and cell bounds.
        require(static_cast<size_t>(map->getChildrenCount()) <= tesmo::TMXMapInfo::kMaxLayers);
        double cells = 0.0;
        for (tesmo::Node* child : map->getChildren())
        {
            auto* layer = dynamic_cast<tesmo::TMXLayer*>(child);
            if (layer != nullptr && layer->getTiles() != nullptr)
                cells += static_cast<double>(layer->getGridWidth()) * layer->getGridHeight();
        }
        require(cells <= tesmo::TMXMapInfo::kMaxMapCells);
        for (tesmo::Node* child : map->getChildren())
        {
            if (auto* layer = dynamic_cast<tesmo::TMXLayer*>(child))
                exerciseLayer(layer, data, size);
        }
    }
    tesmo::Director::getInstance()->setContentScaleFactor(1.0f);
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
