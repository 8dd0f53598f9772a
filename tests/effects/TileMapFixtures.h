#pragma once

#include "core/Director.h"
#include "core/math/Mat4.h"
#include "effects/TMXLayer.h"
#include "platform/ContainerFixtures.h"
#include "renderer/QuadRun.h"
#include "sprites-text-menus/SpriteFixtures.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{

// The colours of the tilesets the tests draw.
inline const Rgba kRgbaRed{255, 0, 0, 255};
inline const Rgba kRgbaGreen{0, 255, 0, 255};
inline const Rgba kRgbaBlue{0, 0, 255, 255};
inline const Rgba kRgbaWhite{255, 255, 255, 255};
inline const Rgba kRgbaYellow{255, 255, 0, 255};
inline const Rgba kRgbaCyan{0, 255, 255, 255};
inline const Rgba kRgbaMagenta{255, 0, 255, 255};
inline const Rgba kRgbaGrey{128, 128, 128, 255};

// How a layer's data are written.
enum class LayerEncoding
{
    Xml,
    Base64,
    Gzip,
    Zlib,
    Csv,
};

// GIDs in the file's byte order (little-endian).
inline Bytes gidBytes(const std::vector<uint32_t>& gids)
{
    Bytes bytes;
    for (uint32_t gid : gids)
        appendLittle32(bytes, gid);
    return bytes;
}

inline std::string dataXml(const std::vector<uint32_t>& gids, LayerEncoding encoding)
{
    switch (encoding)
    {
    case LayerEncoding::Xml:
    {
        std::string text = "<data>";
        for (uint32_t gid : gids)
            text += "<tile gid=\"" + std::to_string(gid) + "\"/>";
        return text + "</data>";
    }
    case LayerEncoding::Base64:
        return "<data encoding=\"base64\">\n   " + base64Of(gidBytes(gids)) + "\n</data>";
    case LayerEncoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">" + base64Of(deflated(gidBytes(gids), 31)) +
               "</data>";
    case LayerEncoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">" + base64Of(deflated(gidBytes(gids), 15)) +
               "</data>";
    case LayerEncoding::Csv:
    {
        // As the map editor writes it: a line of numbers at a time, each line but the last ending in a comma.
        std::string text = "<data encoding=\"csv\">";
        for (size_t i = 0; i < gids.size(); ++i)
            text += (i % 8 == 0 ? "\n" : "") + std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "\n");
        return text + "</data>";
    }
    }
    return {};
}

inline std::string layerXml(const std::string& name, const std::string& width, const std::string& height,
                            const std::vector<uint32_t>& gids, LayerEncoding encoding = LayerEncoding::Zlib,
                            const std::string& extra = {})
{
    return "<layer name=\"" + name + "\" width=\"" + width + "\" height=\"" + height + "\"" + extra + ">" +
           dataXml(gids, encoding) + "</layer>";
}

inline std::string layerXml(const std::string& name, int width, int height, const std::vector<uint32_t>& gids,
                            LayerEncoding encoding = LayerEncoding::Zlib, const std::string& extra = {})
{
    return layerXml(name, std::to_string(width), std::to_string(height), gids, encoding, extra);
}

inline std::string tilesetXml(int firstGid, const std::string& image, int tileWidth = 8, int tileHeight = 8,
                              const std::string& extra = {})
{
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"tiles\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" + extra +
           "><image source=\"" + image + "\"/></tileset>";
}

inline std::string mapXml(const std::string& body, int width = 4, int height = 4, int tileWidth = 8,
                          int tileHeight = 8, const std::string& orientation = "orthogonal")
{
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"" + orientation + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">" + body +
           "</map>";
}

// The cells whose tiles the layer draws under the model-view transform, in drawing order (a tile
// sprite stands for its cell), as runs of consecutive cells.
inline std::vector<QuadRun> cellRunsDrawn(TMXLayer* layer, const Mat4& transform)
{
    std::vector<QuadRun> quads;
    layer->quadsInView(transform, &quads);
    std::vector<QuadRun> cells;
    for (const QuadRun& run : quads)
    {
        for (ssize_t quad = run.first; quad < run.end(); ++quad)
        {
            const int cell = layer->cellOfQuad(quad);
            if (!cells.empty() && cells.back().end() == cell)
                ++cells.back().count;
            else
                cells.push_back({cell, 1});
        }
    }
    return cells;
}

// A transform that shrinks the whole layer, however large, into the middle of the screen.
inline Mat4 wholeLayerInView(TMXLayer* layer)
{
    const Size size = layer->getContentSize();
    const Size screen = Director::getInstance()->getWinSize();
    const float side = std::max({size.width, size.height, 1.0f});
    Mat4 transform;
    Mat4::createTranslation(screen.width / 2, screen.height / 2, 0.0f, &transform);
    transform.scale(Vec3(0.1f / side, 0.1f / side, 1.0f));
    return transform;
}

// The tiles a layer draws with the whole of it in view.
inline ssize_t tilesDrawn(TMXLayer* layer)
{
    ssize_t tiles = 0;
    for (const QuadRun& run : cellRunsDrawn(layer, wholeLayerInView(layer)))
        tiles += run.count;
    return tiles;
}

// A resource folder (a search path) for maps, tilesets and images.
class TileMapResources : public SpriteResources
{
protected:
    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A tileset image of columns × rows tiles of size × size pixels; tile n (from 0, row by row)
    // has colour leftColours[n] on its left half and rightColours[n] on its right half.
    std::string writeHalvesTileset(const std::string& name, int columns, int rows, int size,
                                   const std::vector<Rgba>& leftColours,
                                   const std::vector<Rgba>& rightColours)
    {
        const int width = columns * size;
        const int height = rows * size;
        Bytes rgba;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const size_t tile = static_cast<size_t>((y / size) * columns + x / size);
                const Rgba& colour = (x % size) < size / 2 ? leftColours[tile] : rightColours[tile];
                rgba.insert(rgba.end(), colour.begin(), colour.end());
            }
        }
        return writePngPixels(name, rgba, width, height);
    }
};

} // namespace tesmo::test
