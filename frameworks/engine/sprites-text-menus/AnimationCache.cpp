/*
 * Keeps animations by name and fills itself from property lists. A list's sprite sheets are loaded
 * before its animations are parsed, because both parsers look their frames up by name and skip
 * those they cannot find. Format 1 gives an animation one delay and plain frame names. Format 2
 * gives each frame its own delay units and an optional notification, and the animation a loop
 * count and a restore flag.
 */
#include "sprites-text-menus/AnimationCache.h"

#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/PropertyListFile.h"
#include "sprites-text-menus/PropertyListReading.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <algorithm>
#include <unordered_set>

namespace tesmo
{

namespace
{

const FileReader kAnimationListReader("AnimationCache");

} // namespace

AnimationCache* AnimationCache::s_sharedAnimationCache = nullptr;

namespace
{

// Lets the parsers treat an entry of the wrong type as a map without keys, which then fails their
// check for frames or a sprite frame. The fallback is static because a reference to it is
// returned.
const ValueMap& emptyUnlessMap(const Value& value)
{
    static const ValueMap kEmpty;
    return value.getType() == Value::Type::MAP ? value.asValueMap() : kEmpty;
}

} // namespace

AnimationCache* AnimationCache::getInstance()
{
    if (s_sharedAnimationCache == nullptr)
    {
        s_sharedAnimationCache = new AnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    AnimationCache* cache = s_sharedAnimationCache;
    // Cleared before the release, so that code running during the destruction cannot get hold of
    // the dying cache through getInstance.
    s_sharedAnimationCache = nullptr;
    if (cache != nullptr)
        cache->release();
}

AnimationCache::AnimationCache() = default;

AnimationCache::~AnimationCache()
{
    // Separate caches may exist beside the shared one, and the end of one of those must leave the
    // shared pointer alone.
    if (s_sharedAnimationCache == this)
        s_sharedAnimationCache = nullptr;
}

bool AnimationCache::init()
{
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    if (!name.empty())
        _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    return _animations.at(name);
}

void AnimationCache::addAnimationsWithFile(const std::string& plist)
{
    // The list's path goes along because the sheets it names are resolved relative to it.
    addAnimationsWithDictionary(PropertyListFile::readHolding(plist, "animations", kAnimationListReader, "animations"),
                                plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist)
{
    const ValueMap* animations = plist::mapAt(dictionary, "animations");
    // Without an animations map the method ends here, before any sheet is loaded.
    if (animations == nullptr)
        return;
    // A list without properties counts as format 1 and loads no sheets. With a format other than 1
    // or 2 the sheets are still loaded, but no animation is built.
    int format = 1;
    if (const ValueMap* properties = plist::mapAt(dictionary, "properties"))
    {
        format = plist::intAt(*properties, "format");
        loadSpriteSheets(*properties, plist);
    }
    if (format == 1)
        parseVersion1(*animations);
    else if (format == 2)
        parseVersion2(*animations);
}

void AnimationCache::loadSpriteSheets(const ValueMap& properties, const std::string& plist)
{
    const ValueVector* sheets = plist::vectorAt(properties, "spritesheets");
    if (sheets == nullptr)
        return;
    FileUtils* files = FileUtils::getInstance();
    // A sheet named again, read or failed, is not read again: a list naming one large sheet (or
    // itself) many times, or in many spellings, would cost the product of both. Sheets are known
    // by their resolved full paths, which one file has whatever its name's spelling.
    std::unordered_set<std::string> tried;
    for (const Value& sheet : *sheets)
    {
        const std::string named = plist::stringOf(sheet);
        const std::string path = files->fullPathFromRelativeFile(named, plist);
        const std::string fullPath = files->fullPathForFilename(path);
        // The insertion comes first in the test, so a path is remembered whether or not it passes
        // the checks that follow. A name that did not resolve to an absolute path is skipped.
        if (!tried.insert(fullPath).second || !files->isAbsolutePath(fullPath))
            continue;
        if (!utils::vetReferencedFile("AnimationCache", plist, named, fullPath))
            continue;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
    }
}

void AnimationCache::parseVersion1(const ValueMap& animations)
{
    for (const auto& [name, value] : animations)
    {
        const ValueMap& animation = emptyUnlessMap(value);
        const ValueVector* frameNames = plist::vectorAt(animation, "frames");
        if (frameNames == nullptr || frameNames->empty())
            continue;
        Vector<AnimationFrame*> frames(frameNames->size());
        for (const Value& frameName : *frameNames)
        {
            // Unknown names are left out and the rest keep their order: of a, b and c with b
            // unknown, a delay of 0.5 gives two frames and a duration of 1 second.
            if (SpriteFrame* spriteFrame = SpriteFrameLookup::find(plist::stringOf(frameName)))
                frames.pushBack(AnimationFrame::create(spriteFrame, 1.0f, ValueMap()));
        }
        // Nothing is stored when no frame was found, so an animation already held under this name
        // stays.
        if (frames.empty())
            continue;
        addAnimation(Animation::create(frames, plist::floatAt(animation, "delay"), 1), name);
    }
}

void AnimationCache::parseVersion2(const ValueMap& animations)
{
    for (const auto& [name, value] : animations)
    {
        const ValueMap& animation = emptyUnlessMap(value);
        const ValueVector* frameEntries = plist::vectorAt(animation, "frames");
        if (frameEntries == nullptr || frameEntries->empty())
            continue;
        Vector<AnimationFrame*> frames(frameEntries->size());
        for (const Value& entry : *frameEntries)
        {
            const ValueMap& frame = emptyUnlessMap(entry);
            SpriteFrame* spriteFrame = SpriteFrameLookup::find(plist::stringAt(frame, "spriteframe"));
            if (spriteFrame == nullptr)
                continue;
            const ValueMap* notification = plist::mapAt(frame, "notification");
            // Frame time is delay units times the animation's delay per unit: units 2 and 3 at 0.1
            // make 0.5 seconds in all. Without a notification the frame gets empty user
            // information.
            frames.pushBack(AnimationFrame::create(spriteFrame, plist::floatAt(frame, "delayUnits"),
                                                   notification != nullptr ? *notification : ValueMap()));
        }
        // A negative count plays nothing rather than billions of times.
        const int loops = std::max(plist::intAt(animation, "loops", 1), 0);
        // By now a missing loop count has become 1 and a negative one 0, so the cast to unsigned
        // cannot wrap.
        Animation* made = Animation::create(frames, plist::floatAt(animation, "delayPerUnit"),
                                            static_cast<unsigned int>(loops));
        made->setRestoreOriginalFrame(plist::boolAt(animation, "restoreOriginalFrame"));
        addAnimation(made, name);
    }
}

} // namespace tesmo
