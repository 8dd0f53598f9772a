/*
 * Keeps an armature's movements in a map for lookup by name and their names in a list for order;
 * addMovement fills both together.
 */
#include "editor-support/studio/armature/AnimationData.h"

namespace studio
{

AnimationData* AnimationData::create()
{
    auto* data = new AnimationData();
    data->autorelease();
    return data;
}

void AnimationData::addMovement(MovementData* movementData)
{
    // A null movement is ignored and changes neither container.
    if (movementData == nullptr)
        return;
    movementDataDic.insert(movementData->name, movementData);
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const
{
    return movementDataDic.at(movementName);
}

ssize_t AnimationData::getMovementCount() const
{
    return static_cast<ssize_t>(movementDataDic.size());
}

} // namespace studio
