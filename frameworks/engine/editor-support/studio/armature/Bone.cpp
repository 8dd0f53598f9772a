#include "editor-support/studio/armature/Bone.h"

#include "actions/StrongHolds.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/math/AffineTransform.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureNesting.h"
#include "editor-support/studio/armature/Autoreleased.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayFactory.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/TransformHelp.h"
#include "editor-support/studio/armature/Tween.h"

#include <unordered_set>
#include <vector>

namespace studio
{

namespace
{

constexpr float kRelativeDataVersion = 0.3f;

template<class T>
void replaceOwned(T*& field, T* object)
{
    if (field != nullptr)
        field->release();
    field = object;
}

// A bone holds its display manager and child armature beside its child bones: one holding the
// bone (as its user object, say) would keep both alive for good.
void appendBoneHeld(const tesmo::Ref* holder, std::vector<const tesmo::Ref*>& held)
{
    if (const auto* bone = dynamic_cast<const Bone*>(holder))
    {
        held.push_back(bone->getDisplayManager());
        held.push_back(bone->getChildArmature());
    }
}

[[maybe_unused]] const bool kBoneHeldNamed = tesmo::StrongHolds::addHolderKind(&appendBoneHeld);

} // namespace

Bone* Bone::create()
{
    return autoreleasedIfInit(new Bone(), [](Bone* bone) { return bone->init(); });
}

Bone* Bone::create(const std::string& name)
{
    return autoreleasedIfInit(new Bone(), [&](Bone* bone) { return bone->init(name); });
}

Bone::Bone()
{
    // It may hold displays and a child armature outside its children for as long as it lives.
    tesmo::StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

Bone::~Bone()
{
    tesmo::StrongHolds::noteHeldOutsideChildren(this, nullptr);
    // Child bones are the armature's child nodes: their node parent stays, and their parent-bone
    // handle reads null from now on. Children this bone held last are freed after it, one at a
    // time: a chain of bones would otherwise free itself by recursion as deep as the chain.
    std::vector<Bone*>& releasing = bonesToRelease();
    for (tesmo::Node* child : _childBones)
    {
        child->retain();
        releasing.push_back(static_cast<Bone*>(child));
    }
    _childBones.clear();
    releaseParts();
    if (_boneData != nullptr)
        _boneData->release();
    if (_childArmature != nullptr)
        _childArmature->release();
    releasePendingBones();
}

std::vector<Bone*>& Bone::bonesToRelease()
{
    static std::vector<Bone*> bones;
    return bones;
}

void Bone::releasePendingBones()
{
    static bool releasing = false;
    if (releasing)
        return;
    releasing = true;
    std::vector<Bone*>& bones = bonesToRelease();
    while (!bones.empty())
    {
        Bone* bone = bones.back();
        bones.pop_back();
        bone->release();
    }
    releasing = false;
}

void Bone::releaseParts()
{
    if (_displayManager != nullptr)
    {
        // The shown node leaves before the manager, so that a child armature forgets this bone.
        _displayManager->setCurrentDecorativeDisplay(nullptr);
        _displayManager->release();
        _displayManager = nullptr;
    }
    replaceOwned(_tween, static_cast<Tween*>(nullptr));
    replaceOwned(_tweenData, static_cast<FrameData*>(nullptr));
    replaceOwned(_worldInfo, static_cast<BaseData*>(nullptr));
}

bool Bone::init()
{
    return init("");
}

bool Bone::init(const std::string& name)
{
    setName(name);
    releaseParts();
    _tweenData = new FrameData();
    _tween = new Tween();
    _tween->init(this);
    _displayManager = new DisplayManager();
    _displayManager->init(this);
    _worldInfo = new BaseData();
    auto* placeholder = new BoneData();
    replaceOwned(_boneData, placeholder);
    return true;
}

void Bone::setBoneData(BoneData* boneData)
{
    if (boneData == nullptr)
        return;
    if (boneData != _boneData)
    {
        boneData->retain();
        replaceOwned(_boneData, boneData);
    }
    setName(_boneData->name);
    _localZOrder = _boneData->zOrder;
    if (_displayManager != nullptr)
        _displayManager->initDisplayList(_boneData);
}

void Bone::setArmature(Armature* armature)
{
    // An armature shown on this bone, however deep, would close a loop of armatures and bones
    // that every climb to the outermost armature would follow for ever.
    for (const Armature* walk = armature; walk != nullptr;)
    {
        const Bone* shownOn = walk->getParentBone();
        if (shownOn == this)
        {
            tesmo::log("Bone::setArmature: \"%s\" shows that armature and cannot belong to it", getName().c_str());
            return;
        }
        walk = shownOn != nullptr ? shownOn->getArmature() : nullptr;
    }
    _armature = armature;
    if (armature != nullptr)
    {
        if (_tween != nullptr)
            _tween->setAnimation(armature->getAnimation());
        ArmatureData* data = armature->getArmatureData();
        _dataVersion = data != nullptr ? data->dataVersion : 0.0f;
        _armatureParentBone = armature->getParentBone();
    }
    else
    {
        _armatureParentBone = nullptr;
    }
}

Armature* Bone::getArmature() const
{
    return _armature.get();
}

void Bone::setChildArmature(Armature* childArmature)
{
    if (childArmature == _childArmature)
        return;
    Armature* armature = _armature.get();
    if (childArmature != nullptr && armature != nullptr && armature->isSelfOrAbove(childArmature))
    {
        tesmo::log("Bone::setChildArmature: an armature above \"%s\" cannot be its child", getName().c_str());
        return;
    }
    if (childArmature != nullptr && tesmo::StrongHolds::holds(childArmature, this))
    {
        tesmo::log("Bone::setChildArmature: an armature that holds \"%s\" is refused", getName().c_str());
        return;
    }
    if (childArmature == nullptr && _childArmature != nullptr)
        _childArmature->setParentBone(nullptr);
    if (childArmature != nullptr)
    {
        childArmature->retain();
        childArmature->markLinked();
    }
    replaceOwned(_childArmature, childArmature);
}

void Bone::update(float dt)
{
    // Bone trees are as deep as a file or script makes them: the subtree is walked with a list,
    // each bone after its parent, and a parent's change reaches its children with them.
    struct Pending
    {
        Bone* bone;
        bool parentMoved;
    };
    tesmo::KeepAlive keep(this);
    std::vector<Pending> pending{{this, false}};
    // Held until the walk ends: a bone's update may drop bones from the lists (a script removing bones).
    tesmo::Vector<tesmo::Node*> held;
    while (!pending.empty())
    {
        const Pending next = pending.back();
        pending.pop_back();
        const bool moved = next.bone->updateSelf(dt, next.parentMoved);
        const tesmo::Vector<tesmo::Node*>& children = next.bone->_childBones;
        for (auto child = children.rbegin(); child != children.rend(); ++child)
        {
            held.pushBack(*child);
            pending.push_back({static_cast<Bone*>(*child), moved});
        }
    }
}

bool Bone::updateSelf(float dt, bool parentMoved)
{
    Bone* parent = _parentBone.get();
    Bone* armatureParentBone = _armatureParentBone.get();
    _boneTransformDirty = _boneTransformDirty || parentMoved;
    Armature* armature = _armature.get();
    if (armatureParentBone != nullptr && !_boneTransformDirty)
        _boneTransformDirty = armatureParentBone->isTransformDirty();
    if (armatureParentBone != nullptr && armature != nullptr && !_boneTransformDirty)
    {
        // Reading the transform notes whether the child armature itself moved.
        armature->getNodeToParentTransform();
        _boneTransformDirty = armature->getArmatureTransformDirty();
    }

    if (_boneTransformDirty && _tweenData != nullptr && _worldInfo != nullptr)
    {
        // The tween data stays in the track's relative form; the rest pose is added here.
        _worldInfo->copy(_tweenData);
        if (_dataVersion >= kRelativeDataVersion && _boneData != nullptr)
        {
            TransformHelp::nodeConcat(*_worldInfo, *_boneData);
            _worldInfo->scaleX -= 1.0f;
            _worldInfo->scaleY -= 1.0f;
        }
        _worldInfo->x += _position.x;
        _worldInfo->y += _position.y;
        _worldInfo->scaleX *= _scaleX;
        _worldInfo->scaleY *= _scaleY;
        _worldInfo->skewX += _skewX + _rotationZ_X;
        _worldInfo->skewY += _skewY - _rotationZ_Y;

        if (parent != nullptr)
            applyParentTransform(parent);
        TransformHelp::nodeToMatrix(*_worldInfo, _worldTransform);
        if (parent == nullptr && armatureParentBone != nullptr && armature != nullptr)
            placeInParentArmature(armatureParentBone, *armature);
    }

    const bool displayDirty = _boneTransformDirty || (armature != nullptr && armature->getArmatureTransformDirty());
    if (_displayManager != nullptr)
        DisplayFactory::updateDisplay(this, dt, displayDirty);

    const bool moved = _boneTransformDirty;
    _boneTransformDirty = false;
    return moved;
}

void Bone::placeInParentArmature(const Bone* armatureParentBone, const Armature& armature)
{
    // Bone space, then the child armature's place on the parent bone, then that bone's transform.
    const tesmo::Mat4 childArmatureToParent =
        tesmo::TransformConcat(armatureParentBone->_worldTransform, armature.getNodeToParentTransform());
    _worldTransform = tesmo::TransformConcat(childArmatureToParent, _worldTransform);
    TransformHelp::matrixToNode(_worldTransform, *_worldInfo);
}

void Bone::applyParentTransform(Bone* parent)
{
    const float x = _worldInfo->x;
    const float y = _worldInfo->y;
    const float* m = parent->_worldTransform.m;
    const BaseData* parentInfo = parent->_worldInfo;
    if (parentInfo == nullptr)
        return;
    _worldInfo->x = x * m[0] + y * m[4] + parentInfo->x;
    _worldInfo->y = x * m[1] + y * m[5] + parentInfo->y;
    _worldInfo->scaleX *= parentInfo->scaleX;
    _worldInfo->scaleY *= parentInfo->scaleY;
    _worldInfo->skewX += parentInfo->skewX;
    _worldInfo->skewY += parentInfo->skewY;
}

void Bone::setLocalZOrder(int localZOrder)
{
    if (localZOrder != _localZOrder)
        Node::setLocalZOrder(localZOrder);
}

void Bone::updateZOrder()
{
    if (_tweenData == nullptr)
        return;
    if (_dataVersion >= kRelativeDataVersion && _boneData != nullptr)
        setLocalZOrder(_tweenData->zOrder + _boneData->zOrder);
    else
        setLocalZOrder(_tweenData->zOrder);
}

tesmo::Mat4 Bone::getNodeToWorldTransform() const
{
    const Armature* armature = _armature.get();
    if (armature == nullptr)
        return _worldTransform;
    return tesmo::TransformConcat(armature->getOutermostArmature()->getNodeToWorldTransform(), _worldTransform);
}

void Bone::updateDisplayedColor(const tesmo::Color3B& parentColor)
{
    _realColor = tesmo::Color3B::WHITE;
    Node::updateDisplayedColor(parentColor);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _realOpacity = 255;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateColor()
{
    tesmo::Node* display = getDisplayRenderNode();
    // A display that came to hold this bone after it was shown cascades back here.
    if (display == nullptr || _tweenData == nullptr || _colouringDisplay)
        return;
    const ArmatureNesting level(ArmatureNesting::Colouring);
    if (!level.allowed())
        return;
    _colouringDisplay = true;
    auto scaled = [](int displayed, int channel)
    { return static_cast<uint8_t>(tesmo::truncateToByte(static_cast<double>(displayed * channel / 255))); };
    display->setColor(tesmo::Color3B(scaled(_displayedColor.r, _tweenData->r), scaled(_displayedColor.g, _tweenData->g),
                                     scaled(_displayedColor.b, _tweenData->b)));
    display->setOpacity(scaled(_displayedOpacity, _tweenData->a));
    _colouringDisplay = false;
}

void Bone::setBlendFunc(const tesmo::BlendFunc& blendFunc)
{
    if (_blendFunc.src != blendFunc.src || _blendFunc.dst != blendFunc.dst)
    {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

bool Bone::isSelfOrAncestor(const Bone* bone) const
{
    if (bone == this)
        return true;
    // Only a bone with children is anyone's ancestor: building a tree downwards costs no walk.
    if (bone == nullptr || bone->_childBones.empty())
        return false;
    // Parent links never loop (addChildBone refuses it), so the walk ends.
    for (const Bone* walk = this; walk != nullptr; walk = walk->_parentBone.get())
    {
        if (walk == bone)
            return true;
    }
    return false;
}

bool Bone::isHeldBy(const tesmo::Node* node) const
{
    if (node == nullptr)
        return false;
    // A node may have a node parent and, as an armature, a parent bone too: the climb branches,
    // and a set keeps it linear whatever a script joined.
    std::vector<const tesmo::Node*> pending{this};
    std::unordered_set<const tesmo::Node*> seen{this};
    auto climbTo = [&](const tesmo::Node* next)
    {
        if (next != nullptr && seen.insert(next).second)
            pending.push_back(next);
    };
    while (!pending.empty())
    {
        const tesmo::Node* walk = pending.back();
        pending.pop_back();
        if (walk == node)
            return true;
        climbTo(walk->getParent());
        if (const auto* armature = dynamic_cast<const Armature*>(walk))
            climbTo(armature->getParentBone());
    }
    return false;
}

void Bone::addChildBone(Bone* child)
{
    if (child == nullptr)
        return;
    if (isSelfOrAncestor(child))
    {
        tesmo::log("Bone::addChildBone: \"%s\" cannot hold itself or a bone above it", getName().c_str());
        return;
    }
    // A bone is on its parent's list exactly while its parent link names that parent.
    if (child->getParentBone() == this)
        return;
    tesmo::KeepAlive keep(child);
    // A bone has one parent bone: it leaves the former one's list.
    if (Bone* former = child->getParentBone())
        former->forgetChildBone(child);
    _childBones.pushBack(child);
    child->_parentBone = this;
}

void Bone::forgetChildBone(Bone* child)
{
    if (child == nullptr || child->getParentBone() != this)
        return;
    child->_parentBone = nullptr;
    _childBones.eraseObject(child);
}

void Bone::removeChildBone(Bone* child, bool recursion)
{
    if (child == nullptr || child->getParentBone() != this)
        return;
    tesmo::KeepAlive keep(child);
    if (recursion)
    {
        // The whole subtree, however deep, leaves with it: each bone loses its children and display.
        tesmo::Vector<Bone*> subtree;
        subtree.pushBack(child);
        for (size_t i = 0; i < subtree.size(); ++i)
        {
            for (tesmo::Node* grandChild : subtree.at(i)->_childBones)
                subtree.pushBack(static_cast<Bone*>(grandChild));
        }
        for (size_t i = subtree.size(); i-- > 1;)
            subtree.at(i)->hideDisplay();
        for (Bone* bone : subtree)
        {
            for (tesmo::Node* grandChild : bone->_childBones)
                static_cast<Bone*>(grandChild)->_parentBone = nullptr;
            bone->_childBones.clear();
        }
    }
    forgetChildBone(child);
    child->hideDisplay();
}

void Bone::hideDisplay()
{
    if (_displayManager != nullptr)
        _displayManager->setCurrentDecorativeDisplay(nullptr);
}

void Bone::removeFromParent(bool recursion)
{
    if (Bone* parent = _parentBone.get())
        parent->removeChildBone(this, recursion);
}

void Bone::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Bone::removeFromParentAndCleanup(bool cleanup)
{
    Armature* armature = _armature.get();
    if (armature != nullptr && armature == _parent && armature->getBone(getName()) == this)
        armature->removeBone(this, false);
    else
        Node::removeFromParentAndCleanup(cleanup);
}

void Bone::setParentBone(Bone* parent)
{
    // The parent's child list follows the link: the loop refusal sees every link.
    if (parent != nullptr)
    {
        if (parent->isSelfOrAncestor(this))
        {
            tesmo::log("Bone::setParentBone: \"%s\" cannot go below itself", getName().c_str());
            return;
        }
        parent->addChildBone(this);
    }
    else if (Bone* former = getParentBone())
    {
        former->forgetChildBone(this);
    }
}

Bone* Bone::getParentBone() const
{
    return _parentBone.get();
}

void Bone::refuseChild(const tesmo::Node* child) const
{
    tesmo::log("Bone::addChild: a bone holds child bones only, through addChildBone; refused %p", static_cast<const void*>(child));
}

void Bone::addChild(tesmo::Node* child)
{
    refuseChild(child);
}

void Bone::addChild(tesmo::Node* child, int /*localZOrder*/)
{
    refuseChild(child);
}

void Bone::addChild(tesmo::Node* child, int /*localZOrder*/, int /*tag*/)
{
    refuseChild(child);
}

void Bone::addChild(tesmo::Node* child, int /*localZOrder*/, const std::string& /*name*/)
{
    refuseChild(child);
}

void Bone::removeChild(tesmo::Node* child, bool /*cleanup*/)
{
    if (auto* bone = dynamic_cast<Bone*>(child))
        removeChildBone(bone, false);
}

void Bone::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Bone::removeAllChildrenWithCleanup(bool /*cleanup*/)
{
    const tesmo::Vector<tesmo::Node*> childBones = _childBones;
    for (tesmo::Node* child : childBones)
        removeChildBone(static_cast<Bone*>(child), false);
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* current = _displayManager != nullptr ? _displayManager->getCurrentDecorativeDisplay() : nullptr;
    return current != nullptr ? current->getColliderDetector() : nullptr;
}

tesmo::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager != nullptr ? _displayManager->getDisplayRenderNode() : nullptr;
}

int Bone::getDisplayRenderNodeType() const
{
    return _displayManager != nullptr ? _displayManager->getDisplayRenderNodeType() : CS_DISPLAY_MAX;
}

void Bone::addDisplay(DisplayData* displayData, int index)
{
    if (_displayManager != nullptr)
        _displayManager->addDisplay(displayData, index);
}

void Bone::addDisplay(tesmo::Node* display, int index)
{
    if (_displayManager != nullptr)
        _displayManager->addDisplay(display, index);
}

void Bone::removeDisplay(int index)
{
    if (_displayManager != nullptr)
        _displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    if (_displayManager != nullptr)
        _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force)
{
    if (_displayManager != nullptr)
        _displayManager->changeDisplayWithName(name, force);
}

} // namespace studio
