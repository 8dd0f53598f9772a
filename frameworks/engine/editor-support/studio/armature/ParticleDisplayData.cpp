#include "editor-support/studio/armature/ParticleDisplayData.h"

namespace studio
{

ParticleDisplayData* ParticleDisplayData::create()
{
    auto* data = new ParticleDisplayData();
    data->autorelease();
    return data;
}

} // namespace studio
