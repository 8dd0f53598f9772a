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

    // Also the name as the export spells it, from a particle display data.
    void copy(DisplayData* other) override;

    // The file as the export spells it, before displayName joins it to the export's folder; empty
    // when code made the data. The folder may be a full path, so the name is judged as written.
    std::string nameInExport;
};

} // namespace studio
