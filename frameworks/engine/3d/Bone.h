#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "core/math/Mat4.h"
#include "core/math/Quaternion.h"
#include "core/math/Vec3.h"
#include "core/math/Vec4.h"

#include <string>
#include <vector>

namespace tesmo
{

// One bone of a skeleton. Each playing animation leaves one weighted blend state per frame; the
// local matrix is their blend.
class Bone : public Ref
{
public:
    struct BoneBlendState
    {
        Vec3 localTranslate{0.0f, 0.0f, 0.0f};
        Quaternion localRot{0.0f, 0.0f, 0.0f, 1.0f};
        Vec3 localScale{1.0f, 1.0f, 1.0f};
        float weight = 1.0f;
        void* tag = nullptr;
    };

    static Bone* create(const std::string& id);

    const std::string& getName() const { return _name; }

    void setInverseBindPose(const Mat4& m) { _bindPose = m; }
    const Mat4& getInverseBindPose() const { return _bindPose; }
    void setOriPose(const Mat4& m) { _oriPose = m; }
    const Mat4& getOriPose() const { return _oriPose; }

    void setParentBone(Bone* parent) { _parent = parent; }
    Bone* getParentBone() const { return _parent; }
    void addChildBone(Bone* bone);
    size_t getChildBoneCount() const { return _children.size(); }
    Bone* getChildBoneByIndex(int index) const;
    void removeAllChildBone();

    // Local matrix = rest pose, for this bone and every descendant.
    void resetPose();
    void setWorldMatDirty(bool dirty = true);
    void updateWorldMat();
    const Mat4& getWorldMat();
    const Mat4& getLocalMat() const { return _local; }
    // Blends the blend states into the local matrix and forgets them.
    void updateLocalMat();

    // Null components are left as they were (or at their defaults for a new state).
    void setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag = nullptr,
                           float weight = 1.0f);
    size_t getBlendStateCount() const { return _blendStates.size(); }

    // Writes the three palette rows of world matrix × inverse bind pose.
    void updateJointMatrix(Vec4* matrixPalette);

protected:
    explicit Bone(const std::string& id);

    std::string _name;
    Mat4 _bindPose;
    Mat4 _oriPose;
    Bone* _parent = nullptr;
    Vector<Bone*> _children;
    bool _worldDirty = true;
    Mat4 _world;
    Mat4 _local;
    std::vector<BoneBlendState> _blendStates;
};

} // namespace tesmo
