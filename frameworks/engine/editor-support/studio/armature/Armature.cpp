/*
 * Builds an armature from exported data, then updates and draws it with its bones. init finds the
 * data by name, makes bones through createBone and addBone, and applies the first pose of the
 * first movement where there is one; update advances the animation before the bones, and visit
 * leads to draw and drawBones. A bone stands in _boneDic by name and is a direct child node, while
 * _topBoneList holds those without a parent bone. Armatures can be shown on bones of other
 * armatures, so building, updating and drawing each guard against endless nesting.
 */
#include "editor-support/studio/armature/Armature.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/math/AffineTransform.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureNesting.h"
#include "editor-support/studio/armature/Autoreleased.h"
#include "editor-support/studio/armature/BatchNode.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/ColliderBody.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/MovementData.h"
#include "editor-support/studio/armature/Skin.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace studio
{

namespace
{

const char* const kBlankArmatureName = "new_armature";

// Names of the armatures whose init runs, outermost first: one of them shown on a bone of
// another would build itself without end.
std::vector<std::string>& armaturesInMaking()
{
    static std::vector<std::string> names;
    return names;
}

template<class T>
void replaceHeld(T*& field, T* object)
{
    // The new object is retained before the old one is released, as the old one may hold the last
    // reference to it. Passing null just empties the field.
    if (field == object)
        return;
    if (object != nullptr)
        object->retain();
    if (field != nullptr)
        field->release();
    field = object;
}

// The first key frame of the bone's track in the animation's first movement, or null.
FrameData* firstPoseOf(AnimationData* animationData, const std::string& boneName)
{
    if (animationData == nullptr || animationData->getMovementCount() <= 0 || animationData->movementNames.empty())
        return nullptr;
    MovementData* movement = animationData->getMovement(animationData->movementNames.front());
    MovementBoneData* track = movement != nullptr ? movement->getMovementBoneData(boneName) : nullptr;
    if (track == nullptr || track->frameList.empty())
        return nullptr;
    return track->getFrameData(0);
}

// Names an armature no loaded export has, once per name: a game asking for it every frame
// hears of it once.
void nameUnknownArmature(const std::string& name)
{
    static std::unordered_set<std::string> named;
    if (named.insert(name).second)
        tesmo::log("Armature: no loaded export has an armature \"%s\"; none is made (an export loads with "
                   "ccs.ArmatureDataManager:getInstance():addArmatureFileInfo)",
                   name.c_str());
}

} // namespace

Armature* Armature::create()
{
    return autoreleasedIfInit(new Armature(), [](Armature* armature) { return armature->init(); });
}

Armature* Armature::create(const std::string& name)
{
    return autoreleasedIfInit(new Armature(), [&](Armature* armature) { return armature->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    return autoreleasedIfInit(new Armature(), [&](Armature* armature) { return armature->init(name, parentBone); });
}

Armature::Armature() = default;

Armature::~Armature()
{
    clearBones();
    replaceHeld(_animation, static_cast<ArmatureAnimation*>(nullptr));
    replaceHeld(_armatureData, static_cast<ArmatureData*>(nullptr));
}

void Armature::clearBones()
{
    // Particle displays point at this armature without being its children.
    for (const auto& entry : _boneDic)
    {
        DisplayManager* displays = entry.second->getDisplayManager();
        if (displays == nullptr)
            continue;
        for (DecorativeDisplay* display : displays->getDecorativeDisplayList())
        {
            tesmo::Node* node = display->getDisplay();
            // Clears the parent pointer of a display that is not a child, since removing the
            // children would never reach it.
            if (node != nullptr && node->getParent() == this && !_children.contains(node))
                node->setParent(nullptr);
        }
    }
    _boneDic.clear();
    _topBoneList.clear();
}

bool Armature::init()
{
    return init("");
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    // Set before the build, so that checks made while bones are added can already walk up to the
    // armatures above.
    setParentBone(parentBone);
    return init(name);
}

bool Armature::init(const std::string& name)
{
    auto& inMaking = armaturesInMaking();
    // If a bone of "hero" shows "hero", the inner init finds the name still listed and fails,
    // which ends the recursion. Blank armatures are exempt, as they build no bones.
    if (!name.empty() && std::find(inMaking.begin(), inMaking.end(), name) != inMaking.end())
    {
        tesmo::log("Armature: \"%s\" is shown inside itself; that display stays empty", name.c_str());
        return false;
    }
    const ArmatureNesting level(ArmatureNesting::Building);
    if (!level.allowed())
        return false;
    tesmo::KeepAlive keep(this);
    // _boneDic still lists the bones after removeAllChildren, and clearBones needs that list to
    // reach their displays.
    removeAllChildren();
    clearBones();
    auto* animation = new ArmatureAnimation();
    animation->init(this);
    replaceHeld(_animation, animation);
    animation->release();

    _blendFunc = tesmo::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setName(name);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty())
    {
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        ArmatureData* armatureData = manager->getArmatureData(name);
        if (armatureData == nullptr)
        {
            nameUnknownArmature(name);
            return false;
        }
        setArmatureData(armatureData);

        // The name must come off again on every way out, or later armatures of this name would be
        // refused as shown inside themselves; so the loop below leaves by break and not by return.
        inMaking.push_back(name);
        // The names are copied first, so the loop does not depend on the map staying unchanged
        // while bones, and the armatures they show, are built.
        std::vector<std::string> boneNames;
        for (const auto& entry : armatureData->boneDataDic)
            boneNames.push_back(entry.first);
        for (const std::string& boneName : boneNames)
        {
            if (ArmatureNesting::partsRefused())
                break;
            // May return a bone that an earlier child already had made as its parent; the pose
            // below is applied to it all the same.
            Bone* bone = createBone(boneName);
            FrameData* firstPose = bone != nullptr ? firstPoseOf(animationData, bone->getName()) : nullptr;
            if (firstPose == nullptr || bone->getTweenData() == nullptr)
                continue;
            bone->getTweenData()->copy(firstPose);
            bone->changeDisplayWithIndex(firstPose->displayIndex, false);
        }
        inMaking.pop_back();
        // A step of zero time places the bones without advancing the movement. updateOffsetPoint
        // measures the bones, so it must come after.
        update(0.0f);
        updateOffsetPoint();
    }
    else
    {
        setName(kBlankArmatureName);
        ArmatureData* armatureData = ArmatureData::create();
        armatureData->name = kBlankArmatureName;
        AnimationData* animationData = AnimationData::create();
        animationData->name = kBlankArmatureName;
        manager->addArmatureData(kBlankArmatureName, armatureData);
        manager->addAnimationData(kBlankArmatureName, animationData);
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
    }
    setGLProgramState(tesmo::GLProgramState::getOrCreateWithGLProgramName(
        tesmo::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Bone* Armature::createBone(const std::string& boneName)
{
    if (Bone* existing = getBone(boneName))
        return existing;
    if (_armatureData == nullptr || _armatureData->getBoneData(boneName) == nullptr ||
        ArmatureNesting::partsRefused())
        return nullptr;
    // The chain of parents not made yet, from this bone up; parents are made first. Chains are as
    // long as the file makes them: a list, not a recursion. A chain that comes back to a bone of
    // the list ends there: that bone is a top bone.
    std::vector<BoneData*> chain;
    std::unordered_set<std::string_view> inChain;
    std::string closingParent;
    for (BoneData* data = _armatureData->getBoneData(boneName); data != nullptr;)
    {
        chain.push_back(data);
        inChain.insert(data->name);
        const std::string& parentName = data->parentName;
        if (parentName.empty() || getBone(parentName) != nullptr)
            break;
        // With a below b and b below a, asking for a lists a, b and stops with closingParent a: b
        // is made first as a top bone, then a below it.
        if (inChain.count(parentName) != 0)
        {
            closingParent = parentName;
            break;
        }
        // A parent name without data ends the walk with null; addBone then finds no such parent
        // and makes the bone a top bone.
        data = _armatureData->getBoneData(parentName);
    }
    Bone* bone = nullptr;
    // Runs from the far end of the chain back to the bone asked for: hand, arm, body is built as
    // body, arm, hand, so addBone finds each parent in place and bone ends as hand.
    for (auto data = chain.rbegin(); data != chain.rend(); ++data)
    {
        // Bones made before the refusal stay in the armature, though the caller gets null.
        if (!ArmatureNesting::admitPart())
            return nullptr;
        const bool closesLoop = data == chain.rbegin() && !closingParent.empty();
        bone = Bone::create((*data)->name);
        addBone(bone, closesLoop ? std::string() : (*data)->parentName);
        bone->setBoneData(*data);
        bone->changeDisplayWithIndex(-1, false);
    }
    return bone;
}

// Takes a bone that has no parent node yet and whose name is not in use here. An empty or unknown
// parentName makes it a top bone.
void Armature::addBone(Bone* bone, const std::string& parentName)
{
    if (bone == nullptr)
        return;
    if (bone->getParent() != nullptr || _boneDic.at(bone->getName()) != nullptr)
    {
        tesmo::log("Armature::addBone: \"%s\" already belongs to an armature", bone->getName().c_str());
        return;
    }
    Armature* shown = bone->getChildArmature();
    if (shown != nullptr && isSelfOrAbove(shown))
    {
        tesmo::log("Armature::addBone: \"%s\" shows this armature or one above it", bone->getName().c_str());
        return;
    }
    tesmo::KeepAlive keep(bone);
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent != nullptr)
        parent->addChildBone(bone);
    // The parent may not have taken the bone. update starts from _topBoneList alone, so a bone in
    // neither place would never be updated.
    if (parent == nullptr || bone->getParentBone() != parent)
        _topBoneList.pushBack(bone);
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    // Child bones become children of the armature node too, so _children is flat and the draw
    // order does not follow the parent bones.
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (bone == nullptr)
        return;
    Bone* newParent = parentName.empty() ? nullptr : getBone(parentName);
    if (newParent != nullptr && newParent->isSelfOrAncestor(bone))
    {
        tesmo::log("Armature::changeBoneParent: \"%s\" cannot go below itself", bone->getName().c_str());
        return;
    }
    tesmo::KeepAlive keep(bone);
    if (Bone* oldParent = bone->getParentBone())
        oldParent->forgetChildBone(bone);
    if (newParent != nullptr)
    {
        newParent->addChildBone(bone);
        _topBoneList.eraseObject(bone);
    }
    else if (!_topBoneList.contains(bone))
    {
        _topBoneList.pushBack(bone);
    }
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    // Compared by pointer as well as by name: a different bone that happens to have the same name
    // is not removed.
    if (bone == nullptr || _boneDic.at(bone->getName()) != bone)
        return;
    tesmo::KeepAlive keep(bone);
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    _boneDic.erase(bone->getName());
    removeChild(bone, true);
}

Bone* Armature::getBoneAtPoint(float x, float y) const
{
    // Walks backwards because drawBones draws forwards: the last child lies on top, so the first
    // hit is the bone seen at that point.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it)
    {
        auto* bone = dynamic_cast<Bone*>(*it);
        if (bone != nullptr && bone->getDisplayManager() != nullptr && bone->getDisplayManager()->containPoint(x, y))
            return bone;
    }
    return nullptr;
}

bool Armature::isSelfOrAbove(const Armature* armature) const
{
    // Each step goes up one parent bone; the chain of shown armatures has no loop.
    for (const Armature* walk = this; walk != nullptr;)
    {
        if (walk == armature)
            return true;
        const Bone* parentBone = walk->getParentBone();
        walk = parentBone != nullptr ? parentBone->getArmature() : nullptr;
    }
    return false;
}

const Armature* Armature::getOutermostArmature() const
{
    const Armature* outermost = this;
    // The step runs after the body, so it asks the armature just reached for its parent bone.
    for (const Bone* parentBone = getParentBone(); parentBone != nullptr && parentBone->getArmature() != nullptr;
         parentBone = outermost->getParentBone())
        outermost = parentBone->getArmature();
    return outermost;
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    if (animation == nullptr)
        return;
    replaceHeld(_animation, animation);
}

void Armature::setArmatureData(ArmatureData* armatureData)
{
    replaceHeld(_armatureData, armatureData);
}

void Armature::setParentBone(Bone* parentBone)
{
    Armature* above = parentBone != nullptr ? parentBone->getArmature() : nullptr;
    // Refused when this armature is already above the bone, as isSelfOrAbove could then walk in a
    // circle.
    if (above != nullptr && above->isSelfOrAbove(this))
    {
        tesmo::log("Armature::setParentBone: \"%s\" cannot be shown below itself", getName().c_str());
        return;
    }
    _parentBone = parentBone;
    for (const auto& entry : _boneDic)
        entry.second->setArmature(this);
}

Bone* Armature::getParentBone() const
{
    return _parentBone.get();
}

void Armature::setBatchNode(BatchNode* batchNode)
{
    _batchNode = batchNode;
}

BatchNode* Armature::getBatchNode() const
{
    return _batchNode.get();
}

void Armature::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float dt)
{
    const ArmatureNesting level(ArmatureNesting::Updating);
    if (!level.allowed())
        return;
    tesmo::KeepAlive keep(this);
    if (_animation != nullptr)
    {
        // Code run by the animation may call setAnimation and release the field's object; the
        // local pointer and the hold keep the running one valid until its update returns.
        ArmatureAnimation* animation = _animation;
        tesmo::KeepAlive keepAnimation(animation);
        animation->update(dt);
    }
    // Works on a copy, as updating a bone may add or remove top bones. Child bones are not in this
    // list, so their update has to come through their parent bone.
    for (Bone* bone : tesmo::Vector<Bone*>(_topBoneList))
        bone->update(dt);
    // Cleared last, so a move noted by getNodeToParentTransform can be seen during the whole bone
    // update.
    _armatureTransformDirty = false;
}

const tesmo::Mat4& Armature::getNodeToParentTransform() const
{
    // Noted before the base call, which rebuilds the matrix and may clear _transformDirty.
    if (_transformDirty)
        _armatureTransformDirty = true;
    return Node::getNodeToParentTransform();
}

void Armature::visit(tesmo::Renderer* renderer, const tesmo::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    tesmo::Director* director = tesmo::Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void Armature::draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags)
{
    // A display that came to hold this armature after it was shown leads back here.
    const ArmatureNesting level(ArmatureNesting::Drawing);
    // If A shows B and B shows A, drawing goes A, B and back to A, where _drawing is true and the
    // round ends.
    if (_drawing || !level.allowed())
        return;
    _drawing = true;
    drawBones(renderer, transform, flags);
    _drawing = false;
}

void Armature::drawBones(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags)
{
    // Goes by index and reads the size each time, so a change to _children during drawing leaves
    // no stale iterator.
    for (size_t i = 0; i < _children.size(); ++i)
    {
        tesmo::Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr)
        {
            child->visit(renderer, transform, flags);
            continue;
        }
        tesmo::Node* node = bone->getDisplayRenderNode();
        if (node == nullptr)
            continue;
        switch (bone->getDisplayRenderNodeType())
        {
        case CS_DISPLAY_SPRITE:
            if (auto* skin = dynamic_cast<Skin*>(node))
            {
                skin->updateTransform();
                // A bone's own blend function counts only once it has been marked dirty; until
                // then the armature's applies.
                skin->setBlendFunc(bone->isBlendDirty() ? bone->getBlendFunc() : _blendFunc);
                skin->draw(renderer, transform, flags);
            }
            break;
        case CS_DISPLAY_ARMATURE:
            // Calls draw and not visit, so the shown armature uses the transform passed in, and
            // its own visible flag and child sorting are passed over.
            if (auto* armature = dynamic_cast<Armature*>(node))
                armature->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

tesmo::Rect Armature::getBoundingBox() const
{
    tesmo::Rect box;
    bool first = true;
    for (tesmo::Node* child : _children)
    {
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr || bone->getDisplayManager() == nullptr)
            continue;
        const tesmo::Rect rect = bone->getDisplayManager()->getBoundingBox();
        if (rect.equals(tesmo::Rect::ZERO))
            continue;
        // The first rectangle replaces the box, since merging with the default one would add the
        // origin to it.
        if (first)
        {
            box = rect;
            first = false;
            continue;
        }
        // Joins the two: (0, 0) size 10 by 10 and (5, -5) size 10 by 10 give the edges 0, -5, 15,
        // 10, so the box is (0, -5) size 15 by 15.
        const float minX = std::min(box.getMinX(), rect.getMinX());
        const float minY = std::min(box.getMinY(), rect.getMinY());
        const float maxX = std::max(box.getMaxX(), rect.getMaxX());
        const float maxY = std::max(box.getMaxY(), rect.getMaxY());
        box = tesmo::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return tesmo::RectApplyTransform(box, getNodeToParentTransform());
}

// Moves the anchor so that the pivot stays at the armature's own origin. A box at (-20, -10) of
// size 40 by 50 gives the offset (20, 10) and the anchor (0.5, 0.2); setAnchorPoint then gets 40 *
// 0.5 - 20 = 0 and 50 * 0.2 - 10 = 0. Size and offset must be set first, because it reads both.
void Armature::updateOffsetPoint()
{
    const tesmo::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint = tesmo::Vec2(-rect.origin.x, -rect.origin.y);
    // A flat box would mean dividing by zero, so the anchor then stays as it is.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f)
        setAnchorPoint(tesmo::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
}

void Armature::setAnchorPoint(const tesmo::Vec2& point)
{
    if (point.equals(_anchorPoint))
        return;
    _anchorPoint = point;
    _anchorPointInPoints = tesmo::Vec2(_contentSize.width * point.x - _offsetPoint.x,
                                       _contentSize.height * point.y - _offsetPoint.y);
    _realAnchorPointInPoints = tesmo::Vec2(_contentSize.width * point.x, _contentSize.height * point.y);
    markTransformDirty();
}

void Armature::drawContour()
{
    for (const auto& entry : _boneDic)
    {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (detector == nullptr)
            continue;
        for (ColliderBody* body : detector->getColliderBodyList())
        {
            const auto& vertices = body->getCalculatedVertexList();
            // The last argument closes the outline from the last vertex back to the first.
            if (!vertices.empty())
                tesmo::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
        }
    }
}

} // namespace studio
