#pragma once

#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/DisplayData.h"

namespace studio
{

// A sprite display, with its own offset transform relative to its bone.
class SpriteDisplayData : public DisplayData
{
public:
    static SpriteDisplayData* create();

    SpriteDisplayData() { displayType = CS_DISPLAY_SPRITE; }

    // Also the skin data when other is a sprite display.
    void copy(DisplayData* other) override;

    BaseData skinData;
};

} // namespace studio
