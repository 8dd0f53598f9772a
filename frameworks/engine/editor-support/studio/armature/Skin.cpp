/*
 * A sprite placed by a bone. setSkinData turns the skin's own placement into _skinTransform, and
 * updateArmatureTransform joins that with the bone's transform into _transform. updateTransform
 * then writes the quad's corners from it, and draw submits that quad, so the steps must run in
 * this order for a bone's movement to show. World transforms start from the outermost armature.
 */
#include "editor-support/studio/armature/Skin.h"

#include "core/Director.h"
#include "core/math/AffineTransform.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Autoreleased.h"
#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/Bone.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

namespace studio
{

namespace
{

constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

Skin* Skin::create()
{
    return autoreleasedIfInit(new Skin(), [](Skin* skin) { return skin->init(); });
}

Skin* Skin::create(const std::string& fileName)
{
    return autoreleasedIfInit(new Skin(), [&](Skin* skin) { return skin->initWithFile(fileName); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& frameName)
{
    return autoreleasedIfInit(new Skin(), [&](Skin* skin) { return skin->initWithSpriteFrameName(frameName); });
}

// The skin owns this object from the start and releases it in the destructor, so _skinData is
// never null in between.
Skin::Skin() : _skinData(new BaseData()) {}

Skin::~Skin()
{
    _skinData->release();
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    // Stored before the lookup, so the name is kept even when no frame is found and the init
    // fails.
    _displayName = spriteFrameName;
    tesmo::SpriteFrame* frame = tesmo::SpriteFrameLookup::find(spriteFrameName);
    return frame != nullptr && initWithSpriteFrame(frame);
}

bool Skin::initWithFile(const std::string& fileName)
{
    _displayName = fileName;
    return Sprite::initWithFile(fileName);
}

void Skin::setSkinData(const BaseData& data)
{
    if (&data != _skinData)
        _skinData->copy(&data);
    setScaleX(_skinData->scaleX);
    setScaleY(_skinData->scaleY);
    setRotationSkewX(_skinData->skewX * kRadiansToDegrees);
    // Skews are in radians and the Y one changes sign: 0.5 becomes about -28.65 degrees.
    setRotationSkewY(_skinData->skewY * -kRadiansToDegrees);
    setPosition(tesmo::Vec2(_skinData->x, _skinData->y));
    // Read after the setters and before the next call, which overwrites _transform with the bone's
    // placement included.
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform()
{
    const Bone* bone = _bone.get();
    const tesmo::Mat4 boneTransform = bone != nullptr ? bone->getNodeToArmatureTransform() : tesmo::Mat4::IDENTITY;
    _transform = tesmo::TransformConcat(boneTransform, _skinTransform);
    _localScalesAndTranslates = false;
    // Marked as up to date so that the node does not rebuild _transform from its own position and
    // lose the bone's part. The inverse is left to be computed again.
    _transformDirty = false;
    _inverseDirty = true;
}

void Skin::updateTransform()
{
    if (!_visible)
    {
        // All four corners fall on one point, so a hidden skin covers no area in the atlas.
        _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = tesmo::Vec3();
    }
    else
    {
        const float* m = _transform.m;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        // Applies the 2D part of the matrix, with the translation in m[12] and m[13]. Under
        // identity with no offset, a 10 by 20 picture has its top right corner at (10, 20).
        auto place = [&](float x, float y)
        { return tesmo::Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ); };
        _quad.bl.vertices = place(x1, y1);
        _quad.br.vertices = place(x2, y1);
        _quad.tl.vertices = place(x1, y2);
        _quad.tr.vertices = place(x2, y2);
    }
    // Its own slot only: writing past the last quad would grow the atlas every frame.
    if (_textureAtlas != nullptr && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

void Skin::draw(tesmo::Renderer* renderer, const tesmo::Mat4& /*transform*/, uint32_t /*flags*/)
{
    if (_texture == nullptr || renderer == nullptr)
        return;
    // The transform passed in is ignored: the corners already include the bone's placement, so
    // only the current model-view matrix is added.
    const tesmo::Mat4 modelView =
        tesmo::Director::getInstance()->getMatrix(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1, modelView);
    renderer->addCommand(&_quadCommand);
}

tesmo::Mat4 Skin::armatureToWorld() const
{
    const Armature* armature = _armature.get();
    return armature != nullptr ? armature->getOutermostArmature()->getNodeToWorldTransform() : tesmo::Mat4::IDENTITY;
}

tesmo::Mat4 Skin::getNodeToWorldTransform() const
{
    return tesmo::TransformConcat(armatureToWorld(), _transform);
}

tesmo::Mat4 Skin::getNodeToWorldTransformAR() const
{
    // Works on a copy and replaces only the translation, by the place of the anchor: with no turn
    // or scale, a translation of (100, 0) and an anchor of (5, 5) give (105, 5).
    tesmo::Mat4 displayTransform = _transform;
    const tesmo::Vec2 anchor = tesmo::PointApplyTransform(_anchorPointInPoints, displayTransform);
    displayTransform.m[12] = anchor.x;
    displayTransform.m[13] = anchor.y;
    return tesmo::TransformConcat(armatureToWorld(), displayTransform);
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // A null bone, or one without an armature, leaves the earlier armature in place.
    if (bone != nullptr && bone->getArmature() != nullptr)
        _armature = bone->getArmature();
}

Bone* Skin::getBone() const
{
    return _bone.get();
}

Armature* Skin::getArmature() const
{
    return _armature.get();
}

} // namespace studio
