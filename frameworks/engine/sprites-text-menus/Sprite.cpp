/*
 * Draws a rectangle of a texture as one quad, either with its own draw command or as a slot in the
 * atlas of a SpriteBatchNode. An unbatched quad stays in local space and draw supplies the matrix,
 * while updateTransform places a batched one in batch space. Transform setters only leave a
 * marking, which settleMarkings or updateTransform later turns into _quadDirty here and on the
 * sprite children. Parents must be updated before their children, which read the parent's
 * _transformToBatch and _shouldBeHidden.
 */
#include "sprites-text-menus/Sprite.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "renderer/WhiteTexture.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <algorithm>
#include <utility>

namespace tesmo
{

const char* const Sprite::kWhiteTextureKey = kSharedWhiteTextureKey;

namespace
{

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

Rect toPixels(const Rect& rect)
{
    // Rectangles are kept in points, texture sizes in pixels. With a scale factor of 2 the
    // rectangle (10, 5, 30, 20) becomes (20, 10, 60, 40).
    const float factor = Director::getInstance()->getContentScaleFactor();
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
                rect.size.height * factor);
}

// Runs an initialiser on a new sprite and settles its ownership: failure releases it and gives
// null, success leaves it to the autorelease pool, so a caller who keeps it must retain it or give
// it a parent.
template <typename Init>
Sprite* created(Sprite* sprite, Init init)
{
    if (!init(sprite))
    {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

// ---- Creation ----

Sprite* Sprite::create()
{
    return created(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return created(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return created(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return created(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return created(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    // A null frame ends here before a sprite is allocated, so a frame name that is not found gives
    // null as well.
    if (spriteFrame == nullptr)
        return nullptr;
    return created(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    return createWithSpriteFrame(SpriteFrameLookup::find(spriteFrameName));
}

Sprite::Sprite()
{
    // getNodeToParentTransform is final here and Node's.
    _localMatrixIsNodes = true;
}

Sprite::~Sprite()
{
    // A sprite its batch does not hold (appended without being a child, or told its batch by a
    // script) leaves the batch as it goes.
    if (_batchNode != nullptr)
        _batchNode->removeSpriteFromAtlas(this);
    if (_texture != nullptr)
        _texture->release();
}

Texture2D* Sprite::whiteTexture()
{
    return sharedWhiteTexture();
}

// ---- Initialisation ----

bool Sprite::init()
{
    // The overload with a rectangle accepts a null texture and puts the white one in its place;
    // the overload with a texture alone would fail.
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    const bool result = Node::init();
    if (result)
    {
        // The batch pointer goes first, because setTexture ignores its argument and setTextureRect
        // leaves the vertices alone while a sprite is batched.
        _batchNode = nullptr;
        settleMarkings();
        _recursiveDirty = false;
        _markingApplied = false;
        setDirty(false);
        // These are reset before the texture is set: setTextureRect reads the flips, and
        // setTexture may rewrite the colours through updateBlendFunc.
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad();
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Gives up any atlas slot and clears the markings left by the setters above.
        setBatchNode(nullptr);
    }
    // The sprite ends dirty with its marking counted as applied, so a batch that takes it places
    // its quad at the first update.
    _recursiveDirty = true;
    _markingApplied = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    TextureCache* cache = textureCache();
    // A missing cache and a file that does not load both fail before the sprite is touched, so
    // create then returns null.
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr)
        return false;
    // This sets the sprite up with the frame's rectangle alone; setSpriteFrame then adds the
    // rotation, the offset and the original size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    return initWithSpriteFrame(SpriteFrameLookup::find(spriteFrameName));
}

// ---- Texture and rectangle ----

void Sprite::setTexture(const std::string& filename)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    // If the file does not load, an unbatched sprite gets the white texture here and then an empty
    // rectangle, so it ends with no size.
    setTexture(texture);
    Rect rect = Rect::ZERO;
    if (texture != nullptr)
        rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture)
{
    if (texture == nullptr)
        texture = whiteTexture();
    // A batched sprite always draws with its batch's texture.
    if (_batchNode != nullptr || texture == _texture)
        return;
    // The sprite holds one reference to its texture: the new one is taken, the old one given back,
    // and the destructor returns the last.
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void Sprite::updateBlendFunc()
{
    // Blending and vertex colours must agree. A premultiplied texture needs colours already scaled
    // by opacity, which updateColor does while _opacityModifyRGB is true; other textures need them
    // unscaled.
    if (_texture != nullptr && _texture->hasPremultipliedAlpha())
    {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
    else
    {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // Set before setTextureCoords, which picks its corner layout by this flag.
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        relativeOffset.x = -relativeOffset.x;
    if (_flippedY)
        relativeOffset.y = -relativeOffset.y;
    // Centres the rectangle in the untrimmed size and shifts it by the frame's offset. With a
    // content size of 100 by 80, a rectangle of 60 by 40 and an offset of (5, 0), the lower left
    // corner lies at (25, 20); flipped in X it lies at (15, 20).
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    // A batched quad depends on the transform too, so it waits for updateTransform.
    if (_batchNode != nullptr)
        setDirty(true);
    else
        setSelfRenderVertices();
}

void Sprite::setSelfRenderVertices()
{
    // An offset of (25, 20) and a rectangle of 60 by 40 give corners from (25, 20) to (85, 60), in
    // the sprite's own space.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

Texture2D* Sprite::textureForCoordinates() const
{
    // A batched sprite is drawn from the atlas texture, so its coordinates must be fractions of
    // that one. With a null result setTextureCoords leaves the quad's coordinates unchanged.
    if (_batchNode != nullptr)
        return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
    return _texture;
}

void Sprite::setTextureCoords(const Rect& rectInPoints)
{
    const Rect rect = toPixels(rectInPoints);
    Texture2D* texture = textureForCoordinates();
    if (texture == nullptr)
        return;
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());
    // A rotated frame lies on its side, its width along the texture's height. In a texture of 100
    // by 200 pixels at scale factor 1, origin (10, 20) and size 30 by 50 give left 0.1, right 0.6,
    // top 0.1 and bottom 0.25. For the same reason a flip in X swaps top and bottom here.
    if (_rectRotated)
    {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.height) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.width) / height;
        if (_flippedX)
            std::swap(top, bottom);
        if (_flippedY)
            std::swap(left, right);
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
        return;
    }
    // The same rectangle unrotated gives left 0.1, right 0.4, top 0.1 and bottom 0.35. The smaller
    // vertical coordinate goes to the upper corners.
    float left = rect.origin.x / width;
    float right = (rect.origin.x + rect.size.width) / width;
    float top = rect.origin.y / height;
    float bottom = (rect.origin.y + rect.size.height) / height;
    if (_flippedX)
        std::swap(left, right);
    if (_flippedY)
        std::swap(top, bottom);
    _quad.bl.texCoords = Tex2F(left, bottom);
    _quad.br.texCoords = Tex2F(right, bottom);
    _quad.tl.texCoords = Tex2F(left, top);
    _quad.tr.texCoords = Tex2F(right, top);
}

void Sprite::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX)
        return;
    _flippedX = flippedX;
    // The current values are passed again so that the texture coordinates and the offset are both
    // derived with the new flip.
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY)
        return;
    _flippedY = flippedY;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

// ---- Frames ----

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    if (SpriteFrame* frame = SpriteFrameLookup::find(spriteFrameName))
        setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame)
{
    if (newFrame == nullptr)
        return;
    // Offset and texture come before setTextureRect, which places the corners by the one and
    // scales the coordinates by the pixel size of the other.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture)
        setTexture(texture);
    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (frame == nullptr)
        return false;
    // The rectangle, the texture's name and the unflipped offset decide, so flipping the sprite
    // does not change the answer.
    Texture2D* texture = frame->getTexture();
    return texture != nullptr && _texture != nullptr && frame->getRect().equals(_rect) &&
           texture->getName() == _texture->getName() && frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Describes the present state as a frame, with lengths turned from points into pixels. The
    // offset is the unflipped one, so the flips are not carried over.
    const float factor = Director::getInstance()->getContentScaleFactor();
    const Vec2 offset(_unflippedOffsetPositionFromCenter.x * factor, _unflippedOffsetPositionFromCenter.y * factor);
    const Size size(_contentSize.width * factor, _contentSize.height * factor);
    return SpriteFrame::createWithTexture(_texture, toPixels(_rect), _rectRotated, offset, size);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    // An unknown animation or an index outside the list leaves the sprite as it is; with 4 frames
    // the valid indexes are 0 to 3.
    if (animation == nullptr || frameIndex < 0)
        return;
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    if (static_cast<size_t>(frameIndex) >= frames.size())
        return;
    setSpriteFrame(frames.at(static_cast<size_t>(frameIndex))->getSpriteFrame());
}

// ---- Colour ----

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor()
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With an opacity of 127 and a red of 200, alpha is about 0.498 and red becomes 99, as the
    // fraction is cut off. The alpha channel holds the opacity either way.
    if (_opacityModifyRGB)
    {
        const float alpha = static_cast<float>(_displayedOpacity) / 255.0f;
        color.r = static_cast<uint8_t>(static_cast<float>(color.r) * alpha);
        color.g = static_cast<uint8_t>(static_cast<float>(color.g) * alpha);
        color.b = static_cast<uint8_t>(static_cast<float>(color.b) * alpha);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    if (_batchNode == nullptr)
        return;
    // Colour does not depend on the transform, so a sprite with a slot can write it at once;
    // without a slot it waits for the next update.
    if (_atlasIndex != -1)
        writeQuadToAtlas();
    else
        setDirty(true);
}

void Sprite::writeQuadToAtlas()
{
    // An index of -1 means no slot. An index past the atlas's quads is skipped too, so no write
    // lands outside them.
    if (_textureAtlas == nullptr || _atlasIndex < 0 || _atlasIndex >= _textureAtlas->getTotalQuads())
        return;
    _textureAtlas->updateQuadInUse(_quad, _atlasIndex);
}

// ---- Drawing ----

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Visibility is worked out again only after a transform change; until then the last answer
    // stands.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds || _texture == nullptr)
        return;
    // The sprite's own model-view stays as it is until its next visit, which queues the command
    // again: the command reads it there. Any other matrix (a parent's that draws its parts, a
    // caller's own) is copied, as it may not outlive the frame.
    if (&transform == &_modelViewTransform)
        _quadCommand.initWithLastingModelView(_globalZOrder, _texture->getName(), getGLProgramState(),
                                              _blendFunc, &_quad, 1, transform);
    else
        _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, &_quad, 1,
                          transform);
    renderer->addCommand(&_quadCommand);
}

std::string Sprite::getDescription() const
{
    Texture2D* texture = _batchNode != nullptr ? textureForCoordinates() : _texture;
    const int name = texture != nullptr ? static_cast<int>(texture->getName()) : 0;
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag, name);
}

// ---- Batch mode ----

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // A batch below the sprite would draw the sprite from inside the sprite's own subtree.
    for (const Node* node = batchNode; node != nullptr; node = node->getParent())
    {
        if (node == this)
        {
            log("Sprite::setBatchNode: a batch node below the sprite is refused");
            return;
        }
    }
    // The old batch forgets the sprite before the new one remembers it; setting the same batch
    // again tells neither.
    if (batchNode != _batchNode)
    {
        if (_batchNode != nullptr)
            _batchNode->forgetSprite(this);
        if (batchNode != nullptr)
            batchNode->rememberSprite(this);
    }
    _batchNode = batchNode;
    // Back to drawing alone: pending markings reach the children before they are cleared here, and
    // the quad gets local corners again, as the batch had it in batch space.
    if (batchNode == nullptr)
    {
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        settleMarkings();
        _recursiveDirty = false;
        _markingApplied = false;
        setDirty(false);
        setSelfRenderVertices();
        return;
    }
    _transformToBatch = Mat4::IDENTITY;
    _textureAtlas = batchNode->getTextureAtlas();
}

void Sprite::markDirtyForBatch()
{
    // A setter writes the node's first line, where _recursiveDirty lies, and nothing else: a batch
    // whose sprites all move would otherwise wait for two more lines of every sprite, its flag's and
    // its children's. The marking it stands for (_quadDirty, the sprite children) is applied when
    // something first reads or changes them: the batch's update, isDirty, setDirty, the child lists.
    _recursiveDirty = true;
}

bool Sprite::isDirty() const
{
    // A marking that waits on a sprite ancestor will reach this sprite once applied, so it already
    // counts. Nothing is applied here.
    if (_quadDirty)
        return true;
    for (const Sprite* sprite = this; sprite != nullptr; sprite = sprite->spriteParent())
    {
        if (sprite->hasPendingMarking())
            return true;
    }
    return false;
}

void Sprite::setDirty(bool dirty)
{
    // Pending markings are applied first; one applied later would set _quadDirty again and undo a
    // setDirty(false).
    settleMarkings();
    _quadDirty = dirty;
}

Sprite* Sprite::spriteParent() const
{
    // The batch node, or a parent that is no sprite, gives null, which ends the climbs of isDirty
    // and settleMarkings.
    return _parent != nullptr && _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
}

void Sprite::settleMarkings()
{
    // The topmost sprite ancestor settles first, so what it passes down has arrived before this
    // sprite looks at its own marking.
    if (Sprite* parent = spriteParent())
        parent->settleMarkings();
    if (hasPendingMarking())
        applyMarking();
}

namespace
{

// Out of line, so that applying the marking of a sprite without children, nearly every sprite a
// batch moves, stays inline in its update.
[[gnu::noinline]] void markSpriteChildren(const Vector<Node*>& children)
{
    for (Node* child : children)
    {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
    }
}

} // namespace

void Sprite::applyMarking()
{
    // Set before the children are marked: setDirtyRecursively on a child settles its parent first,
    // and would come back here without end if the marking still looked pending.
    _markingApplied = true;
    _quadDirty = true;
    if (_hasChildren)
        markSpriteChildren(_children);
}

void Sprite::setDirtyRecursively(bool value)
{
    settleMarkings();
    markRecursively(value);
}

// Only this sprite takes the value; its sprite descendants are marked true even when it is false.
// A child that is no sprite ends the descent.
void Sprite::markRecursively(bool value)
{
    _recursiveDirty = value;
    _markingApplied = value;
    _quadDirty = value;
    for (Node* child : _children)
    {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->markRecursively(true);
    }
}

namespace
{

// Places the quad's corners through the turning part (columns a, b and c, d) and the translation
// of a matrix. Both ways of placing them take it, so a quad placed from a scale and translation
// alone holds exactly the values the whole matrix gives.
void placeCorners(V3F_C4B_T2F_Quad& quad, const Vec2& offset, const Size& size, float z, float a, float b,
                  float c, float d, float tx, float ty)
{
    const float x1 = offset.x;
    const float y1 = offset.y;
    const float x2 = x1 + size.width;
    const float y2 = y1 + size.height;
    const auto place = [&](float x, float y) { return Vec3(tx + x * a + y * c, ty + x * b + y * d, z); };
    quad.bl.vertices = place(x1, y1);
    quad.br.vertices = place(x2, y1);
    quad.tl.vertices = place(x1, y2);
    quad.tr.vertices = place(x2, y2);
}

} // namespace

bool Sprite::hasNothingToUpdateInWalk() const
{
    // The shortcut holds only in a batch's walk, where the ancestors have passed on their
    // markings. Elsewhere a waiting ancestor could still make this sprite dirty.
    return !_recursiveDirty && !_quadDirty && !_hasChildren && SpriteBatchNode::s_updatingQuads;
}

void Sprite::updateTransform()
{
    if (hasNothingToUpdateInWalk())
        return;
    // A setter's marking waits until here (see markDirtyForBatch). In the batch's walk the sprite's
    // sprite ancestors applied theirs before; asked of a sprite alone, the update applies what they
    // may still hold. The walk reads no line of the sprite that it does not need.
    if (_batchNode != nullptr)
    {
        if (!SpriteBatchNode::s_updatingQuads && _parent != _batchNode)
            settleMarkings();
        else if (hasPendingMarking())
            applyMarking();
    }
    if (_batchNode != nullptr && _quadDirty)
    {
        // A script can batch a sprite that sits below a plain node: only a sprite parent lends its transform.
        auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite != nullptr && parentSprite->_shouldBeHidden))
        {
            // The atlas slot stays in use, so a hidden sprite folds its corners onto one point and
            // covers no pixels. Sprite children read _shouldBeHidden and fold as well.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3();
            _shouldBeHidden = true;
        }
        else
        {
            _shouldBeHidden = false;
            // The matrix is needed for a sprite parent to multiply with, for children that will
            // read it, and for a transform that is more than scale and translation.
            if (parentSprite != nullptr || _hasChildren || !placeScaledAndMovedQuad())
                placeQuadThroughMatrix(parentSprite);
        }
        writeQuadToAtlas();
        ++SpriteBatchNode::s_quadsPlacedInWalk;
        _recursiveDirty = false;
        _markingApplied = false;
        _quadDirty = false;
    }
    // Children are visited even when this quad was clean, since one of them may be dirty by
    // itself.
    if (_hasChildren)
        Node::updateTransform();
}

