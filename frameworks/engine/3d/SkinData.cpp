/*
 * Keeps two lists of bone names and maps names to one combined bone numbering. Look-ups go through
 * a lazily filled hash index per list, which the add methods also consult so that a name already
 * in their list is not appended again. Poses are then stored by the combined number, split back
 * into a list and a position.
 */
#include "3d/SkinData.h"

namespace tesmo
{

int SkinData::NameIndex::positionOf(const std::vector<std::string>& names, const std::string& name)
{
    // A list replaced behind the index's back (shorter, or another name where one was indexed)
    // is indexed again from the start.
    if (names.size() < indexed)
        *this = NameIndex();
    // Only names appended since the last call are indexed. emplace ignores a key already present,
    // so a duplicated name keeps its first position.
    for (; indexed < names.size(); ++indexed)
        positions.emplace(names[indexed], static_cast<int>(indexed));
    const auto found = positions.find(name);
    if (found == positions.end())
        return -1;
    // The retry rebuilds from the current list, so any position it finds matches and the recursion
    // goes one level deep.
    if (names[static_cast<size_t>(found->second)] != name)
    {
        *this = NameIndex();
        return positionOf(names, name);
    }
    return found->second;
}

int SkinData::skinPositionOf(const std::string& name) const
{
    return _skinIndex.positionOf(skinBoneNames, name);
}

int SkinData::nodePositionOf(const std::string& name) const
{
    return _nodeIndex.positionOf(nodeBoneNames, name);
}

void SkinData::resetData()
{
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoseMatrices.clear();
    skinBoneOriginMatrices.clear();
    nodeBoneOriginMatrices.clear();
    boneChild.clear();
    rootBoneIndex = -1;
    _skinIndex = NameIndex();
    _nodeIndex = NameIndex();
}

void SkinData::addSkinBoneNames(const std::string& name)
{
    if (skinPositionOf(name) < 0)
        skinBoneNames.push_back(name);
}

void SkinData::addNodeBoneNames(const std::string& name)
{
    if (nodePositionOf(name) < 0)
        nodeBoneNames.push_back(name);
}

int SkinData::getSkinBoneNameIndex(const std::string& name) const
{
    return skinPositionOf(name);
}

int SkinData::getBoneNameIndex(const std::string& name) const
{
    const int skinIndex = skinPositionOf(name);
    if (skinIndex >= 0)
        return skinIndex;
    const int nodeIndex = nodePositionOf(name);
    // With 3 skin bones, node position 1 becomes index 4. Adding a skin bone later therefore
    // shifts the index of every node bone.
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
    // Skin bone matrices are never grown here; a pose without an existing slot is dropped.
    if (index < skinBoneNames.size())
    {
        if (index < skinBoneOriginMatrices.size())
            skinBoneOriginMatrices[index] = pose;
        return;
    }
    const size_t nodeIndex = index - skinBoneNames.size();
    if (nodeIndex >= nodeBoneNames.size())
        return;
    // Setting node position 2 first fills positions 0 and 1 with identity.
    if (nodeBoneOriginMatrices.size() <= nodeIndex)
        nodeBoneOriginMatrices.resize(nodeIndex + 1, Mat4::IDENTITY);
    nodeBoneOriginMatrices[nodeIndex] = pose;
}

} // namespace tesmo
