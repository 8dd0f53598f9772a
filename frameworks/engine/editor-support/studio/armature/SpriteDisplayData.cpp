/*
 * Makes autoreleased sprite display records and copies them in two steps, the base class part
 * first, then skinData if the dynamic_cast succeeds.
 */
#include "editor-support/studio/armature/SpriteDisplayData.h"

namespace studio
{

SpriteDisplayData* SpriteDisplayData::create()
{
    auto* data = new SpriteDisplayData();
    data->autorelease();
    return data;
}

void SpriteDisplayData::copy(DisplayData* other)
{
    DisplayData::copy(other);
    if (auto* sprite = dynamic_cast<SpriteDisplayData*>(other))
        skinData.copy(&sprite->skinData);
}

} // namespace studio
