/*
 * Creates particle display data and copies it.
 */
#include "editor-support/studio/armature/ParticleDisplayData.h"

namespace studio
{

ParticleDisplayData* ParticleDisplayData::create()
{
    auto* data = new ParticleDisplayData();
    data->autorelease();
    return data;
}

void ParticleDisplayData::copy(DisplayData* other)
{
    DisplayData::copy(other);
    // Data of another kind leaves nameInExport as it was.
    if (auto* particle = dynamic_cast<ParticleDisplayData*>(other))
        nameInExport = particle->nameInExport;
}

} // namespace studio
