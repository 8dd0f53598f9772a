#include "core/ProtectedNode.h"

#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Log.h"

namespace tesmo
{

namespace
{

constexpr size_t kProtectedChildrenReserve = 4;

// Visits the children from index `from` on, up to the first of z-order 0 or more
// when `negativeOnly`; returns where it stopped.
size_t visitChildren(const Vector<Node*>& children, size_t from, bool negativeOnly, Renderer* renderer,
                     const Mat4& transform, uint32_t flags)
{
    size_t i = from;
    for (; i < children.size(); ++i)
    {
        Node* child = children.at(i);
        if (negativeOnly && child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, transform, flags);
    }
    return i;
}

} // namespace

ProtectedNode* ProtectedNode::create()
{
    auto* node = new ProtectedNode();
    if (node->init())
    {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    // A protected child that outlives this node must not point back at it.
    for (Node* child : _protectedChildren)
        child->setParent(nullptr);
    _protectedChildren.clear();
}

// ---- Protected children ----

void ProtectedNode::addProtectedChild(Node* child)
{
    if (child == nullptr)
    {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (child == nullptr)
    {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!canAddChild(child))
        return;

    if (_protectedChildren.empty())
        _protectedChildren.reserve(kProtectedChildrenReserve);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    child->setTag(tag);
    adoptChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren)
    {
        if (child->getTag() == tag)
            return child;
    }
    return nullptr;
}

void ProtectedNode::detachProtectedChild(Node* child, bool cleanup)
{
    leaveChild(child, cleanup);
    // Unless an exit handler moved it on meanwhile.
    if (child->getParent() == this)
        child->setParent(nullptr);
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    if (child == nullptr || !_protectedChildren.contains(child))
        return;
    // The exit call-backs may change the list, so the child is erased by identity afterwards;
    // they may also drop the child or this node from its only holder.
    KeepAlive keepThis(this);
    KeepAlive keepChild(child);
    detachProtectedChild(child, cleanup);
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    // As for the ordinary children: whatever is listed at the end leaves with it.
    KeepAlive keep(this);
    KeepAlive::forEachHeld(_protectedChildren, [this, cleanup](Node* child)
                           { detachProtectedChild(child, cleanup); });
    for (Node* child : _protectedChildren)
    {
        if (child->getParent() == this)
            child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (child != nullptr)
        reorderWithin(_reorderProtectedChildDirty, child, localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    sortChildList(_protectedChildren, _reorderProtectedChildDirty);
}

// ---- Drawing ----

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    const size_t ordinary = visitChildren(_children, 0, true, renderer, _modelViewTransform, flags);
    const size_t own = visitChildren(_protectedChildren, 0, true, renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    visitChildren(_protectedChildren, own, false, renderer, _modelViewTransform, flags);
    visitChildren(_children, ordinary, false, renderer, _modelViewTransform, flags);

    // The node keeps its own order of arrival: zeroing it would tie it with every
    // sibling of equal z-order and let their drawing and touch order wander.
    director->popModelViewMatrix();
}

// ---- Life cycle ----

// As in Node, each step holds this node and each protected child while their handlers run.

void ProtectedNode::onEnter()
{
    KeepAlive keep(this);
    Node::onEnter();
    KeepAlive::forEachHeld(_protectedChildren, [](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    KeepAlive keep(this);
    Node::onEnterTransitionDidFinish();
    KeepAlive::forEachHeld(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart()
{
    KeepAlive keep(this);
    Node::onExitTransitionDidStart();
    KeepAlive::forEachHeld(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit()
{
    KeepAlive keep(this);
    Node::onExit();
    KeepAlive::forEachHeld(_protectedChildren, [](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup()
{
    KeepAlive keep(this);
    Node::cleanup();
    KeepAlive::forEachHeld(_protectedChildren, [](Node* child) { child->cleanup(); });
}

// ---- Colour and opacity ----

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (!_cascadeOpacityEnabled)
        return;
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (!_cascadeColorEnabled)
        return;
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedColor(Color3B::WHITE);
}

} // namespace tesmo
