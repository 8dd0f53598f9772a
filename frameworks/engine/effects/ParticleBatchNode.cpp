/*
 * Draws several particle systems with one command by giving each a run of quads in a shared
 * texture atlas. A system joins through addChild, acceptableChild and addSystem, which grows the
 * atlas if needed, places the child by z order and assigns its run through insertChild. Removal
 * and reordering change the child list and the quads together, because updateAllAtlasIndexes
 * derives each run's start from the list order alone. One of the init methods must succeed before
 * the node is used, since it supplies the atlas that methods such as getTexture and draw read.
 */
#include "effects/ParticleBatchNode.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "effects/ParticleSystemQuad.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace tesmo
{

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity)
{
    // The new node holds one reference. A failed init gives it up at once, while success passes it
    // to the autorelease pool, so a caller that keeps the node must retain it or add it to a
    // parent.
    auto* batchNode = new ParticleBatchNode();
    if (!batchNode->initWithTexture(texture, capacity))
    {
        batchNode->release();
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& fileImage, int capacity)
{
    auto* batchNode = new ParticleBatchNode();
    if (!batchNode->initWithFile(fileImage, capacity))
    {
        batchNode->release();
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

ParticleBatchNode::ParticleBatchNode() = default;

ParticleBatchNode::~ParticleBatchNode()
{
    // Systems kept alive elsewhere must not write into the atlas that goes with this node.
    for (Node* child : _children)
    {
        if (auto* system = dynamic_cast<ParticleSystem*>(child))
            system->setBatchNode(nullptr);
    }
    // The atlas is still null here when init failed, because initWithTexture stores it only after
    // the atlas has accepted the capacity.
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity)
{
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity))
    {
        atlas->release();
        log("ParticleBatchNode: the atlas refuses a capacity of %d quads", capacity);
        return false;
    }
    // setTextureAtlas takes its own reference, so the release that follows drops the one from new
    // and leaves this node holding the atlas.
    setTextureAtlas(atlas);
    atlas->release();
    _children.reserve(static_cast<size_t>(capacity));
    // This is only a starting value: the first system added replaces it with its own blend
    // function.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& fileImage, int capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // A missing cache or a failed load passes a null texture on instead of failing here; draw then
    // skips the node for as long as the atlas has no texture.
    return initWithTexture(cache != nullptr ? cache->addImage(fileImage) : nullptr, capacity);
}

std::string ParticleBatchNode::getDescription() const
{
    return StringUtils::format("<ParticleBatchNode | tag = %d>", _tag);
}

void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas)
{
    if (atlas == nullptr || atlas == _textureAtlas)
        return;
    // The new atlas is retained before the old one is released and the pointer changes last, so
    // _textureAtlas never points at an atlas this node has let go.
    atlas->retain();
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    _textureAtlas = atlas;
}

Texture2D* ParticleBatchNode::getTexture() const
{
    return _textureAtlas->getTexture();
}

