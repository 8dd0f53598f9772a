/*
 * Hands out glyph atlases by name, so that labels with the same font settings share one. Each
 * getter builds a name from the font's source and settings; shareOrCreate then retires atlases
 * whose files changed, and shares the atlas it finds or makes and stamps a new one. The map and
 * the retired set hold bare pointers without a reference, so releaseFontAtlas and the atlas
 * destructor must take an atlas out before it is gone.
 */
#include "sprites-text-menus/FontAtlasCache.h"

#include "core/Director.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "platform/FileStampedEntries.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/BMFontConfiguration.h"
#include "sprites-text-menus/CharMapList.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontCharMap.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/FontFreeType.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tesmo
{

namespace
{

const char* collectionPart(GlyphCollection glyphs)
{
    switch (glyphs)
    {
    case GlyphCollection::DYNAMIC:
        return "_DYNAMIC_";
    case GlyphCollection::NEHE:
        return "_NEHE_";
    case GlyphCollection::ASCII:
        return "_ASCII_";
    case GlyphCollection::CUSTOM:
        return "_CUSTOM_";
    }
    return "_CUSTOM_";
}

// The atlas of a font the cache just made; null without a font.
FontAtlas* atlasOf(Font* font)
{
    return font != nullptr ? font->createFontAtlas() : nullptr;
}

std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

// The files each cached atlas was made from, by name.
FileStampedEntries& atlasStamps()
{
    static FileStampedEntries stamps;
    return stamps;
}

// Atlases taken out of the map because their files changed, still held by labels that show them
// and give them back through releaseFontAtlas.
std::unordered_set<FontAtlas*>& retiredAtlases()
{
    static std::unordered_set<FontAtlas*> retired;
    return retired;
}

// Moves each changed atlas from the map to the retired set. The next request for its name misses
// and makes a new atlas, while labels showing the old one keep it and can still give it back.
void retireChangedAtlases()
{
    auto& atlases = atlasMap();
    for (const std::string& name : atlasStamps().takeChanged())
    {
        // forgetDestroyedAtlas drops an entry but not its stamp, so a name reported here may have
        // no atlas.
        if (const auto found = atlases.find(name); found != atlases.end())
        {
            retiredAtlases().insert(found->second);
            atlases.erase(found);
        }
    }
}

// The cached atlas of the name, retained for the caller, else a new one stored under it and
// stamped with the files sourceFiles names once it is made.
template<class MakeAtlas, class SourceFiles>
FontAtlas* shareOrCreate(const std::string& name, const MakeAtlas& makeAtlas, const SourceFiles& sourceFiles)
{
    // This comes before the lookup, or the request could share an atlas made from the old file.
    retireChangedAtlases();
    auto& atlases = atlasMap();
    const auto found = atlases.find(name);
    if (found != atlases.end())
    {
        found->second->retain();
        return found->second;
    }
    FontAtlas* atlas = makeAtlas();
    if (atlas != nullptr)
    {
        // The map adds no reference: the one that came with the new atlas goes to the caller. A
        // failed creation is not stored, so the next request tries again.
        atlases[name] = atlas;
        atlasStamps().stamp(name, sourceFiles());
    }
    return atlas;
}

std::vector<std::string> noFiles()
{
    return {};
}

// The cache name of a font known by key (a resolved file, perhaps with settings appended).
std::string nameFor(const std::string& key, int size, GlyphCollection glyphs, bool useDistanceField)
{
    // The key fonts/a.ttf with DYNAMIC at size 24 gives fonts/a.ttf_DYNAMIC_24; as a distance
    // field at 50 it gives fonts/a.ttf_DYNAMIC_df50.
    std::string name = key + collectionPart(glyphs);
    if (useDistanceField)
        name += "df";
    return name + std::to_string(size);
}

} // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                             bool useDistanceField)
{
    return nameFor(Font::resolvedFile(fontFileName), size, theGlyphs, useDistanceField);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    // An outline of 1 or more turns the distance field off.
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize < 1;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Distance-field labels do not use their own size here, so labels of different sizes can share
    // an atlas. At a content scale of 2 the size is 50 / 2 = 25.
    const int fontSize = useDistanceField ? truncateToInt(static_cast<double>(DistanceFieldFontSize) / scale)
                                          : config.fontSize;
    // At size 24 with an outline of 2 the name ends in _DYNAMIC_24_outline_2. The outline belongs
    // in it because an outlined font has pages of another pixel format.
    const std::string name = generateFontName(config.fontFilePath, fontSize, GlyphCollection::DYNAMIC,
                                              useDistanceField) +
                             "_outline_" + std::to_string(config.outlineSize);
    // Both lambdas run, if at all, before this call returns, so they may capture the locals by
    // reference. When the name is cached, neither runs and no font is made.
    return shareOrCreate(name,
                         [&]
                         {
                             const char* customGlyphs =
                                 config.customGlyphs.empty() ? nullptr : config.customGlyphs.c_str();
                             return atlasOf(FontFreeType::create(config.fontFilePath, static_cast<float>(fontSize),
                                                                 config.glyphs, customGlyphs, useDistanceField,
                                                                 config.outlineSize));
                         },
                         [&] { return std::vector<std::string>{Font::resolvedFile(config.fontFilePath)}; });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    // Another image offset moves every glyph: it needs an atlas of its own.
    std::string key = Font::resolvedFile(fontFileName);
    // An offset of (2, -1.5) appends _offset_2_-1.5; a zero offset appends nothing.
    if (imageOffset != Vec2::ZERO)
        key += StringUtils::format("_offset_%g_%g", static_cast<double>(imageOffset.x),
                                   static_cast<double>(imageOffset.y));
    return shareOrCreate(nameFor(key, 0, GlyphCollection::CUSTOM, false),
                         [&] { return atlasOf(FontFNT::create(fontFileName, imageOffset)); },
                         [&]
                         {
                             // The page image is a source of the atlas as much as the font file
                             // is, so both are stamped.
                             const BMFontConfiguration* configuration = FNTConfigLoadFile(fontFileName);
                             const std::string page = configuration != nullptr ? configuration->getAtlasName() : "";
                             return std::vector<std::string>{Font::resolvedFile(fontFileName),
                                                             page.empty() ? page : Font::resolvedFile(page)};
                         });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    return shareOrCreate(generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false),
                         [&] { return atlasOf(FontCharMap::create(plistFile)); },
                         [&]
                         {
                             // The list is read again after the atlas was made, only to learn
                             // which image it names.
                             const std::optional<CharMapList> list = FontCharMap::readList(plistFile);
                             return std::vector<std::string>{
                                 Font::resolvedFile(plistFile), list ? Font::resolvedFile(list->imagePath) : ""};
                         });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (texture == nullptr)
        return nullptr;
    // Texture 7 with cells of 16 by 32 from code 48 gives name:7_16_32_48, to which nameFor adds
    // _CUSTOM_0.
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return shareOrCreate(nameFor(key, 0, GlyphCollection::CUSTOM, false),
                         [&] { return atlasOf(FontCharMap::create(texture, itemWidth, itemHeight, startCharMap)); },
                         noFiles);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    // Other cells or another first character cut other glyphs from the same image.
    const std::string key =
        Font::resolvedFile(charMapFile) + StringUtils::format("_%d_%d_%d", itemWidth, itemHeight, startCharMap);
    return shareOrCreate(nameFor(key, 0, GlyphCollection::CUSTOM, false),
                         [&]
                         { return atlasOf(FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap)); },
                         [&] { return std::vector<std::string>{Font::resolvedFile(charMapFile)}; });
}

