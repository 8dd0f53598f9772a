#pragma once

#include "core/Ref.h"

#include <string>

namespace studio
{

// What a bone display shows; the kinds' constructors set it.
enum DisplayType
{
    CS_DISPLAY_SPRITE = 0,
    CS_DISPLAY_ARMATURE = 1,
    CS_DISPLAY_PARTICLE = 2,
    CS_DISPLAY_MAX = 3,
};

// One candidate display of a bone.
class DisplayData : public tesmo::Ref
{
public:
    static DisplayData* create();
    // The name without its last "." and what follows; a name without a "." unchanged.
    static std::string changeDisplayToTexture(const std::string& displayName);

    DisplayData() = default;
    ~DisplayData() override = default;

    // The display name and type.
    virtual void copy(DisplayData* other);

    int displayType = CS_DISPLAY_MAX;
    // A sprite frame or image name, an armature's registry name or a particle file path.
    std::string displayName;
};

} // namespace studio
