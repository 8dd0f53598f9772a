#pragma once

#include "core/Value.h"
#include "core/math/Vec2.h"
#include "sprites-text-menus/AtlasNode.h"

#include <string>

namespace tesmo
{

struct sImageTGA;

// A tile map whose cells are the pixels of a TGA image: the red byte of each pixel is the number
// of the tile drawn there (0 leaves the cell empty). Row 0 of the image is the bottom row. Map
// images are 24-bit, or 32-bit read four bytes per pixel; every filled cell is one quad, so a map
// may fill at most TextureAtlas::kMaxCapacity cells, the bound of memory.
class TileMapAtlas : public AtlasNode
{
public:
    // Null when the tile texture or the map image cannot be loaded, when the texture is narrower
    // than one tile, or when the map fills more cells than one atlas holds.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                int tileHeight);

    TileMapAtlas();
    ~TileMapAtlas() override;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    // The cell's red, green and blue bytes; (0, 0, 0) outside the map or without one.
    Color3B getTileAt(const Vec2& position) const;
    // Changes a filled cell and its quad; an empty cell cannot be filled. Nothing outside the map
    // or without one.
    void setTile(const Color3B& tile, const Vec2& position);
    // Frees the map image; the cells then read (0, 0, 0) and cannot change.
    void releaseMap();

    // Nothing without the map image.
    void updateAtlasValues() override;

    TileMapAtlas(const TileMapAtlas&) = delete;
    TileMapAtlas& operator=(const TileMapAtlas&) = delete;

private:
    bool loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    // The byte offset of the cell's pixel, or -1 outside the map or without one.
    long pixelOffsetAt(const Vec2& position) const;
    void updateAtlasValueAt(int x, int y, const Color3B& value, ssize_t index);
    static std::string keyOf(int x, int y);

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    sImageTGA* _TGAInfo = nullptr;
    int _bytesPerPixel = 3;
};

} // namespace tesmo
