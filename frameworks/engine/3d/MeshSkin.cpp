/*
 * Builds a tree of bones from skin data and turns its pose into matrix rows for the shader. create
 * takes the data from the cache or else from the bundle, and stores freshly read data only after
 * the bones were built from it. initFromSkinData makes all bones, then links them by index, then
 * picks the root. getMatrixPalette later refreshes the world matrices through that root and
 * collects the rows of the skin bones.
 */
#include "3d/MeshSkin.h"

#include "3d/Bundle3D.h"
#include "3d/MeshSkinDataCache.h"
#include "core/Log.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <string>

namespace tesmo
{

namespace
{

const FileReader kSkinReader("MeshSkin");

// Ancestors of a bone, counting itself; stops one past the depth limit.
int chainLength(const Bone* bone)
{
    int length = 0;
    for (; bone != nullptr && length <= SkinData::kMaxBoneDepth; bone = bone->getParentBone())
        ++length;
    return length;
}

bool isAncestorOrSelf(const Bone* candidate, const Bone* bone)
{
    // The step limit ends the walk in any case. A loop made beyond its reach is still refused,
    // since linkBones finds its chains too deep at the end.
    int steps = 0;
    for (; bone != nullptr && steps <= SkinData::kMaxBoneDepth; bone = bone->getParentBone(), ++steps)
    {
        if (bone == candidate)
            return true;
    }
    return false;
}

MeshSkin* autoreleasedOrNull(MeshSkin* skin, bool built)
{
    if (!built)
    {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

} // namespace

MeshSkin* MeshSkin::create(const std::string& filename, const std::string& name)
{
    const std::string key = FileUtils::getInstance()->fullPathForFilename(filename) + "#" + name;
    const SkinData* cached = MeshSkinDataCache::getInstance()->getMeshSkinData(key);
    SkinData loaded;
    FileStampedEntries::File bundleFile;
    if (cached == nullptr)
    {
        Bundle3D* bundle = Bundle3D::getInstance();
        if (!bundle->load(FileUtils::getInstance()->fullPathForFilename(filename)) ||
            !bundle->loadSkinData(name, &loaded))
        {
            // A bundle without a skin record is a model that is not skinned.
            if (!bundle->getError().empty())
                MissingFileLog::reportRefused(filename, kSkinReader, bundle->getError());
            return nullptr;
        }
        // Taken while this bundle is still the open one in the shared Bundle3D, to stamp the cache
        // entry below.
        bundleFile = bundle->getOpenFile();
    }
    // On a hit the reference points into the cache, so no lookup that could drop entries may run
    // before the bones are built.
    const SkinData& data = cached != nullptr ? *cached : loaded;
    if (data.skinBoneNames.size() > static_cast<size_t>(kMaxSkinBones))
    {
        MissingFileLog::reportRefused(filename, kSkinReader,
                                      "it has " + std::to_string(data.skinBoneNames.size()) +
                                          " skin bones, more than the " + std::to_string(kMaxSkinBones) +
                                          " the skinning shader addresses");
        return nullptr;
    }
    auto* skin = new MeshSkin();
    if (!skin->initFromSkinData(data))
        return autoreleasedOrNull(skin, false);
    if (cached == nullptr)
        MeshSkinDataCache::getInstance()->addMeshSkinData(key, loaded, bundleFile);
    return autoreleasedOrNull(skin, true);
}

bool MeshSkin::initFromSkinData(const SkinData& skindata)
{
    removeAllBones();
    for (size_t i = 0; i < skindata.skinBoneNames.size(); ++i)
    {
        Bone* bone = Bone::create(skindata.skinBoneNames[i]);
        // Bones beyond the end of a matrix list keep the pose Bone::create gave them.
        if (i < skindata.inverseBindPoseMatrices.size())
            bone->setInverseBindPose(skindata.inverseBindPoseMatrices[i]);
        if (i < skindata.skinBoneOriginMatrices.size())
            bone->setOriPose(skindata.skinBoneOriginMatrices[i]);
        _skinBones.pushBack(bone);
    }
    for (size_t i = 0; i < skindata.nodeBoneNames.size(); ++i)
    {
        Bone* bone = Bone::create(skindata.nodeBoneNames[i]);
        if (i < skindata.nodeBoneOriginMatrices.size())
            bone->setOriPose(skindata.nodeBoneOriginMatrices[i]);
        _nodeBones.pushBack(bone);
    }
    // Needs both lists complete, because the link indices count through skin and node bones
    // together.
    if (!linkBones(skindata))
    {
        removeAllBones();
        return false;
    }
    // An index past the bones gives null, which leaves the skin without a root.
    if (skindata.rootBoneIndex >= 0)
        setRootBone(getBoneByIndex(static_cast<unsigned int>(skindata.rootBoneIndex)));
    if (_rootBone != nullptr)
        _rootBone->resetPose();
    return true;
}

bool MeshSkin::linkBones(const SkinData& skindata)
{
    for (const auto& [parentIndex, children] : skindata.boneChild)
    {
        Bone* parent = parentIndex < 0 ? nullptr : getBoneByIndex(static_cast<unsigned int>(parentIndex));
        if (parent == nullptr)
            continue;
        for (const int childIndex : children)
        {
            Bone* child = childIndex < 0 ? nullptr : getBoneByIndex(static_cast<unsigned int>(childIndex));
            // A second parent or a loop would make the walks over the bones go round for ever.
            if (child == nullptr || child->getParentBone() != nullptr || isAncestorOrSelf(child, parent))
                continue;
            // Both directions are set: the walks up use the parent, removeAllBones uses the
            // children.
            child->setParentBone(parent);
            parent->addChildBone(child);
        }
    }
    // Links in any order can join short chains into a long one: the depth is checked at the end.
    for (const Vector<Bone*>* bones : {&_skinBones, &_nodeBones})
    {
        for (const Bone* bone : *bones)
        {
            if (chainLength(bone) > SkinData::kMaxBoneDepth)
                return false;
        }
    }
    return true;
}

size_t MeshSkin::getBoneCount() const
{
    return _skinBones.size() + _nodeBones.size();
}

Bone* MeshSkin::getBoneByIndex(unsigned int index) const
{
    if (index < _skinBones.size())
        return _skinBones.at(index);
    // With 2 skin bones and 3 node bones, index 3 is node bone 1 and index 5 is past the end. The
    // subtraction cannot wrap, as index is at least the skin bone count here.
    const size_t nodeIndex = index - _skinBones.size();
    return nodeIndex < _nodeBones.size() ? _nodeBones.at(nodeIndex) : nullptr;
}

Bone* MeshSkin::getBoneByName(const std::string& id) const
{
    // For a name used twice, a skin bone wins over a node bone, and an earlier bone over a later
    // one.
    for (Bone* bone : _skinBones)
    {
        if (bone->getName() == id)
            return bone;
    }
    for (Bone* bone : _nodeBones)
    {
        if (bone->getName() == id)
            return bone;
    }
    return nullptr;
}

void MeshSkin::setRootBone(Bone* joint)
{
    // Retained before the old root is released, so setting the same bone again cannot free it in
    // between.
    if (joint != nullptr)
        joint->retain();
    if (_rootBone != nullptr)
        _rootBone->release();
    _rootBone = joint;
}

Vec4* MeshSkin::getMatrixPalette()
{
    if (_rootBone != nullptr)
    {
        _rootBone->setWorldMatDirty(true);
        _rootBone->updateWorldMat();
    }
    // Sized once; removeAllBones empties it, so a new set of bones gets its own size. The rows of
    // bone 2 start at 6. The returned pointer is good until the bones are removed, and the next
    // call overwrites the rows.
    if (_matrixPalette.empty())
        _matrixPalette.resize(3 * _skinBones.size());
    for (size_t i = 0; i < _skinBones.size(); ++i)
        _skinBones.at(i)->updateJointMatrix(&_matrixPalette[3 * i]);
    return _matrixPalette.data();
}

int MeshSkin::getMatrixPaletteSize() const
{
    // Counted in Vec4 rows, not in bytes or bones: 60 skin bones give 180.
    return static_cast<int>(_skinBones.size() * 3);
}

void MeshSkin::removeAllBones()
{
    // Children are retained by their parents: unlinking first lets every bone go.
    for (Bone* bone : _skinBones)
        bone->removeAllChildBone();
    for (Bone* bone : _nodeBones)
        bone->removeAllChildBone();
    _skinBones.clear();
    _nodeBones.clear();
    _matrixPalette.clear();
    _matrixPalette.shrink_to_fit();
    setRootBone(nullptr);
}

MeshSkin::~MeshSkin()
{
    removeAllBones();
}

} // namespace tesmo
