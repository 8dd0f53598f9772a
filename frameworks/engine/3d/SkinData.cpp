#include "3d/SkinData.h"

#include <algorithm>

namespace tesmo
{

namespace
{

int positionOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

} // namespace

void SkinData::resetData()
{
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoseMatrices.clear();
    skinBoneOriginMatrices.clear();
    nodeBoneOriginMatrices.clear();
    boneChild.clear();
    rootBoneIndex = -1;
}

void SkinData::addSkinBoneNames(const std::string& name)
{
    if (positionOf(skinBoneNames, name) < 0)
        skinBoneNames.push_back(name);
}

void SkinData::addNodeBoneNames(const std::string& name)
{
    if (positionOf(nodeBoneNames, name) < 0)
        nodeBoneNames.push_back(name);
}

int SkinData::getSkinBoneNameIndex(const std::string& name) const
{
    return positionOf(skinBoneNames, name);
}

int SkinData::getBoneNameIndex(const std::string& name) const
{
    const int skinIndex = positionOf(skinBoneNames, name);
    if (skinIndex >= 0)
        return skinIndex;
    const int nodeIndex = positionOf(nodeBoneNames, name);
    return nodeIndex < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + nodeIndex;
}

int SkinData::getOrAddBoneIndex(const std::string& name)
{
    const int index = getBoneNameIndex(name);
    if (index >= 0)
        return index;
    nodeBoneNames.push_back(name);
    return static_cast<int>(skinBoneNames.size() + nodeBoneNames.size() - 1);
}

void SkinData::setBoneRestPose(int boneIndex, const Mat4& pose)
{
    if (boneIndex < 0)
        return;
    const auto index = static_cast<size_t>(boneIndex);
    if (index < skinBoneNames.size())
    {
        if (index < skinBoneOriginMatrices.size())
            skinBoneOriginMatrices[index] = pose;
        return;
    }
    const size_t nodeIndex = index - skinBoneNames.size();
    if (nodeIndex >= nodeBoneNames.size())
        return;
    if (nodeBoneOriginMatrices.size() <= nodeIndex)
        nodeBoneOriginMatrices.resize(nodeIndex + 1, Mat4::IDENTITY);
    nodeBoneOriginMatrices[nodeIndex] = pose;
}

} // namespace tesmo
