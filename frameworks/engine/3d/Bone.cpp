/*
 * Keeps a bone's local and world matrices and works them out only when needed. Animations leave
 * weighted states through setAnimationValue, getWorldMat blends them into the local matrix when
 * the bone is dirty, and updateJointMatrix turns the result into palette rows. Dirtiness travels
 * down through the children while world matrices are fetched up through the parents, so both links
 * must agree.
 */
#include "3d/Bone.h"

#include <algorithm>

namespace tesmo
{

Bone* Bone::create(const std::string& id)
{
    auto* bone = new Bone(id);
    bone->autorelease();
    return bone;
}

Bone::Bone(const std::string& id) : _name(id)
{
}

void Bone::addChildBone(Bone* bone)
{
    // Only the downward link is made; the child's _parent has to be set with setParentBone, or its
    // world matrix ignores this bone.
    if (bone != nullptr)
        _children.pushBack(bone);
}

Bone* Bone::getChildBoneByIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _children.size())
        return nullptr;
    return _children.at(static_cast<size_t>(index));
}

void Bone::removeAllChildBone()
{
    _children.clear();
}

void Bone::resetPose()
{
    // The dirty flag is not touched, so cached world matrices follow only after setWorldMatDirty.
    _local = _oriPose;
    for (Bone* child : _children)
        child->resetPose();
}

void Bone::setWorldMatDirty(bool dirty)
{
    _worldDirty = dirty;
    // Descendants need the flag too, since getWorldMat looks only at the bone's own flag before
    // returning its cached matrix.
    for (Bone* child : _children)
        child->setWorldMatDirty(dirty);
}

void Bone::updateWorldMat()
{
    getWorldMat();
    for (Bone* child : _children)
        child->updateWorldMat();
}

const Mat4& Bone::getWorldMat()
{
    if (_worldDirty)
    {
        // Pending blend states are consumed only here, on a dirty bone; on a clean one they wait.
        updateLocalMat();
        if (_parent != nullptr)
            Mat4::multiply(_parent->getWorldMat(), _local, &_world);
        else
            _world = _local;
        _worldDirty = false;
    }
    return _world;
}

void Bone::updateLocalMat()
{
    if (_blendStates.empty())
        return;

    float total = 0.0f;
    for (const BoneBlendState& state : _blendStates)
        total += state.weight;
    // Weights that cancel out say nothing about the pose: the bone keeps the one it has.
    if (total == 0.0f)
    {
        _blendStates.clear();
        return;
    }

    Vec3 translate(0.0f, 0.0f, 0.0f);
    Vec3 scale(0.0f, 0.0f, 0.0f);
    Quaternion rotation(0.0f, 0.0f, 0.0f, 0.0f);
    if (_blendStates.size() == 1)
    {
        translate = _blendStates[0].localTranslate;
        scale = _blendStates[0].localScale;
        rotation = _blendStates[0].localRot;
    }
    else
    {
        const Quaternion& first = _blendStates[0].localRot;
        for (const BoneBlendState& state : _blendStates)
        {
            // Shares of the total, so weights 1 and 3 count as 0.25 and 0.75. A single state skips
            // this and applies in full whatever its non-zero weight.
            float weight = state.weight / total;
            translate += state.localTranslate * weight;
            scale += state.localScale * weight;
            const bool started = rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f || rotation.w != 0.0f;
            const float dot =
                first.x * rotation.x + first.y * rotation.y + first.z * rotation.z + first.w * rotation.w;
            if (started && dot < 0.0f)
                weight = -weight;
            rotation.x += weight * state.localRot.x;
            rotation.y += weight * state.localRot.y;
            rotation.z += weight * state.localRot.z;
            rotation.w += weight * state.localRot.w;
        }
    }

    Mat4::createTranslation(translate, &_local);
    _local.rotate(rotation);
    _local.scale(scale);
    _blendStates.clear();
}

void Bone::setAnimationValue(const float* trans, const float* rot, const float* scale, void* tag, float weight)
{
    // One state per tag: a second call with the same tag before the blend overwrites the first
    // instead of adding to it. A null tag is a key like any other.
    auto state = std::find_if(_blendStates.begin(), _blendStates.end(),
                              [tag](const BoneBlendState& each) { return each.tag == tag; });
    if (state == _blendStates.end())
    {
        _blendStates.emplace_back();
        state = _blendStates.end() - 1;
        state->tag = tag;
    }
    if (trans != nullptr)
        state->localTranslate = Vec3(trans[0], trans[1], trans[2]);
    if (rot != nullptr)
        state->localRot = Quaternion(rot[0], rot[1], rot[2], rot[3]);
    if (scale != nullptr)
        state->localScale = Vec3(scale[0], scale[1], scale[2]);
    state->weight = weight;
}

void Bone::updateJointMatrix(Vec4* matrixPalette)
{
    // Main thread only, so one scratch matrix serves every bone.
    static Mat4 joint;
    Mat4::multiply(getWorldMat(), _bindPose, &joint);
    // The matrix is stored by columns, so one row gathers every fourth element, with the
    // translation in its last component. The fourth row is not written.
    for (int row = 0; row < 3; ++row)
        matrixPalette[row] = Vec4(joint.m[row], joint.m[4 + row], joint.m[8 + row], joint.m[12 + row]);
}

} // namespace tesmo
