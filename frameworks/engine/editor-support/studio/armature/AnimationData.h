#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "editor-support/studio/armature/MovementData.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace studio
{

// All movements of one armature.
class AnimationData : public tesmo::Ref
{
public:
    static AnimationData* create();

    // Stored under the movement's name (replacing an earlier one), the name appended to the list:
    // a name added twice is listed twice.
    void addMovement(MovementData* movementData);
    // Null for a name not stored.
    MovementData* getMovement(const std::string& movementName) const;
    // Entries of the map.
    ssize_t getMovementCount() const;

    std::string name;
    tesmo::Map<std::string, MovementData*> movementDataDic;
    // In the order the movements were added.
    std::vector<std::string> movementNames;
};

} // namespace studio
