#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "core/Value.h"
#include "platform/FileStamp.h"
#include "platform/FileStampedEntries.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

class SpriteFrame;
class Texture2D;

// The shared sprite frames of the game's sheets, by name. Sheets are property lists of four
// formats ("frames" and "metadata"/"format" 0 to 3, values in texture pixels); the first frame
// loaded under a name wins. It keeps alias names and the sheets it read, by their resolved full
// paths, so a sheet is read once until frames are removed, however its name is spelled. After a
// purge of the file names, the first use finds the sheets whose files changed or whose names now
// lead to other files (an update put them in front), and reads them again from where their
// names lead: frames asked by name then come from the update, and a frame it removed is gone.
// Sprites made before keep the frames they hold.
class SpriteFrameCache : public Ref
{
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    bool init();

    // The texture named by the sheet's "textureFileName", resolved next to the sheet, else the
    // sheet's name with ".png" in place of its extension. Nothing happens, and the sheet stays
    // unread, when the texture cannot be loaded or a named texture lies outside the resource
    // and writable folders.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    // Replaces a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    // The frame of that name, else the frame its alias names, else null.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool isFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const { return _spriteFrames.size(); }

    void removeSpriteFrames();
    // Drops the frames that only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

protected:
    SpriteFrameCache();
    ~SpriteFrameCache() override;

private:
    // What the read sheets are known by: the sheet's full path in its normal form.
    static std::string sheetKey(const std::string& plist);
    static ValueMap readSheet(const std::string& plist);
    // Whether the sheet failed to load its texture before, and neither it nor the texture has
    // changed since: a document naming one such sheet many times would read it each time.
    bool failedAsItWas(const std::string& key) const;
    static FileStamp textureStampOf(const std::string& texturePath);
    static std::string texturePathOf(const ValueMap& dictionary, const std::string& plist);
    void addFrame(const std::string& name, const ValueMap& frame, int format, Texture2D* texture);
    // How a sheet was added, to read it again the same way.
    struct ReadSheet
    {
        std::string plist;           // as the game named it
        std::string textureFileName; // named by the game or the sheet; empty: given as a texture
        std::vector<std::string> frames; // the frames it added
    };
    // After a purge: reads again the sheets whose files changed or whose names lead elsewhere.
    void readChangedSheetsAgain();
    void readAgain(const ReadSheet& sheet);
    // Adds the frames of a read sheet and stamps its files.
    void addSheetFrames(const std::string& key, const std::string& plist, const ValueMap& dictionary,
                        Texture2D* texture, const std::string& textureFile);
    std::vector<std::string> addFramesOf(const ValueMap& dictionary, Texture2D* texture);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
    // The files of the read sheets, and how each was read, by key; kept when frames are removed,
    // since the frames left may still be asked for by name.
    FileStampedEntries _sheetStamps;
    std::unordered_map<std::string, ReadSheet> _readSheets;
    struct FailedSheet
    {
        FileStamp sheet;
        std::string textureName;
        FileStamp texture;
    };
    std::unordered_map<std::string, FailedSheet> _failedSheets;

    static SpriteFrameCache* s_sharedSpriteFrameCache;
};

} // namespace tesmo
