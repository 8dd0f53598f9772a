/*
 * Makes armature displays that are already autoreleased, so callers must retain them.
 */
#include "editor-support/studio/armature/ArmatureDisplayData.h"

namespace studio
{

ArmatureDisplayData* ArmatureDisplayData::create()
{
    auto* data = new ArmatureDisplayData();
    data->autorelease();
    return data;
}

} // namespace studio
