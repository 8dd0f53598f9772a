#pragma once

#include "core/math/Mat4.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// The skeleton of a skin as read from a bundle. Bone indices count the skin bones first and the
// node bones after them. The name lists only grow between resetData calls (or are set whole
// before the first look-up): names are found through an index that follows their growth.
struct SkinData
{
    // Deeper hierarchies are refused, so that walking the bones never recurses without bound.
    static constexpr int kMaxBoneDepth = 128;

    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoseMatrices;
    std::vector<Mat4> skinBoneOriginMatrices;
    // By node bone position; identity for node bones whose pose was not read.
    std::vector<Mat4> nodeBoneOriginMatrices;
    std::map<int, std::vector<int>> boneChild;
    int rootBoneIndex = -1;

    void resetData();
    void addSkinBoneNames(const std::string& name);
    void addNodeBoneNames(const std::string& name);
    int getSkinBoneNameIndex(const std::string& name) const;
    int getBoneNameIndex(const std::string& name) const;

    // The bone index of a name, adding it as a node bone when it is no bone yet.
    int getOrAddBoneIndex(const std::string& name);
    // Sets the rest pose of a bone by its index: a skin bone's, or a node bone's at its position.
    void setBoneRestPose(int boneIndex, const Mat4& pose);

private:
    // A name's first position in one of the lists, indexed as far as the list has been seen.
    struct NameIndex
    {
        std::unordered_map<std::string, int> positions;
        size_t indexed = 0;

        int positionOf(const std::vector<std::string>& names, const std::string& name);
    };

    int skinPositionOf(const std::string& name) const;
    int nodePositionOf(const std::string& name) const;

    mutable NameIndex _skinIndex;
    mutable NameIndex _nodeIndex;
};

} // namespace tesmo
