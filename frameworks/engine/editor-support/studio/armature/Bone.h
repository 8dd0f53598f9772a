#pragma once

#include "core/BlendFunc.h"
#include "core/Node.h"
#include "core/WeakRef.h"
#include "core/math/Mat4.h"

#include <string>
#include <vector>

namespace studio
{

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayData;
class DisplayManager;
class FrameData;
class Tween;

// One bone of an armature: its skeleton data, its animated state (the tween data, in the track's
// relative form), its transform in armature space, its child bones and its displays. Every bone is
// a child node of its armature only; its own child list holds its child bones.
class Bone : public tesmo::Node
{
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    Bone();
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    void setLocalZOrder(int localZOrder) override;
    void update(float dt) override;
    tesmo::Mat4 getNodeToWorldTransform() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const tesmo::Color3B& parentColor) override;
    void updateColor() override;

    // The child list holds child bones only: nodes are refused, removals detach child bones.
    using tesmo::Node::addChild;
    void addChild(tesmo::Node* child) override;
    void addChild(tesmo::Node* child, int localZOrder) override;
    void addChild(tesmo::Node* child, int localZOrder, int tag) override;
    void addChild(tesmo::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(tesmo::Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    tesmo::Vector<tesmo::Node*>& getChildren() override { return _childBones; }
    const tesmo::Vector<tesmo::Node*>& getChildren() const override { return _childBones; }
    ssize_t getChildrenCount() const override { return static_cast<ssize_t>(_childBones.size()); }

    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    virtual tesmo::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    virtual ColliderDetector* getColliderDetector() const;
    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const;
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual void setBlendFunc(const tesmo::BlendFunc& blendFunc);
    virtual const tesmo::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }

    // Refuses null, the bone itself and any bone above it (a loop would never end). A bone is on
    // its parent's child list exactly while its parent link names that parent.
    void addChildBone(Bone* child);
    // Takes a child bone off the list only: its display and grandchildren stay.
    void forgetChildBone(Bone* child);
    void removeChildBone(Bone* child, bool recursion);
    // Leaves the parent bone; nothing without one.
    void removeFromParent(bool recursion);
    // Leaving the armature node goes through the armature, which forgets the bone too.
    void removeFromParent() override;
    void removeFromParentAndCleanup(bool cleanup) override;
    // Joins the parent's child list (as addChildBone) or, for null, leaves the current one's.
    void setParentBone(Bone* parent);
    Bone* getParentBone() const;
    // Whether bone is this bone or one of its ancestors.
    bool isSelfOrAncestor(const Bone* bone) const;
    // Whether node is this bone or lies above it, through node parents and the bones that show
    // armatures: shown on this bone it would draw and colour itself without end.
    bool isHeldBy(const tesmo::Node* node) const;

    Tween* getTween() const { return _tween; }
    void updateZOrder();

    tesmo::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(tesmo::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);

    float getDataVersion() const { return _dataVersion; }

protected:
    void applyParentTransform(Bone* parent);
    void placeInParentArmature(const Bone* armatureParentBone, const Armature& armature);

private:
    // One bone's step of update: true when its transform changed, which its children follow.
    bool updateSelf(float dt, bool parentMoved);
    void hideDisplay();
    void refuseChild(const tesmo::Node* child) const;
    void releaseParts();
    static std::vector<Bone*>& bonesToRelease();
    static void releasePendingBones();

    BoneData* _boneData = nullptr;
    tesmo::WeakRef<Armature> _armature;
    Armature* _childArmature = nullptr;
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    tesmo::BlendFunc _blendFunc = tesmo::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    FrameData* _tweenData = nullptr;
    tesmo::WeakRef<Bone> _parentBone;
    bool _boneTransformDirty = true;
    tesmo::Mat4 _worldTransform;
    BaseData* _worldInfo = nullptr;
    tesmo::WeakRef<Bone> _armatureParentBone;
    float _dataVersion = 0.0f;
    bool _colouringDisplay = false;
    tesmo::Vector<tesmo::Node*> _childBones;
};

} // namespace studio
