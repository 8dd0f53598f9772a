/*
 * Keeps a skeleton's bones in a map under the name each has when it is added, so a bone renamed
 * afterwards is still found by its old name.
 */
#include "editor-support/studio/armature/ArmatureData.h"

namespace studio
{

ArmatureData* ArmatureData::create()
{
    auto* data = new ArmatureData();
    if (data->init())
    {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    if (boneData != nullptr)
        boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const
{
    return boneDataDic.at(boneName);
}

} // namespace studio
