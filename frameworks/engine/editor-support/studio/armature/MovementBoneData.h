#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/studio/armature/FrameData.h"

#include <string>

namespace studio
{

// One bone's track in one movement: its key frames in order of frame index.
class MovementBoneData : public tesmo::Ref
{
public:
    static MovementBoneData* create();

    virtual bool init() { return true; }
    // Appends (retained); null adds nothing.
    void addFrameData(FrameData* frameData);
    // Null outside the list.
    FrameData* getFrameData(int index) const;

    // Fraction of the movement by which this track is shifted when looping.
    float delay = 0.0f;
    // Multiplies the movement's tween duration for this bone.
    float scale = 1.0f;
    // Frames; set from the movement when it is played.
    float duration = 0.0f;
    // The bone's name.
    std::string name;
    tesmo::Vector<FrameData*> frameList;
};

} // namespace studio