void ParticleBatchNode::setTexture(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    // Straight-alpha pixels drawn with the premultiplied blend would come out too bright at their
    // soft edges. Only that one blend is swapped; another blend set by the caller or taken from a
    // system stays.
    if (!texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// ---- Children ----

ParticleSystemQuad* ParticleBatchNode::acceptableChild(Node* child) const
{
    if (!canAddChild(child))
        return nullptr;
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (system == nullptr)
    {
        log("ParticleBatchNode::addChild: only ParticleSystemQuad children are taken");
        return nullptr;
    }
    // This tests the hard limit of any atlas, not the present capacity; growing up to that limit
    // is left to addSystem. Nothing has changed yet, so a refusal leaves the node as it was.
    const ssize_t needed = _textureAtlas->getTotalQuads() + system->getTotalParticles();
    if (needed > TextureAtlas::kMaxCapacity)
    {
        log("ParticleBatchNode::addChild: %d more quads would take the atlas past %ld",
            system->getTotalParticles(), static_cast<long>(TextureAtlas::kMaxCapacity));
        return nullptr;
    }
    return system;
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag)
{
    if (auto* system = acceptableChild(child))
        addSystem(system, zOrder, tag, "", true);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    // The tag 0 is a filler: with setTag false, placeChild sets the name and leaves the child's
    // tag alone.
    if (auto* system = acceptableChild(child))
        addSystem(system, zOrder, 0, name, false);
}

void ParticleBatchNode::addSystem(ParticleSystemQuad* system, int z, int tag, const std::string& name, bool setTag)
{
    // Growing comes before the child is placed, so a failed resize returns with the child list
    // untouched. With 450 quads used of 500, a system of 100 particles asks for a capacity of 550.
    const ssize_t needed = _textureAtlas->getTotalQuads() + system->getTotalParticles();
    if (needed > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(needed))
    {
        log("ParticleBatchNode::addChild: the atlas cannot grow to %ld quads", static_cast<long>(needed));
        return;
    }
    // One command draws the whole atlas with one blend function, so the first system decides it
    // and later ones are drawn with the same.
    if (_children.empty())
        setBlendFunc(system->getBlendFunc());
    // The enter handlers may drop the system or this node from its only holder, take the
    // system out again or change the list: the system joins the atlas where it now stands.
    KeepAlive keep(this);
    KeepAlive keepSystem(system);
    placeChild(system, z, tag, name, setTag);
    // The position placeChild returns may be stale once the enter handlers have run, so parent and
    // position are looked up again. A system that has left in the meantime gets no quads.
    const ssize_t position = system->getParent() == this ? _children.getIndex(system) : -1;
    if (position < 0)
        return;
    int atlasIndex = 0;
    if (position > 0)
    {
        // The run starts where the previous sibling's ends: a sibling at index 100 with 50
        // particles gives 150. The cast relies on acceptableChild letting in only particle
        // systems.
        auto* previous = static_cast<ParticleSystem*>(_children.at(static_cast<size_t>(position - 1)));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    // _joining is set only around this call, which is how insertChild tells a join through
    // addChild from a direct call.
    _joining = system;
    insertChild(system, atlasIndex);
    _joining = nullptr;
    system->setBatchNode(this);
}

int ParticleBatchNode::placeChild(ParticleSystem* child, int z, int tag, const std::string& name, bool setTag)
{
    _children.reserve(_children.size() + 4);
    // The position is searched before the child enters the list, so its old z order cannot affect
    // the result.
    const int position = searchNewPositionInChildrenForZ(z);
    _children.insert(static_cast<size_t>(position), child);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    // Z order and tag or name are set before adoptChild, so the enter handlers already see their
    // final values.
    child->_setLocalZOrder(z);
    adoptChild(child);
    return position;
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index)
{
    if (system == nullptr || system != _joining)
    {
        log("ParticleBatchNode::insertChild: systems join through addChild");
        return;
    }
    const ssize_t count = system->getTotalParticles();
    system->setAtlasIndex(index);
    if (_textureAtlas->getTotalQuads() + count > _textureAtlas->getCapacity())
        return;
    if (index + count != _textureAtlas->getTotalQuads())
        _textureAtlas->moveQuadsFromIndex(index, index + count);
    _textureAtlas->increaseTotalQuadsWith(count);
    // Systems behind the new one still carry their earlier start indexes, so all are numbered
    // again from the list.
    updateAllAtlasIndexes();
}

void ParticleBatchNode::updateAllAtlasIndexes()
{
    // A running sum of the particle counts: systems of 100, 50 and 30 particles start at 0, 100
    // and 150.
    int index = 0;
    for (Node* child : _children)
    {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

int ParticleBatchNode::searchNewPositionInChildrenForZ(int z) const
{
    const auto count = static_cast<int>(_children.size());
    for (int i = 0; i < count; ++i)
    {
        // The test is strictly greater, so a child goes behind those of equal z order and
        // insertion order is kept among them. For orders 0, 1, 1, 3 a new 1 gets position 3.
        if (_children.at(static_cast<size_t>(i))->getLocalZOrder() > z)
            return i;
    }
    return count;
}

void ParticleBatchNode::getCurrentIndex(int* oldIndex, int* newIndex, Node* child, int z) const
{
    // Finds the child's present index and the index to insert it at after it has been erased. If
    // the child stands before the new place, erasing it shifts that place down by one, which
    // minusOne corrects. With orders 0, 1, 2, moving the first child to 1 finds index 2 and
    // returns 1; moving the last to 0 returns 1 without correction.
    bool foundCurrent = false;
    bool foundNew = false;
    int minusOne = 0;
    const auto count = static_cast<int>(_children.size());
    for (int i = 0; i < count; ++i)
    {
        Node* node = _children.at(static_cast<size_t>(i));
        if (node->getLocalZOrder() > z && !foundNew)
        {
            *newIndex = i;
            foundNew = true;
            if (foundCurrent)
                break;
        }
        if (node == child)
        {
            *oldIndex = i;
            foundCurrent = true;
            if (!foundNew)
                minusOne = -1;
            if (foundNew)
                break;
        }
    }
    // No sibling has a higher z order, so the child goes to the end, still less one for its own
    // removal.
    if (!foundNew)
        *newIndex = count;
    *newIndex += minusOne;
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr)
        return;
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (child->getParent() != this || system == nullptr)
    {
        // Such a node has no quads here, so the atlas stays as it is.
        Node::removeChild(child, cleanup);
        return;
    }
    // The ranges follow the children, whatever index a script gave a system.
    updateAllAtlasIndexes();
    const int count = system->getTotalParticles();
    // The quads go while the system still has its index and count. The fill then starts at the
    // total as it stands after the removal, blanking the slots freed at the end.
    _textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), count);
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getTotalQuads(), count);
    // The system is detached first because Node::removeChild may drop its last reference; it is
    // not touched after that call.
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChildAtIndex(int index, bool doCleanup)
{
    if (index < 0 || index >= static_cast<int>(_children.size()))
        return;
    removeChild(_children.at(static_cast<size_t>(index)), doCleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool doCleanup)
{
    // Detaching needs the child list, so it happens before the base class empties it.
    for (Node* child : _children)
    {
        if (auto* system = dynamic_cast<ParticleSystem*>(child))
            system->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(doCleanup);
    _textureAtlas->removeAllQuads();
}

void ParticleBatchNode::reorderChild(Node* child, int zOrder)
{
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (system == nullptr || child->getParent() != this || zOrder == child->getLocalZOrder())
        return;
    if (!_children.empty())
    {
        int oldIndex = 0;
        int newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, zOrder);
        if (oldIndex != newIndex)
        {
            // The indexes are refreshed before the move so that oldAtlasIndex below is where the
            // quads really lie.
            updateAllAtlasIndexes();
            // Erasing drops the list's reference, which may be the last one, so the child is held
            // until it is back in the list.
            child->retain();
            _children.eraseObject(child);
            _children.insert(static_cast<size_t>(newIndex), child);
            child->release();
            const int oldAtlasIndex = system->getAtlasIndex();
            updateAllAtlasIndexes();
            // The quads follow the child: when a system of 10 particles moves behind one of 20,
            // its run goes from index 0 to index 20.
            _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), system->getAtlasIndex());
            system->updateWithNoTime();
        }
    }
    // Set even when the position stays the same, since later searches compare the stored z orders.
    child->_setLocalZOrder(zOrder);
}

void ParticleBatchNode::disableParticle(int particleIndex)
{
    if (particleIndex < 0 || particleIndex >= _textureAtlas->getTotalQuads())
        return;
    // With all four corners at one point the quad covers no area and draws nothing, yet it keeps
    // its slot, so no other index shifts.
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
}

// ---- Drawing ----

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    // The matrix stack must be left as it was found, so the push is paired with the pop after
    // draw.
    director->pushModelViewMatrix(_modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    // Without a texture (an image that did not load) there is nothing to draw.
    if (_textureAtlas->getTotalQuads() == 0 || _textureAtlas->getTexture() == nullptr)
        return;
    // The renderer receives the command's address, so the command is a member that outlives this
    // call rather than a local variable.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

} // namespace tesmo