bool Sprite::placeScaledAndMovedQuad()
{
    // Most batched sprites only move and scale: their corners come from the scale and translation,
    // without building their matrix or copying it into _transformToBatch, which only sprite
    // children read.
    Vec2 scale;
    Vec2 translation;
    if (!getScaleTranslation(&scale, &translation))
        return false;
    // With offset (0, 0), size 10 by 20, scales 2 and 3 and translation (100, 50), the lower left
    // corner lands on (100, 50) and the upper right on (120, 110).
    placeCorners(_quad, _offsetPosition, _rect.size, _positionZ, scale.x, 0.0f, 0.0f, scale.y, translation.x,
                 translation.y);
    return true;
}

void Sprite::placeQuadThroughMatrix(const Sprite* parentSprite)
{
    // The parent's matrix stands on the left, so a corner goes through this sprite's transform
    // first and the parent's after it.
    if (parentSprite == nullptr)
        _transformToBatch = getNodeToParentTransform();
    else
        _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
    // Elements 0 and 1 carry the x axis, 4 and 5 the y axis, 12 and 13 the translation. The depth
    // comes from _positionZ and not from the matrix.
    const float* m = _transformToBatch.m;
    placeCorners(_quad, _offsetPosition, _rect.size, _positionZ, m[0], m[1], m[4], m[5], m[12], m[13]);
}

