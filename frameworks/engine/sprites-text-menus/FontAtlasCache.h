#pragma once

#include "core/math/Vec2.h"
#include "sprites-text-menus/GlyphCollection.h"
#include "sprites-text-menus/TTFConfig.h"

#include <string>

namespace tesmo
{

class FontAtlas;
class Texture2D;

// Shares glyph atlases between labels with the same font settings. The map holds no
// reference: each holder of an atlas owns one, and an atlas leaves the map when it dies.
class FontAtlasCache
{
public:
    // The size distance-field fonts are rendered at, in pixels.
    static constexpr int DistanceFieldFontSize = 50;

    // Each getter returns an atlas of which the caller owns one reference, or null.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Gives one reference back; false for null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Purges the pages of every cached atlas; purge listeners may take and give back atlases.
    static void purgeCachedData();

    // The name of a font file's atlas: the file it resolves to (Font::resolvedFile), the
    // collection, "df" for distance fields, the size.
    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                        bool useDistanceField);

    // The atlas cached under the name; null when none.
    static FontAtlas* findFontAtlas(const std::string& name);
    static size_t getCachedAtlasCount();

    // Called by a dying atlas.
    static void forgetDestroyedAtlas(FontAtlas* atlas);
};

} // namespace tesmo
