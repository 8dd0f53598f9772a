#pragma once

#include "editor-support/studio/armature/DisplayData.h"

namespace studio
{

// Another armature shown on a bone, by its registry name.
class ArmatureDisplayData : public DisplayData
{
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData() { displayType = CS_DISPLAY_ARMATURE; }
};

} // namespace studio