bool Sprite::isSpriteTree(const Node* node)
{
    // Null fails the cast and gives false; a sprite without children passes, as all_of is true for
    // an empty list.
    if (dynamic_cast<const Sprite*>(node) == nullptr)
        return false;
    return std::all_of(node->getChildren().begin(), node->getChildren().end(),
                       [](const Node* child) { return isSpriteTree(child); });
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    // A child taken after a setter's marking is not marked by it; one that leaves keeps it.
    settleMarkings();
    if (_batchNode != nullptr)
    {
        // All checks come before appendChild, so a refused child enters neither the batch nor the
        // child list.
        if (!canAddChild(child) || !_batchNode->letsSpritesTakeChildren())
            return;
        if (!isSpriteTree(child))
        {
            log("Sprite::addChild: a batched sprite takes only sprites, with sprite children only");
            return;
        }
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
        // A sprite without children may have placed its quad without its matrix: the new child
        // reads it, so it is built at the next update, before the child's.
        setDirty(true);
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    // A child taken after a setter's marking is not marked by it; one that leaves keeps it.
    settleMarkings();
    if (_batchNode != nullptr)
    {
        // The steps match those of the overload with a tag, so a change to one belongs in the
        // other.
        if (!canAddChild(child) || !_batchNode->letsSpritesTakeChildren())
            return;
        if (!isSpriteTree(child))
        {
            log("Sprite::addChild: a batched sprite takes only sprites, with sprite children only");
            return;
        }
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
        // A sprite without children may have placed its quad without its matrix: the new child
        // reads it, so it is built at the next update, before the child's.
        setDirty(true);
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr || child->getParent() != this)
        return;
    // Once the flag is set a sort is already due, so further reorders before it need not tell the
    // batch again.
    if (_batchNode != nullptr && !_reorderChildDirty)
    {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    settleMarkings();
    if (_batchNode != nullptr && child != nullptr && child->getParent() == this)
    {
        // The slot is given up while the child is still attached. A child with another batch, or
        // none, is not taken out of this one.
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite != nullptr && sprite->_batchNode == _batchNode)
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    settleMarkings();
    if (_batchNode != nullptr)
    {
        // Slots are freed in a pass of their own, while the child list is still whole.
        for (Node* child : _children)
        {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite != nullptr && sprite->_batchNode == _batchNode)
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Marks this sprite and its sprite ancestors below the batch, because sortAllChildren does not
// descend past a sprite whose flag is clear.
void Sprite::setReorderChildDirtyRecursively()
{
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node != nullptr && node != _batchNode; node = node->getParent())
    {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr)
            break;
        sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    bool unsorted = true;
    sortChildList(_children, unsorted);
    // In a batch the sort goes on into the children; a sprite whose own flag is clear returns at
    // once.
    if (_batchNode != nullptr)
    {
        for (Node* child : _children)
            child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// ---- Transform setters ----

void Sprite::setPosition(const Vec2& position)
{
    // Here and in the setters below, the node changes and only a flag is left, so several changes
    // before an update cost one placement of the quad.
    Node::setPosition(position);
    markDirtyForBatch();
}

void Sprite::setPosition(float x, float y)
{
    // The qualified call stays with this class's version, even in a subclass that overrides it,
    // and leaves the marking to it.
    Sprite::setPosition(Vec2(x, y));
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    markDirtyForBatch();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markDirtyForBatch();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markDirtyForBatch();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markDirtyForBatch();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markDirtyForBatch();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markDirtyForBatch();
}

void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    markDirtyForBatch();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    markDirtyForBatch();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markDirtyForBatch();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markDirtyForBatch();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    markDirtyForBatch();
}

void Sprite::setVisible(bool visible)
{
    // For a batched sprite updateTransform turns visibility into folded or open corners, so a
    // change here needs the marking too.
    Node::setVisible(visible);
    markDirtyForBatch();
}

void Sprite::ignoreAnchorPointForPosition(bool ignore)
{
    Node::ignoreAnchorPointForPosition(ignore);
}

} // namespace tesmo
