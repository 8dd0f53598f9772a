#pragma once

#include "core/WeakRef.h"
#include "core/math/Mat4.h"
#include "sprites-text-menus/Sprite.h"

#include <string>

namespace studio
{

class Armature;
class BaseData;
class Bone;

// The sprite that shows a bone's texture. Never a child of its bone: its armature draws it, and
// its transform is its bone's armature-space transform times the fixed skin transform.
class Skin : public tesmo::Sprite
{
public:
    static Skin* create();
    static Skin* create(const std::string& fileName);
    static Skin* createWithSpriteFrameName(const std::string& frameName);

    Skin();
    ~Skin() override;

    void draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    tesmo::Mat4 getNodeToWorldTransform() const override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& fileName) override;
    using tesmo::Sprite::initWithFile;

    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return *_skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const;
    virtual const std::string& getDisplayName() const { return _displayName; }

    void updateArmatureTransform();
    tesmo::Mat4 getNodeToWorldTransformAR() const;
    const tesmo::Mat4& getSkinTransform() const { return _skinTransform; }
    Armature* getArmature() const;

private:
    // The armature's node-to-world transform, or the identity without an armature.
    tesmo::Mat4 armatureToWorld() const;

    BaseData* _skinData = nullptr;
    tesmo::WeakRef<Bone> _bone;
    tesmo::WeakRef<Armature> _armature;
    tesmo::Mat4 _skinTransform;
    std::string _displayName;
};

} // namespace studio
