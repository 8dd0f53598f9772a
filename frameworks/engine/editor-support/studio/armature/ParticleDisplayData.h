#pragma once

#include "editor-support/studio/armature/DisplayData.h"

namespace studio
{

// A particle system shown on a bone, by its file path.
class ParticleDisplayData : public DisplayData
{
public:
    static ParticleDisplayData* create();

    ParticleDisplayData() { displayType = CS_DISPLAY_PARTICLE; }
};

} // namespace studio
