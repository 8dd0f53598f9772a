#pragma once

#include "core/BlendFunc.h"
#include "core/BlendProtocol.h"
#include "core/Map.h"
#include "core/Node.h"
#include "core/Vector.h"
#include "core/WeakRef.h"

#include <string>

namespace studio
{

class ArmatureAnimation;
class ArmatureData;
class BatchNode;
class Bone;

// The scene-graph node of a skeletal animation: one bone per bone of its armature data, an
// animation that drives them, and the bones' displays drawn by the armature itself.
class Armature : public tesmo::Node, public tesmo::BlendProtocol
{
public:
    static Armature* create();
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature();
    ~Armature() override;

    void setAnchorPoint(const tesmo::Vec2& point) override;
    const tesmo::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags) override;
    using tesmo::Node::draw;
    void visit(tesmo::Renderer* renderer, const tesmo::Mat4& parentTransform, uint32_t parentFlags) override;
    using tesmo::Node::visit;
    tesmo::Rect getBoundingBox() const override;
    void update(float dt) override;
    const tesmo::Mat4& getNodeToParentTransform() const override;
    bool init() override;

    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);
    // Null, a bone of another armature's tree above this one, or a name already used adds nothing.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    void setBlendFunc(const tesmo::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const tesmo::BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual void updateOffsetPoint();
    // Retained; null keeps the current one.
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void drawContour();
    // Retained while held.
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const;
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(BatchNode* batchNode);
    virtual BatchNode* getBatchNode() const;

    const tesmo::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    Bone* getBoneAtPoint(float x, float y) const;
    // Whether armature is this one or one whose bone shows this one, however deep.
    bool isSelfOrAbove(const Armature* armature) const;
    // The armature whose space the bones' transforms are in: this one, or the outermost armature
    // showing it on one of its bones.
    const Armature* getOutermostArmature() const;

protected:
    Bone* createBone(const std::string& boneName);

private:
    void clearBones();
    void drawBones(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags);

    ArmatureData* _armatureData = nullptr;
    tesmo::WeakRef<BatchNode> _batchNode;
    tesmo::WeakRef<Bone> _parentBone;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    tesmo::Map<std::string, Bone*> _boneDic;
    tesmo::Vector<Bone*> _topBoneList;
    tesmo::BlendFunc _blendFunc = tesmo::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    tesmo::Vec2 _offsetPoint;
    tesmo::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;
    bool _drawing = false;
};

} // namespace studio
