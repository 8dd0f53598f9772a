#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "core/Value.h"

#include <string>

namespace tesmo
{

class Animation;

// The shared frame animations, by name. Animation property lists ("animations", and "properties"
// with "format" 1 or 2 and "spritesheets") load the sheets they name into the SpriteFrameCache
// first, then build their animations from its frames.
class AnimationCache : public Ref
{
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // A separate, empty cache.
    AnimationCache();
    ~AnimationCache() override;

    bool init();

    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    size_t getAnimationCount() const { return _animations.size(); }

    void addAnimationsWithFile(const std::string& plist);
    // plist names the list, for the sheets it names next to it.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

private:
    void loadSpriteSheets(const ValueMap& properties, const std::string& plist);
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;

    static AnimationCache* s_sharedAnimationCache;
};

} // namespace tesmo
