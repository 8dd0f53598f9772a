#pragma once

#include "core/Vector.h"
#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/DisplayData.h"

#include <string>

namespace studio
{

// One bone of a skeleton; its transform is the bone's rest pose.
class BoneData : public BaseData
{
public:
    static BoneData* create();

    virtual bool init() { return true; }
    // Appends (retained); null adds nothing.
    void addDisplayData(DisplayData* displayData);
    // Null outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    // Empty for a top bone.
    std::string parentName;
    tesmo::Vector<DisplayData*> displayDataList;
};

} // namespace studio
