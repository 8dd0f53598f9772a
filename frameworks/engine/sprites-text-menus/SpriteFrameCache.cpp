/*
 * Keeps sprite frames by name, filling the cache from property list sheets and answering lookups
 * through aliases too. A sheet passes from readSheet to addSheetFrames, which records how it was
 * added, has addFramesOf build the frames and then stamps its files. Lookups and the calls that
 * add a sheet by file first run readChangedSheetsAgain, which uses those records to replay sheets
 * whose files changed. The loaded names decide whether a sheet is read at all, while the
 * read-sheet records and stamps serve the replay, so the removal methods treat them differently.
 */
#include "sprites-text-menus/SpriteFrameCache.h"

#include "core/Director.h"
#include "core/Utils.h"
#include "core/math/GeometryStrings.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/PropertyListFile.h"
#include "sprites-text-menus/PropertyListReading.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cmath>
#include <vector>

namespace tesmo
{

namespace
{

const FileReader kSheetReader("SpriteFrameCache");

} // namespace

SpriteFrameCache* SpriteFrameCache::s_sharedSpriteFrameCache = nullptr;

namespace
{

constexpr size_t kInitialEntries = 20;

// A missing texture cache gives null, which callers handle just like a texture that failed to
// load.
Texture2D* loadTexture(const std::string& path)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache != nullptr ? cache->addImage(path) : nullptr;
}

// The common result of the format readers, so addFrame can build a frame the same way for each
// format. Formats 0 and 1 leave rotated at false.
struct FrameGeometry
{
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

FrameGeometry geometryOfFormat0(const ValueMap& frame)
{
    FrameGeometry geometry;
    geometry.rect = Rect(plist::floatAt(frame, "x"), plist::floatAt(frame, "y"), plist::floatAt(frame, "width"),
                         plist::floatAt(frame, "height"));
    geometry.offset = Vec2(plist::floatAt(frame, "offsetX"), plist::floatAt(frame, "offsetY"));
    // The original size may be written negative, so -64 becomes 64. Widening to long before taking
    // the absolute value lets the lowest int be negated where long has 64 bits.
    geometry.originalSize = Size(static_cast<float>(std::abs(static_cast<long>(plist::intAt(frame, "originalWidth")))),
                                 static_cast<float>(std::abs(static_cast<long>(plist::intAt(frame, "originalHeight")))));
    return geometry;
}

FrameGeometry geometryOfFormat1Or2(const ValueMap& frame, int format)
{
    FrameGeometry geometry;
    geometry.rect = RectFromString(plist::stringAt(frame, "frame"));
    // Format 1 has no rotation: a "rotated" key in such a sheet is ignored, because the format
    // test comes first.
    geometry.rotated = format == 2 && plist::boolAt(frame, "rotated");
    geometry.offset = PointFromString(plist::stringAt(frame, "offset"));
    geometry.originalSize = SizeFromString(plist::stringAt(frame, "sourceSize"));
    return geometry;
}

FrameGeometry geometryOfFormat3(const ValueMap& frame)
{
    FrameGeometry geometry;
    const Rect textureRect = RectFromString(plist::stringAt(frame, "textureRect"));
    // Only the origin of textureRect is used, and the size comes from spriteSize. A textureRect at
    // (2, 4) sized 30 by 50 with a spriteSize of 50 by 30 gives a rect at (2, 4) sized 50 by 30.
    geometry.rect = Rect(textureRect.origin, SizeFromString(plist::stringAt(frame, "spriteSize")));
    geometry.rotated = plist::boolAt(frame, "textureRotated");
    geometry.offset = PointFromString(plist::stringAt(frame, "spriteOffset"));
    geometry.originalSize = SizeFromString(plist::stringAt(frame, "spriteSourceSize"));
    return geometry;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (s_sharedSpriteFrameCache == nullptr)
    {
        s_sharedSpriteFrameCache = new SpriteFrameCache();
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

// The shared pointer is cleared before the release, so a getInstance call made during teardown
// creates a new cache instead of returning the dying one. If others still hold a reference, the
// old cache lives on unshared.
void SpriteFrameCache::destroyInstance()
{
    SpriteFrameCache* cache = s_sharedSpriteFrameCache;
    s_sharedSpriteFrameCache = nullptr;
    if (cache != nullptr)
        cache->release();
}

SpriteFrameCache::SpriteFrameCache() = default;

SpriteFrameCache::~SpriteFrameCache()
{
    // Covers a shared cache freed by a release from elsewhere: getInstance would otherwise return
    // a dangling pointer. A cache that is no longer the shared one leaves the pointer alone.
    if (s_sharedSpriteFrameCache == this)
        s_sharedSpriteFrameCache = nullptr;
}

bool SpriteFrameCache::init()
{
    _spriteFrames.reserve(kInitialEntries);
    _spriteFramesAliases.reserve(kInitialEntries);
    _loadedFileNames.clear();
    return true;
}

std::string SpriteFrameCache::sheetKey(const std::string& plist)
{
    return FileUtils::getInstance()->fullPathForFilename(plist);
}

// Compares the stamps stored at the failure with stamps taken now, so replacing either the sheet
// or its texture permits another try. The stamps are only taken for a key with a recorded failure.
bool SpriteFrameCache::failedAsItWas(const std::string& key) const
{
    const auto failed = _failedSheets.find(key);
    return failed != _failedSheets.end() && failed->second.sheet == FileStamp::of(key) &&
           failed->second.texture == textureStampOf(failed->second.textureName);
}

FileStamp SpriteFrameCache::textureStampOf(const std::string& texturePath)
{
    // Resolved afresh: a texture found nowhere before may be found now.
    return texturePath.empty() ? FileStamp() : FileStamp::of(FileUtils::getInstance()->fullPathForFilename(texturePath));
}

bool SpriteFrameCache::isFileLoaded(const std::string& plist) const
{
    return _loadedFileNames.count(sheetKey(plist)) != 0;
}

// Callers take an empty map to mean that the sheet could not be read.
ValueMap SpriteFrameCache::readSheet(const std::string& plist)
{
    return PropertyListFile::readHolding(plist, "frames", kSheetReader, "sprite frames");
}

// Expects a format from 0 to 3, which addFramesOf has checked; the last branch therefore only sees
// 1 and 2.
void SpriteFrameCache::addFrame(const std::string& name, const ValueMap& frame, int format, Texture2D* texture)
{
    FrameGeometry geometry;
    if (format == 0)
        geometry = geometryOfFormat0(frame);
    else if (format == 3)
        geometry = geometryOfFormat3(frame);
    else
        geometry = geometryOfFormat1Or2(frame, format);
    if (format == 3)
    {
        if (const ValueVector* aliases = plist::vectorAt(frame, "aliases"))
        {
            for (const Value& alias : *aliases)
            {
                const std::string aliasName = plist::stringOf(alias);
                // An alias maps to the frame's name, not to the frame itself, so it follows
                // whatever frame is later stored under that name. When two frames claim one alias,
                // the one added last gets it.
                if (!aliasName.empty())
                    _spriteFramesAliases[aliasName] = Value(name);
            }
        }
    }
    _spriteFrames.insert(name, SpriteFrame::createWithTexture(texture, geometry.rect, geometry.rotated,
                                                              geometry.offset, geometry.originalSize));
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    addFramesOf(dictionary, texture);
}

// Returns only the names this call added. If "hero" is already cached and the sheet holds "hero"
// and "coin", the result is just "coin", so a later replay of this sheet does not erase a "hero"
// that came from elsewhere.
std::vector<std::string> SpriteFrameCache::addFramesOf(const ValueMap& dictionary, Texture2D* texture)
{
    std::vector<std::string> added;
    const ValueMap* frames = plist::mapAt(dictionary, "frames");
    if (frames == nullptr)
        return added;
    const ValueMap* metadata = plist::mapAt(dictionary, "metadata");
    // A sheet without metadata counts as format 0. A format outside 0 to 3 adds no frames.
    const int format = metadata != nullptr ? plist::intAt(*metadata, "format") : 0;
    if (format < 0 || format > 3)
        return added;
    for (const auto& [name, value] : *frames)
    {
        if (_spriteFrames.at(name) != nullptr)
            continue;
        // A frame entry of another kind reads as an empty dictionary.
        static const ValueMap kEmpty;
        const ValueMap& frame = value.getType() == Value::Type::MAP ? value.asValueMap() : kEmpty;
        addFrame(name, frame, format, texture);
        added.push_back(name);
    }
    return added;
}

void SpriteFrameCache::readChangedSheetsAgain()
{
    for (const std::string& key : _sheetStamps.takeChanged())
    {
        const auto read = _readSheets.find(key);
        if (read == _readSheets.end())
            continue;
        // The record is moved out and erased before the replay, because readAgain goes through the
        // public add methods, which write a new record and call back into this function. The
        // loaded name must go too, or isFileLoaded would stop the replay when the key is
        // unchanged.
        const ReadSheet sheet = std::move(read->second);
        _readSheets.erase(read);
        _loadedFileNames.erase(key);
        readAgain(sheet);
    }
}

void SpriteFrameCache::readAgain(const ReadSheet& sheet)
{
    // A sheet given its texture is read again onto the texture its frames show.
    Texture2D* texture = nullptr;
    // The first frame still cached supplies the texture. If none is left and the sheet was added
    // with a given texture, there is nothing to rebuild from, and the sheet stays forgotten.
    for (const std::string& name : sheet.frames)
    {
        if (SpriteFrame* frame = _spriteFrames.at(name); frame != nullptr && texture == nullptr)
            texture = frame->getTexture();
    }
    // Erasing the frames may drop the last references to the texture, so it is held until the
    // sheet has been added again.
    if (texture != nullptr)
        texture->retain();
    // Sprites made from the old frames keep them.
    _spriteFrames.erase(sheet.frames);
    if (!sheet.textureFileName.empty())
        addSpriteFramesWithFile(sheet.plist, sheet.textureFileName);
    else if (texture != nullptr)
        addSpriteFramesWithFile(sheet.plist, texture);
    if (texture != nullptr)
        texture->release();
}

void SpriteFrameCache::addSheetFrames(const std::string& key, const std::string& plist, const ValueMap& dictionary,
                                      Texture2D* texture, const std::string& textureFile)
{
    // The record may already exist, since some removals clear only the loaded names. New frame
    // names are then appended, so the list still covers the frames that an earlier read added.
    ReadSheet& read = _readSheets[key];
    read.plist = plist;
    read.textureFileName = textureFile;
    const std::vector<std::string> added = addFramesOf(dictionary, texture);
    read.frames.insert(read.frames.end(), added.begin(), added.end());
    _loadedFileNames.insert(key);
    // Both files by the names they were found by: an update may write over either alone, or put
    // either in front of the game's own.
    _sheetStamps.stampAsRead(key, {FileStampedEntries::File::asked(plist),
                                   FileStampedEntries::File::asked(textureFile)});
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    // Must come before the loaded check: the replay removes loaded names and may add this very
    // sheet again.
    readChangedSheetsAgain();
    if (isFileLoaded(plist))
        return;
    const ValueMap dictionary = readSheet(plist);
    // A sheet that could not be read stays unrecorded, so a later call tries again.
    if (dictionary.empty())
        return;
    addSheetFrames(sheetKey(plist), plist, dictionary, texture, "");
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    readChangedSheetsAgain();
    if (isFileLoaded(plist))
        return;
    // The texture is loaded first, so a missing one costs no parsing of the sheet. This form
    // records no failure, and each later call tries again.
    Texture2D* texture = loadTexture(textureFileName);
    if (texture == nullptr)
        return;
    const ValueMap dictionary = readSheet(plist);
    if (dictionary.empty())
        return;
    addSheetFrames(sheetKey(plist), plist, dictionary, texture, textureFileName);
}

std::string SpriteFrameCache::texturePathOf(const ValueMap& dictionary, const std::string& plist)
{
    const ValueMap* metadata = plist::mapAt(dictionary, "metadata");
    const std::string named = metadata != nullptr ? plist::stringAt(*metadata, "textureFileName") : std::string();
    if (named.empty())
    {
        // Only the part from the last dot on is replaced: "ui/menu.plist" gives "ui/menu.png", and
        // "menu" gives "menu.png".
        const size_t dot = plist.find_last_of('.');
        return (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathFromRelativeFile(named, plist);
    // A name found nowhere stays relative and loads nothing anyway.
    const std::string fullPath = files->fullPathForFilename(path);
    if (files->isAbsolutePath(fullPath) && !utils::vetReferencedFile("SpriteFrameCache", plist, named, fullPath))
        return {};
    // The path is returned rather than the full path used for the check, so later stamps resolve
    // it again and notice when it leads to another file. An empty result means that the named
    // texture was refused.
    return path;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    readChangedSheetsAgain();
    const std::string key = sheetKey(plist);
    if (_loadedFileNames.count(key) != 0 || failedAsItWas(key))
        return;
    const ValueMap dictionary = readSheet(plist);
    // As in the other forms, a sheet that could not be read stays unrecorded.
    if (dictionary.empty())
        return;
    const std::string texturePath = texturePathOf(dictionary, plist);
    Texture2D* texture = texturePath.empty() ? nullptr : loadTexture(texturePath);
    if (texture == nullptr)
    {
        // Remembers both files as they are now, so failedAsItWas can skip this sheet until one of
        // them changes. An empty path records a refused texture name.
        _failedSheets[key] = {FileStamp::of(key), texturePath, textureStampOf(texturePath)};
        return;
    }
    addSheetFrames(key, plist, dictionary, texture, texturePath);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    _spriteFrames.insert(frameName, frame);
}

// A real frame wins over an alias of the same name. Aliases are followed one step only, and one
// whose frame was removed gives null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    readChangedSheetsAgain();
    if (SpriteFrame* frame = _spriteFrames.at(name))
        return frame;
    const Value* alias = plist::find(_spriteFramesAliases, name);
    return alias != nullptr ? _spriteFrames.at(plist::stringOf(*alias)) : nullptr;
}

void SpriteFrameCache::removeSpriteFrames()
{
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
    _readSheets.clear();
    _sheetStamps.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<std::string> unused;
    // A count of one is the cache's own reference. Names are collected first because erasing
    // inside the loop would invalidate its iterator.
    for (const auto& [name, frame] : _spriteFrames)
    {
        if (frame->getReferenceCount() == 1)
            unused.push_back(name);
    }
    _spriteFrames.erase(unused);
    // Lets the sheets be read again to restore what was dropped; addFramesOf skips the frames that
    // stayed.
    if (!unused.empty())
        _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty())
        return;
    // Removing an alias drops the frame it stands for and that one alias entry. Other aliases of
    // the frame stay and find null until a frame of that name returns.
    const Value* alias = plist::find(_spriteFramesAliases, name);
    const std::string aliased = alias != nullptr ? plist::stringOf(*alias) : std::string();
    if (!aliased.empty())
    {
        _spriteFrames.erase(aliased);
        _spriteFramesAliases.erase(name);
    }
    else
    {
        _spriteFrames.erase(name);
    }
    // A frame does not know its sheet, so every sheet may be read again.
    _loadedFileNames.clear();
}

// The names to erase come from reading the sheet again, so an unreadable sheet removes nothing and
// keeps its records. Otherwise its records go as well, and a later replay cannot bring the frames
// back.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    const ValueMap dictionary = readSheet(plist);
    if (dictionary.empty())
        return;
    removeSpriteFramesFromDictionary(dictionary);
    const std::string key = sheetKey(plist);
    _loadedFileNames.erase(key);
    _readSheets.erase(key);
    _sheetStamps.forget(key);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary)
{
    const ValueMap* frames = plist::mapAt(dictionary, "frames");
    if (frames == nullptr)
        return;
    // Erases by name alone, whichever call stored the frame, and leaves the aliases in place.
    for (const auto& entry : *frames)
        _spriteFrames.erase(entry.first);
}

// Matches by texture pointer, so frames on another texture object stay even if it came from the
// same file.
void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture)
{
    std::vector<std::string> matching;
    for (const auto& [name, frame] : _spriteFrames)
    {
        if (frame->getTexture() == texture)
            matching.push_back(name);
    }
    _spriteFrames.erase(matching);
}

} // namespace tesmo
