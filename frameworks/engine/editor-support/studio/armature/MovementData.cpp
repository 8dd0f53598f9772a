/*
 * Stores and finds a movement's tracks by bone name.
 */
#include "editor-support/studio/armature/MovementData.h"

namespace studio
{

MovementData* MovementData::create()
{
    auto* data = new MovementData();
    data->autorelease();
    return data;
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData)
{
    // The key is taken now, so the track needs its name before it is added.
    if (movementBoneData != nullptr)
        movBoneDataDic.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const
{
    return movBoneDataDic.at(boneName);
}

} // namespace studio