// Searches by pointer, since the caller passes the atlas and not its name: first the map, then the
// retired set. An atlas found in neither is not released.
bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr)
        return false;
    auto& atlases = atlasMap();
    for (auto entry = atlases.begin(); entry != atlases.end(); ++entry)
    {
        if (entry->second != atlas)
            continue;
        // A count of 1 means that the caller's hold is the last, and the release below destroys
        // the atlas. The stamp goes before the entry, because the name it is forgotten by lives in
        // that entry.
        if (atlas->getReferenceCount() == 1)
        {
            atlasStamps().forget(entry->first);
            atlases.erase(entry);
        }
        atlas->release();
        return true;
    }
    const auto retired = retiredAtlases().find(atlas);
    if (retired == retiredAtlases().end())
        return false;
    if (atlas->getReferenceCount() == 1)
        retiredAtlases().erase(retired);
    atlas->release();
    return true;
}

void FontAtlasCache::purgeCachedData()
{
    // Purge listeners may add atlases or give back the last hold of one: the walk keeps its own
    // references and skips atlases that have left the map.
    std::vector<FontAtlas*> snapshot;
    snapshot.reserve(atlasMap().size());
    for (const auto& [name, atlas] : atlasMap())
    {
        atlas->retain();
        snapshot.push_back(atlas);
    }
    for (FontAtlas* atlas : snapshot)
    {
        // Given back meanwhile: only the walk still holds it, and it dies with the walk.
        if (atlas->getReferenceCount() == 1)
            continue;
        // The map is searched afresh for each atlas, because a listener of an earlier purge may
        // have taken this one out.
        bool cached = false;
        for (const auto& [name, candidate] : atlasMap())
            cached = cached || candidate == atlas;
        if (cached)
            atlas->purgeTexturesAtlas();
    }
    // A release here may destroy an atlas, whose destructor erases map entries; walking the
    // snapshot keeps that from disturbing the loop.
    for (FontAtlas* atlas : snapshot)
        atlas->release();
}

// Retired atlases are not counted, even while labels still hold them.
size_t FontAtlasCache::getCachedAtlasCount()
{
    return atlasMap().size();
}

// The pointer is borrowed: no reference is added for the caller. Changed files are not looked for
// either, so an atlas that the next getter call would retire can still be found.
FontAtlas* FontAtlasCache::findFontAtlas(const std::string& name)
{
    const auto found = atlasMap().find(name);
    return found != atlasMap().end() ? found->second : nullptr;
}

// Also covers a holder that called release directly instead of releaseFontAtlas. It only compares
// pointers and releases nothing, as the atlas is already being destroyed.
void FontAtlasCache::forgetDestroyedAtlas(FontAtlas* atlas)
{
    std::erase_if(atlasMap(), [atlas](const auto& entry) { return entry.second == atlas; });
    retiredAtlases().erase(atlas);
}

} // namespace tesmo
