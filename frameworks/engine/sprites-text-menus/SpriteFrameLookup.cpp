#include "sprites-text-menus/SpriteFrameLookup.h"

#include "core/Log.h"
#include "core/LogText.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <unordered_set>

namespace tesmo
{

namespace
{

// Longest part of a frame name a log line shows; names come from files.
constexpr size_t kMaxLoggedNameBytes = 256;

// The names already logged: one line a name, however often it is asked for.
std::unordered_set<std::string>& namedMisses()
{
    static std::unordered_set<std::string> names;
    return names;
}

} // namespace

SpriteFrame* SpriteFrameLookup::find(const std::string& name)
{
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return frame;
    if (!name.empty() && namedMisses().insert(name).second)
        log("SpriteFrameCache: the sprite frame \"%s\" is not in the cache",
            printableLogText(name, kMaxLoggedNameBytes).c_str());
    return nullptr;
}

} // namespace tesmo
