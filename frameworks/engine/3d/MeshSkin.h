#pragma once

#include "3d/Bone.h"
#include "3d/SkinData.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "core/math/Vec4.h"

#include <string>
#include <vector>

namespace tesmo
{

// The skeleton of one sprite and the matrix palette the skinning shader reads.
class MeshSkin : public Ref
{
public:
    // The joints the skinning shader addresses.
    static constexpr int kMaxSkinBones = 60;

    // Null when the bundle has no skin, cannot be opened, has more skin bones than the shader
    // addresses, or a hierarchy deeper than SkinData::kMaxBoneDepth.
    static MeshSkin* create(const std::string& filename, const std::string& name);

    // Links that would give a bone a second parent or make it its own ancestor are skipped, so
    // the bones always form a tree. False for a tree deeper than SkinData::kMaxBoneDepth.
    bool initFromSkinData(const SkinData& skindata);

    size_t getBoneCount() const;
    // Skin bones first, then node bones; null past them.
    Bone* getBoneByIndex(unsigned int index) const;
    Bone* getBoneByName(const std::string& id) const;
    Bone* getRootBone() const { return _rootBone; }
    void setRootBone(Bone* joint);
    size_t getSkinBoneCount() const { return _skinBones.size(); }

    // Brings the world matrices up to date and fills three rows per skin bone.
    Vec4* getMatrixPalette();
    int getMatrixPaletteSize() const;

    void removeAllBones();

    ~MeshSkin() override;
    MeshSkin(const MeshSkin&) = delete;
    MeshSkin& operator=(const MeshSkin&) = delete;

protected:
    MeshSkin() = default;

    bool linkBones(const SkinData& skindata);

    Vector<Bone*> _skinBones;
    Vector<Bone*> _nodeBones;
    Bone* _rootBone = nullptr;
    std::vector<Vec4> _matrixPalette;
};

} // namespace tesmo
