/*
 * Holds a bone's key frames in the order they were added, without sorting them.
 */
#include "editor-support/studio/armature/MovementBoneData.h"

namespace studio
{

MovementBoneData* MovementBoneData::create()
{
    auto* data = new MovementBoneData();
    if (data->init())
    {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    if (frameData != nullptr)
        frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const
{
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= frameList.size())
        return nullptr;
    return frameList.at(static_cast<size_t>(index));
}

} // namespace studio
