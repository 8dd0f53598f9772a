#pragma once

#include "core/Map.h"
#include "core/Ref.h"
#include "editor-support/studio/armature/BoneData.h"

#include <string>

namespace studio
{

// One skeleton: its bones by name.
class ArmatureData : public tesmo::Ref
{
public:
    static ArmatureData* create();

    bool init() { return true; }
    // Stored under the bone's own name, replacing (and releasing) an earlier bone of that name.
    void addBoneData(BoneData* boneData);
    // Null for a name not stored.
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    tesmo::Map<std::string, BoneData*> boneDataDic;
    float dataVersion = 0.1f;
};

} // namespace studio
