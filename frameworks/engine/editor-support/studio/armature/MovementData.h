#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "editor-support/studio/armature/MovementBoneData.h"

#include <string>

namespace studio
{

// One movement (a named animation clip): the tracks of its bones by bone name.
class MovementData : public tesmo::Ref
{
public:
    static MovementData* create();

    // Stored under the track's own name, replacing (and releasing) an earlier one of that name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    // Null for a name not stored.
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    // Frames of one pass.
    int duration = 0;
    // Speed factor (multiplies the animation's speed scale).
    float scale = 1.0f;
    // Frames used to blend from the current pose into the first frame.
    int durationTo = 0;
    // Frames of one pass of the tween; 0 means the duration.
    int durationTween = 0;
    bool loop = true;
    // Easing used where a key frame has linear easing.
    int tweenEasing = 0;
    tesmo::Map<std::string, MovementBoneData*> movBoneDataDic;
};

} // namespace studio
