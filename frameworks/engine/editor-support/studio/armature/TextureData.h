#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/studio/armature/ContourData.h"

#include <string>

namespace studio
{

// One image of a sprite sheet as the exporter describes it.
class TextureData : public tesmo::Ref
{
public:
    static TextureData* create();

    virtual bool init() { return true; }
    // Appends (retained); null adds nothing.
    void addContourData(ContourData* contourData);
    // Null outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    // The anchor point as a fraction of the image size.
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    tesmo::Vector<ContourData*> contourDataList;
};

} // namespace studio
