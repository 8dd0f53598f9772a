/*
 * Keeps a tree of sprites drawable with one command by giving each batched sprite a quad in a
 * shared atlas. Adding a child first makes room, then joins it to the scene graph, then appends
 * its subtree's quads at the end; removing a single child takes the quads out before the child
 * leaves. An append marks the order as dirty, and the next visit sorts the children, swaps the
 * quads into drawing order, lets the children update them and submits the atlas. Outside direct
 * placement, a sprite's atlas index is its place both in _descendants and in the atlas, so the two
 * must change together.
 */
#include "sprites-text-menus/SpriteBatchNode.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Prefetch.h"
#include "core/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// Counts the node itself and everything below it: a sprite with two children, one of which has a
// child, gives 4. The sum is a number of quads only for a tree of sprites, so canTakeChild checks
// that first.
ssize_t spritesIn(const Node* node)
{
    ssize_t count = 1;
    for (const Node* child : node->getChildren())
        count += spritesIn(child);
    return count;
}

// The atlas position of a descendant's quad.
ssize_t quadIndexOf(const TextureAtlas& atlas, const std::vector<Sprite*>& descendants,
                    std::vector<Sprite*>::const_iterator descendant)
{
    const ssize_t index = (*descendant)->getAtlasIndex();
    if (index >= 0 && index < atlas.getTotalQuads())
        return index;
    // A script moved the index out of the atlas. Where every quad is a descendant's, in order,
    // the sprite's place among them is its quad.
    const bool everyQuadIsADescendant = static_cast<ssize_t>(descendants.size()) == atlas.getTotalQuads();
    // With three descendants and three quads, a second sprite whose index reads 7 gives 1. When
    // the counts differ, its place proves nothing, so the index is passed on as it is and
    // removeSpriteFromAtlas goes by the atlas's answer.
    return everyQuadIsADescendant ? descendant - descendants.begin() : index;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    if (!batchNode->initWithTexture(texture, capacity))
    {
        // The destructor is protected, so a node that failed to initialise is given up through
        // release.
        batchNode->release();
        return nullptr;
    }
    // The caller gets a node it does not own and must retain it, or add it to a parent, to keep
    // it.
    batchNode->autorelease();
    return batchNode;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    if (!batchNode->initWithFile(fileImage, capacity))
    {
        batchNode->release();
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode()
{
    // Sprites kept alive elsewhere (a retain, a paused action) must not reach the atlas.
    _descendants.clear();
    // The set is moved to a local first, so that a sprite calling forgetSprite while it lets go
    // cannot disturb the loop. It covers more than _descendants: sprites placed by
    // insertQuadFromSprite point here too.
    const std::unordered_set<Sprite*> batched = std::move(_batchedSprites);
    for (Sprite* sprite : batched)
        sprite->setBatchNode(nullptr);
    // Null when initWithTexture failed, since the atlas is stored only after it accepted the
    // capacity.
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // Set before updateBlendFunc runs below, which replaces it only for a texture without
    // premultiplied alpha.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity == 0 ? kDefaultCapacity : capacity))
    {
        atlas->release();
        return false;
    }
    setTextureAtlas(atlas);
    // setTextureAtlas took a reference of its own, so the one from new is dropped here; the batch
    // node is then the holder.
    atlas->release();
    updateBlendFunc();
    const auto room = static_cast<size_t>(_textureAtlas->getCapacity());
    _children.reserve(room);
    _descendants.reserve(room);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Without a texture cache the atlas is made with a null texture, and the result depends on the
    // atlas alone; draw then returns early.
    return initWithTexture(cache != nullptr ? cache->addImage(fileImage) : nullptr, capacity);
}

bool SpriteBatchNode::init()
{
    // An empty texture stands in until setTexture supplies another. Capacity 0 turns into
    // kDefaultCapacity in initWithTexture.
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

// Runs on every setTexture as well, so a blend function chosen with setBlendFunc is overwritten
// when the new texture has no premultiplied alpha. Call setBlendFunc after setTexture to keep a
// choice.
void SpriteBatchNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture != nullptr && !texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (_textureAtlas == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    if (textureAtlas == nullptr || textureAtlas == _textureAtlas)
        return;
    // The new atlas is retained before the old one is released, so anything the two share stays
    // alive through the exchange.
    textureAtlas->retain();
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

// ---- Children ----

bool SpriteBatchNode::increaseAtlasCapacity()
{
    const ssize_t capacity = _textureAtlas->getCapacity();
    // Integer division: 29 gives 120 / 3 = 40, then 164 / 3 = 54. The added 4 makes even a
    // capacity of 0 grow, to 1. At kMaxCapacity the result is no larger than the capacity, which
    // ends the growing loops of the callers.
    const ssize_t grown = std::min((4 * capacity + 4) / 3, TextureAtlas::kMaxCapacity);
    return grown > capacity && _textureAtlas->resizeCapacity(grown);
}

// Runs before the child joins the scene graph, so a refusal leaves the children as they were,
// though the atlas may have grown by then. The sprite tree check is also what allows the unchecked
// casts to Sprite in batchAddedChild and draw.
bool SpriteBatchNode::canTakeChild(Node* child)
{
    if (!canAddChild(child))
        return false;
    if (!Sprite::isSpriteTree(child))
    {
        log("SpriteBatchNode::addChild: only sprites with sprite children can be batched");
        return false;
    }
    // Room is needed for the whole subtree, as appendChild adds a quad for each sprite in it. With
    // 28 quads in use and a subtree of 13, 41 are needed, and a capacity of 29 grows to 40 and
    // then to 54.
    const ssize_t needed = _textureAtlas->getTotalQuads() + spritesIn(child);
    while (_textureAtlas->getCapacity() < needed)
    {
        if (!increaseAtlasCapacity())
        {
            log("SpriteBatchNode::addChild: the atlas is full at %ld quads; the sprite is not added",
                static_cast<long>(_textureAtlas->getCapacity()));
            return false;
        }
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    if (!canTakeChild(child))
        return;
    // The enter handlers may drop the child, or this node, from its only holder.
    KeepAlive keep(this);
    KeepAlive keepChild(child);
    // The qualified call adds to the scene graph only; the quads follow in batchAddedChild, once
    // the enter handlers have run.
    Node::addChild(child, localZOrder, tag);
    batchAddedChild(child);
}

// Keeps the same order as the overload with a tag: room first, then the scene graph, then the
// quads.
void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canTakeChild(child))
        return;
    KeepAlive keep(this);
    KeepAlive keepChild(child);
    Node::addChild(child, localZOrder, name);
    batchAddedChild(child);
}

void SpriteBatchNode::batchAddedChild(Node* child)
{
    // Its enter handler may have taken the child away again: a sprite that is not a child here
    // is not drawn here.
    if (child->getParent() == this)
        appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::takeFromOtherBatch(Sprite* sprite)
{
    // Must run before setBatchNode(this), because the sprite's own pointer is the only way to find
    // the batch it leaves.
    SpriteBatchNode* other = sprite->getBatchNode();
    if (other != nullptr && other != this)
        other->removeSpriteFromAtlas(sprite);
}

bool SpriteBatchNode::appendChild(Sprite* sprite)
{
    if (sprite == nullptr)
        return false;
    // A sprite that points here without being among the descendants, as after
    // insertQuadFromSprite, passes this test and is appended.
    if (sprite->getBatchNode() == this &&
        std::find(_descendants.begin(), _descendants.end(), sprite) != _descendants.end())
    {
        log("SpriteBatchNode: the sprite is batched here already");
        return false;
    }
    // Tested before the sprite leaves its other batch, so a refused sprite stays where it was.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity())
    {
        log("SpriteBatchNode: the atlas is full at %ld quads; the sprite is not batched",
            static_cast<long>(_textureAtlas->getCapacity()));
        return false;
    }
    takeFromOtherBatch(sprite);
    // The quad goes to the end whatever its z order is; the flag makes the next visit move it to
    // its drawing position.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    _descendants.push_back(sprite);
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);
    // Depth first with the parent ahead of its children, even those with a negative z order, which
    // sortAllChildren later moves in front of it.
    for (Node* child : sprite->getChildren())
    {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
    }
    return true;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (sprite == nullptr)
        return;
    // The position is looked up before anything changes, since both the quad's index and the
    // renumbering below start from it.
    const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    // A sprite the batch does not draw has no quad of its own here. When the atlas refuses the
    // removal, the later quads stay where they are, and so do their sprites' indices.
    const bool quadRemoved = found != _descendants.end() &&
                             _textureAtlas->removeQuadAtIndex(quadIndexOf(*_textureAtlas, _descendants, found));
    if (sprite->getBatchNode() == this)
        sprite->setBatchNode(nullptr);
    if (found != _descendants.end())
    {
        if (quadRemoved)
        {
            // Removing a quad moves the later ones down by one: of indices 0, 1, 2, taking out 1
            // turns 2 into 1. The loop has to run before the erase, which invalidates the
            // iterator.
            for (auto later = found + 1; later != _descendants.end(); ++later)
                (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(found);
    }
    // Each descendant is looked up afresh, so the children need not lie next to their parent in
    // the atlas.
    for (Node* child : sprite->getChildren())
    {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr || child->getParent() != this)
        return;
    // Comes before Node::removeChild, which may drop the last reference to the sprite;
    // _descendants does not retain and would be left with a dangling pointer.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup)
{
    if (index < 0 || index >= getChildrenCount())
        return;
    // Goes through removeChild so that the quads leave the atlas with the child.
    removeChild(_children.at(static_cast<size_t>(index)), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // The exit handlers may drop this node from its only holder.
    KeepAlive keep(this);
    // Done while the children are still held: _descendants retains nothing, so its sprites may be
    // gone after the call below. Emptying the atlas in one step afterwards also spares the
    // renumbering that removeSpriteFromAtlas does for each sprite.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    // An unchanged z order stops here, so it causes no new sort.
    if (child == nullptr || child->getParent() != this || child->getLocalZOrder() == localZOrder)
        return;
    Node::reorderChild(child, localZOrder);
}

// ---- Atlas order ----

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    bool unsorted = true;
    sortChildList(_children, unsorted);
    if (!_children.empty())
    {
        // Every level has to be sorted before indices are handed out, because updateAtlasIndex
        // reads each child list as ascending in z order.
        for (Node* child : _children)
            child->sortAllChildren();
        // One counter runs through all the subtrees, so each child's quads start right after those
        // of the child before it.
        ssize_t index = 0;
        for (Node* child : _children)
        {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                updateAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

// Gives the sprite and its subtree the next indices: children with negative z order first, then
// the sprite, then the others. Children at -1 and 2 under a sprite, starting from 5, yield 5 for
// the first, 6 for the sprite and 7 for the second.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex)
{
    bool placed = false;
    const auto place = [&]()
    {
        // Read before it is overwritten, as swap needs the place the quad is still at. Taking A,
        // B, C to the order C, A, B swaps C with A, giving C, B, A, then A with B; B is then in
        // place already.
        const ssize_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*currentIndex);
        sprite->setOrderOfArrival(0);
        if (oldIndex != *currentIndex)
            swap(oldIndex, *currentIndex);
        ++*currentIndex;
        placed = true;
    };
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty())
    {
        place();
        return;
    }
    // In a sorted list a first child at 0 or above means that none is negative, so the sprite goes
    // ahead of them all.
    if (children.at(0)->getLocalZOrder() >= 0)
        place();
    for (Node* child : children)
    {
        if (!placed && child->getLocalZOrder() >= 0)
            place();
        // Only sprites have quads; a script can still hang a plain node below an unbatched sprite.
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            updateAtlasIndex(childSprite, currentIndex);
    }
    // Reached with the sprite unplaced only when every child has a negative z order; it is then
    // drawn over all of them.
    if (!placed)
        place();
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        !_textureAtlas->swapQuads(oldIndex, newIndex))
        return;
    // Only the displaced sprite is renumbered, as updateAtlasIndex has already set the index of
    // the one moving in. This must precede the exchange below, after which the slot holds the
    // other sprite.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index)
{
    return parent != nullptr ? rebuildIndexOfChildren(parent, index) : index;
}

// Numbers the subtree in the order updateAtlasIndex uses but moves no quads, and returns the next
// free index. A sprite with children at -1 and 0, started at 0, gets 1, its children get 0 and 2,
// and the result is 3.
ssize_t SpriteBatchNode::rebuildIndexOfChildren(Node* parent, ssize_t index)
{
    for (Node* child : parent->getChildren())
    {
        if (child != nullptr && child->getLocalZOrder() < 0)
            index = rebuildIndexOfChildren(child, index);
    }
    // The batch node has no quad, so it takes no number when the walk starts from it.
    if (parent != this)
    {
        if (auto* sprite = dynamic_cast<Sprite*>(parent))
            sprite->setAtlasIndex(index);
        ++index;
    }
    for (Node* child : parent->getChildren())
    {
        if (child != nullptr && child->getLocalZOrder() >= 0)
            index = rebuildIndexOfChildren(child, index);
    }
    return index;
}

namespace
{

// Only sprites carry an atlas index: the walk down the last (or first) children stops at a
// sprite whose next child is none.
ssize_t outermostAtlasIndex(Sprite* sprite, bool last)
{
    if (sprite == nullptr)
        return -1;
    while (!sprite->getChildren().empty())
    {
        const auto& children = sprite->getChildren();
        auto* next = dynamic_cast<Sprite*>(last ? children.back() : children.front());
        if (next == nullptr)
            break;
        sprite = next;
    }
    return sprite->getAtlasIndex();
}

} // namespace

// Follows the last child at each level without comparing indices, so it relies on the children
// being in sorted order already.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite)
{
    return outermostAtlasIndex(sprite, true);
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite)
{
    return outermostAtlasIndex(sprite, false);
}

// Tells where the quad of a sprite already among its parent's children belongs, judging by the
// sibling before it. Without such a sibling, directly below the batch node, the answer is 0.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z)
{
    Node* parent = sprite != nullptr ? sprite->getParent() : nullptr;
    if (parent == nullptr)
        return 0;
    const Vector<Node*>& siblings = parent->getChildren();
    const auto position = std::find(siblings.begin(), siblings.end(), sprite);
    auto* previous = position != siblings.begin() && position != siblings.end()
                         ? dynamic_cast<Sprite*>(*(position - 1))
                         : nullptr;
    if (parent == this)
        return previous == nullptr ? 0 : highestAtlasIndexInChild(previous) + 1;
    auto* parentSprite = dynamic_cast<Sprite*>(parent);
    const ssize_t parentIndex = parentSprite != nullptr ? parentSprite->getAtlasIndex() : 0;
    // For a parent at index 4, a first child with negative z takes 4, in front of the parent, and
    // any other first child takes 5.
    if (previous == nullptr)
        return z < 0 ? parentIndex : parentIndex + 1;
    // On the same side of the parent as its sibling, the sprite follows the end of that sibling's
    // subtree. A first non-negative child after negative ones comes right behind the parent
    // instead.
    if ((previous->getLocalZOrder() < 0) == (z < 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentIndex + 1;
}

// ---- Direct placement ----

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (sprite == nullptr)
        return;
    // An index equal to the quads in use appends; anything beyond it would leave a gap in the
    // atlas.
    if (index < 0 || index > _textureAtlas->getTotalQuads())
    {
        log("SpriteBatchNode: cannot insert a quad at %ld with %ld in use", static_cast<long>(index),
            static_cast<long>(_textureAtlas->getTotalQuads()));
        return;
    }
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
    {
        if (!increaseAtlasCapacity())
        {
            log("SpriteBatchNode: the atlas is full at %ld quads; the quad is not inserted",
                static_cast<long>(_textureAtlas->getCapacity()));
            return;
        }
    }
    takeFromOtherBatch(sprite);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);
    // The sprite joins neither _children nor _descendants, so draw's walk does not reach it; its
    // quad is updated here at once.
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag)
{
    if (child == nullptr || !canAddChild(child))
        return this;
    // The batch sorts and draws only sprites: a plain node below this one would be taken for one.
    if (!Sprite::isSpriteTree(child))
    {
        log("SpriteBatchNode::addSpriteWithoutQuad: only sprites with sprite children can be batched");
        return this;
    }
    // Here z serves both as the atlas index and as the local z order.
    child->setAtlasIndex(z);
    // Keeps _descendants ascending by index: with 0, 2 and 5 present, z = 3 goes in before the 5.
    const auto before = std::find_if(_descendants.begin(), _descendants.end(),
                                     [z](const Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _descendants.insert(before, child);
    Node::addChild(child, z, tag);
    // Comes after Node::addChild so that the flag ends up cleared; sortAllChildren would otherwise
    // replace the chosen indices with consecutive ones.
    reorderBatch(false);
    return this;
}

// ---- Drawing ----

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Sorting precedes draw, because the quads must have their final places before the children
    // update them.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    // Without a texture (an image that did not load) there is nothing to draw.
    if (_textureAtlas->getTotalQuads() == 0 || _textureAtlas->getTexture() == nullptr)
        return;
    // By index, warming a later child's first line, which every sprite's update reads and a still
    // sprite's reads alone (see Sprite::hasNothingToUpdateInWalk): a large batch leaves thousands
    // still each frame. Where most of them moved in the last walk, a nearer child's other lines
    // and its quad's place in the atlas (that of a child without children) are warmed too, without
    // asking the child whether it moved: the answer would sit on a line still on its way, and where
    // few move the walk outruns the warming.
    constexpr size_t kAhead = 12;
    constexpr size_t kNear = 6;
    const size_t children = _children.size();
    // With 100 children, 51 quads placed in the last walk count as most and 50 do not. It is a
    // guess from the previous frame that affects only the warming, not what is drawn.
    const bool mostMoved = _quadsPlacedInLastWalk * 2 > children;
    // Shared by all batches, so it is reset before the walk and copied to this node's own field
    // after it.
    s_quadsPlacedInWalk = 0;
    s_updatingQuads = true;
    for (size_t i = 0; i < children; ++i)
    {
        if (i + kAhead < children)
            prefetchBytes(_children.at(i + kAhead), 1);
        if (mostMoved && i + kNear < children)
        {
            // Only sprites join a batch (canTakeChild).
            static_cast<const Sprite*>(_children.at(i + kNear))->prefetchForQuadUpdate();
            _textureAtlas->prefetchQuadInUse(static_cast<ssize_t>(i + kNear));
        }
        _children.at(i)->updateTransform();
    }
    _quadsPlacedInLastWalk = s_quadsPlacedInWalk;
    // Cleared as soon as the walk ends, since a sprite updated outside one has no promise that its
    // ancestors were updated first.
    s_updatingQuads = false;
    // The renderer receives the address of this member; a local command would be gone once draw
    // returned.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

} // namespace tesmo
