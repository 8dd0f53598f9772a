/*
 * Turns short specs written in the tests into the studio data an armature is built from, with no
 * files involved. Key lists become frame data through keyFrame and track, movement gathers the
 * tracks, and registerArmature stores bones and movements in the ArmatureDataManager, where
 * Armature::create finds them by name. The data objects come from create() and belong to the
 * autorelease pool until something retains them, so they should be registered or played before the
 * pool is drained. ArmatureTestBase empties the shared registry before and after a test, so
 * registration has to follow its SetUp.
 */
#pragma once

// Armature data the tests register themselves: a three-bone skeleton ("root" > "arm" > "hand")
// whose bones show sprite frames of one test-drawn sheet, and movements built from tracks given
// as key-frame lists.

#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/MovementData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace tesmo::test
{

// One key frame: its frame index and the values a test cares about.
struct Key
{
    // Designated initialisers must name fields in declaration order, and many tests build keys
    // that way. Moving a field breaks calls such as {.frame = 5, .x = 50.0f, .tween = false}.
    int frame = 0;
    float x = 0.0f;
    // An index into the bone's displays; -1 shows none.
    int displayIndex = 0;
    std::string event = {};
    // 0 leaves the choice to the movement's own easing, and 10000 stops the key from tweening at
    // all.
    int tweenEasing = 0;
    // When false, the bone takes this key's values and holds them until the next key instead of
    // moving towards it.
    bool tween = true;
    float y = 0.0f;
    int zOrder = 0;
};

inline studio::FrameData* keyFrame(const Key& key)
{
    auto* frame = studio::FrameData::create();
    frame->frameID = key.frame;
    frame->x = key.x;
    frame->y = key.y;
    frame->displayIndex = key.displayIndex;
    frame->strEvent = key.event;
    frame->tweenEasing = key.tweenEasing;
    frame->isTween = key.tween;
    frame->zOrder = key.zOrder;
    return frame;
}

// Keys are added in the order given, so callers list them by rising frame. The track's duration is
// not set here; a test that plays a track directly on a tween sets it itself.
inline studio::MovementBoneData* track(const std::string& bone, std::initializer_list<Key> keys, float delay = 0.0f)
{
    auto* data = studio::MovementBoneData::create();
    data->name = bone;
    data->delay = delay;
    for (const Key& key : keys)
        data->addFrameData(keyFrame(key));
    return data;
}

struct MovementSpec
{
    std::string name;
    int duration = 10;
    bool loop = false;
    // Frames of blending from the bone's present pose before the movement starts; 0 starts it
    // without a blend.
    int durationTo = 0;
    float scale = 1.0f;
    std::vector<studio::MovementBoneData*> tracks;
    int durationTween = 0;
    int tweenEasing = 0;
};

inline studio::MovementData* movement(const MovementSpec& spec)
{
    auto* data = studio::MovementData::create();
    data->name = spec.name;
    data->duration = spec.duration;
    data->loop = spec.loop;
    data->durationTo = spec.durationTo;
    data->durationTween = spec.durationTween;
    data->scale = spec.scale;
    data->tweenEasing = spec.tweenEasing;
    for (studio::MovementBoneData* boneTrack : spec.tracks)
        data->addMovementBoneData(boneTrack);
    return data;
}

// Often filled by position, as in {"b", "", {}, 1.0f}, so a new field belongs at the end. An empty
// parent makes a top bone.
struct BoneSpec
{
    std::string name;
    std::string parent;
    std::vector<std::string> displays;
    float x = 0.0f;
    int displayType = studio::CS_DISPLAY_SPRITE;
    float y = 0.0f;
};

// Registers an armature of the bones, with an animation of the movements, under name.
inline void registerArmature(const std::string& name, const std::vector<BoneSpec>& bones,
                             const std::vector<studio::MovementData*>& movements, float dataVersion = 0.3f)
{
    auto* armature = studio::ArmatureData::create();
    armature->name = name;
    armature->dataVersion = dataVersion;
    for (const BoneSpec& spec : bones)
    {
        auto* bone = studio::BoneData::create();
        bone->name = spec.name;
        bone->parentName = spec.parent;
        bone->x = spec.x;
        bone->y = spec.y;
        for (const std::string& display : spec.displays)
        {
            studio::DisplayData* data = nullptr;
            // Sprite displays need their own data class. The other kinds used here, such as a
            // nested armature, get by with the base class and its type and name.
            if (spec.displayType == studio::CS_DISPLAY_SPRITE)
                data = studio::SpriteDisplayData::create();
            else
                data = studio::DisplayData::create();
            data->displayType = spec.displayType;
            data->displayName = display;
            bone->addDisplayData(data);
        }
        armature->addBoneData(bone);
    }
    auto* animation = studio::AnimationData::create();
    animation->name = name;
    for (studio::MovementData* data : movements)
        animation->addMovement(data);
    auto* manager = studio::ArmatureDataManager::getInstance();
    manager->addArmatureData(name, armature);
    // Both halves go in under one name, because an armature finds its bones and its animation by
    // the same name.
    manager->addAnimationData(name, animation);
}

// The three-bone skeleton, each bone showing "<bone>.png".
inline std::vector<BoneSpec> threeBones()
{
    return {{"root", "", {"root.png"}}, {"arm", "root", {"arm.png"}}, {"hand", "arm", {"hand.png"}}};
}

// Sprite frames "<name>.png" of width x height, cut from one white texture.
inline void addFrames(std::initializer_list<const char*> names, int width = 8, int height = 8)
{
    Texture2D* texture = plainTexture(width, height);
    for (const char* name : names)
    {
        // All names share one texture and the same full rectangle, so skins made from them differ
        // in name but not in size or look.
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(texture, Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height))),
            name);
    }
}

// Every number of a matrix is finite.
inline bool finiteMatrix(const Mat4& matrix)
{
    for (float value : matrix.m)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Registry and caches emptied between tests.
class ArmatureTestBase : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        studio::ArmatureDataManager::destroyInstance();
    }

    void TearDown() override
    {
        // The pool goes first, so armatures left in it die while the registry and the sprite
        // frames still exist. The base class is torn down last, the reverse of SetUp.
        drainPool();
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteResources::TearDown();
    }
};

} // namespace tesmo::test
