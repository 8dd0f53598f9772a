#include "core/Node.h"

#include "actions/ActionManager.h"
#include "actions/StrongHolds.h"
#include "core/CallNesting.h"
#include "core/Component.h"
#include "core/ComponentContainer.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/HugePagePool.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Prefetch.h"
#include "core/ReentryGuard.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "core/ScriptEngineManager.h"
#include "core/StringUtils.h"
#include "core/Touch.h"
#include "core/math/Float4.h"
#include "core/math/MathConstants.h"
#include "core/math/ScaleTranslation.h"
#include "effects/TransitionScene.h"
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <regex>
#include <vector>

namespace tesmo
{

int Node::s_globalOrderOfArrival = 1;

namespace
{

constexpr size_t kChildrenReserve = 4;

float degreesToRadians(float degrees)
{
    return degrees * kPi / 180.0f;
}

template<class T>
void retainIfSet(T* object)
{
    if (object != nullptr)
        object->retain();
}

template<class T>
void releaseIfSet(T* object)
{
    if (object != nullptr)
        object->release();
}

void storeColumn(float* at, Float4 column)
{
    std::memcpy(at, &column, sizeof(column));
}

ScriptEngineProtocol* scriptEngine()
{
    return ScriptEngineManager::getInstance()->getScriptEngine();
}

} // namespace

bool nodeComparisonLess(Node* a, Node* b)
{
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kNodesInPool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kNodesInPool = false;
#else
constexpr bool kNodesInPool = true;
#endif
#else
constexpr bool kNodesInPool = true;
#endif

// The pool's blocks are aligned to a cache line; a node asking for more goes to the system.
bool pooled(std::align_val_t alignment)
{
    return kNodesInPool && static_cast<size_t>(alignment) <= HugePagePool::kBlockAlignment;
}

} // namespace

void* Node::operator new(size_t bytes)
{
    return operator new (bytes, std::align_val_t{alignof(Node)});
}

void* Node::operator new(size_t bytes, std::align_val_t alignment)
{
    return pooled(alignment) ? HugePagePool::shared().allocate(bytes) : ::operator new(bytes, alignment);
}

void* Node::operator new(size_t bytes, const std::nothrow_t& tag) noexcept
{
    return operator new (bytes, std::align_val_t{alignof(Node)}, tag);
}

void* Node::operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return pooled(alignment) ? HugePagePool::shared().tryAllocate(bytes)
                             : ::operator new(bytes, alignment, tag);
}

void Node::operator delete(void* node, size_t bytes) noexcept
{
    operator delete (node, bytes, std::align_val_t{alignof(Node)});
}

void Node::operator delete(void* node, size_t bytes, std::align_val_t alignment) noexcept
{
    if (pooled(alignment))
        HugePagePool::shared().deallocate(node, bytes);
    else
        ::operator delete(node, alignment);
}

Node::Node()
{
    Director* director = Director::getInstance();
    _actionManager = director->getActionManager();
    retainIfSet(_actionManager);
    _scheduler = director->getScheduler();
    retainIfSet(_scheduler);
    _eventDispatcher = director->getEventDispatcher();
    retainIfSet(_eventDispatcher);
    _scriptType = ScriptEngineManager::getInstance()->getInstalledScriptType();
}

Node::~Node()
{
    if (Director* director = Director::getInstanceIfCreated())
        director->forgetModelViewMatrix(_modelViewTransform);
    if (_updateScriptHandler != 0)
    {
        if (ScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }

    StrongHolds::noteHeldOutsideChildren(_userObject, nullptr);
    StrongHolds::noteUserObject(_userObject, nullptr);
    releaseIfSet(_userObject);
    _userObject = nullptr;
    releaseIfSet(_glProgramState);
    _glProgramState = nullptr;

    for (Node* child : _children)
        child->_parent = nullptr;

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // A later object at this address must not inherit this node's timers.
    if (_scheduler != nullptr)
        _scheduler->unscheduleAllForTarget(this);
    releaseIfSet(_actionManager);
    releaseIfSet(_scheduler);

    if (_eventDispatcher != nullptr)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    releaseIfSet(_eventDispatcher);
}

Node* Node::create()
{
    Node* node = new Node();
    // A plain node: nothing overrides its node-to-parent matrix.
    node->_localMatrixIsNodes = true;
    if (node->init())
    {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState)
        return;
    retainIfSet(glProgramState);
    releaseIfSet(_glProgramState);
    _glProgramState = glProgramState;
}

void Node::setGLProgram(GLProgram* glProgram)
{
    if (_glProgramState != nullptr && _glProgramState->getGLProgram() == glProgram)
        return;
    GLProgramState* shared =
        glProgram != nullptr ? GLProgramState::getOrCreateWithGLProgram(glProgram) : nullptr;
    setGLProgramState(shared);
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", _tag);
}

// ---- Z-orders ----

void Node::setLocalZOrder(int localZOrder)
{
    if (_localZOrder == localZOrder)
        return;
    _localZOrder = localZOrder;
    if (_parent != nullptr)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher != nullptr)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher != nullptr)
        _eventDispatcher->setDirtyForNode(this);
}

// ---- Transform inputs ----

void Node::markTransformDirty()
{
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position)
{
    if (_position.equals(position))
        return;
    _position = position;
    markTransformDirty();
    _usingNormalizedPosition = false;
}

void Node::setNormalizedPosition(const Vec2& position)
{
    if (_normalizedPosition.equals(position))
        return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPosition(float x, float y)
{
    setPosition(Vec2(x, y));
}

void Node::getPosition(float* x, float* y) const
{
    if (x != nullptr)
        *x = _position.x;
    if (y != nullptr)
        *y = _position.y;
}

void Node::setPositionX(float x)
{
    setPosition(Vec2(x, _position.y));
}

void Node::setPositionY(float y)
{
    setPosition(Vec2(_position.x, y));
}

void Node::setPosition3D(const Vec3& position)
{
    if (_positionZ != position.z)
    {
        _positionZ = position.z;
        markTransformDirty();
    }
    setPosition(Vec2(position.x, position.y));
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ)
        return;
    _positionZ = positionZ;
    markTransformDirty();
    setGlobalZOrder(positionZ);
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (_anchorPoint.equals(anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (_contentSize.equals(contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(contentSize.width * _anchorPoint.x, contentSize.height * _anchorPoint.y);
    markTransformDirty();
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // The flags that piled up while hidden were never consumed; this makes sure the
    // next visit recomputes the subtree.
    if (visible)
        markTransformDirty();
}

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation && _rotationZ_Y == rotation)
        return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z)
        return;
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX)
        return;
    _rotationZ_X = rotationX;
    markTransformDirty();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY)
        return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore)
{
    if (_ignoreAnchorPointForPosition == ignore)
        return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// ---- Children ----

void Node::childrenAlloc()
{
    _children.reserve(kChildrenReserve);
}

void Node::addChild(Node* child)
{
    if (child == nullptr)
    {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (child == nullptr)
    {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, STD_STRING_EMPTY, true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::canAddChild(const Node* child) const
{
    if (child == nullptr)
    {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child->_parent != nullptr)
    {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    // A transition draws, enters and cleans up the running scene it leaves: below any node it
    // would reach itself again. The Director runs it, never a parent.
    if (dynamic_cast<const TransitionScene*>(child) != nullptr)
    {
        log("Node::addChild: a scene transition cannot be a child");
        return false;
    }
    if (!canHoldBelow(child, child->_levelsBelow, "Node::addChild"))
        return false;
    if (StrongHolds::anyHeldOutsideChildren() && StrongHolds::holds(child, this))
    {
        // The child would hold its own parent (through a clipping stencil, a user object, an
        // action or array it holds, a render texture's sprite): neither would be freed, and
        // drawing would go round without end.
        log("Node::addChild: the child holds this node through what it holds beside its children; refused");
        return false;
    }
    return true;
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAddChild(child))
        return;

    if (_children.empty())
        childrenAlloc();
    insertChild(child, localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    adoptChild(child);
}

uint32_t Node::levelsAbove(const Node* target) const
{
    uint32_t levels = 0;
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent)
    {
        if (ancestor == target || ++levels >= kMaxDepth)
            return kMaxDepth;
    }
    return levels;
}

bool Node::canHoldBelow(const Node* target, uint32_t levelsBelow, const char* caller) const
{
    const uint32_t above = this == target ? kMaxDepth : levelsAbove(target);
    if (above == kMaxDepth)
    {
        // Either the node would lie below itself, or this node is as deep as a tree may go.
        log("%s: a node cannot be placed below itself or deeper than %u levels", caller, kMaxDepth);
        return false;
    }
    if (above + 1 + levelsBelow >= kMaxDepth)
    {
        log("%s: the node's subtree would reach deeper than %u levels; refused", caller, kMaxDepth);
        return false;
    }
    return true;
}

void Node::noteLevelsBelow(uint32_t childLevelsBelow)
{
    uint32_t levels = childLevelsBelow + 1;
    for (Node* node = this; node != nullptr && node->_levelsBelow < levels; node = node->_parent, ++levels)
        node->_levelsBelow = levels;
}

namespace
{

uint8_t blendChannel(uint8_t parent, uint8_t real)
{
    return static_cast<uint8_t>(static_cast<double>(parent) * static_cast<double>(real) / 255.0);
}

Color3B blendColor(const Color3B& parent, const Color3B& real)
{
    return Color3B(blendChannel(parent.r, real.r), blendChannel(parent.g, real.g), blendChannel(parent.b, real.b));
}

// What the cascade from the node's parent makes of the node's own values.
Color3B cascadedColor(const Node& node)
{
    const Node* parent = node.getParent();
    const bool inherits = parent != nullptr && parent->isCascadeColorEnabled();
    return blendColor(inherits ? parent->getDisplayedColor() : Color3B::WHITE, node.getColor());
}

uint8_t cascadedOpacity(const Node& node)
{
    const Node* parent = node.getParent();
    const bool inherits = parent != nullptr && parent->isCascadeOpacityEnabled();
    return blendChannel(inherits ? parent->getDisplayedOpacity() : 255, node.getOpacity());
}

} // namespace

// A new child needs this node's displayed values; its siblings already have them, and
// recolouring them all on every insertion made filling a cascading container quadratic. A node
// whose own values are out of date, or whose cascade does more for this child, recomputes whole.
void Node::cascadeInto(Node* child)
{
    const bool plain = cascadesPlainlyInto(child);
    if (_cascadeColorEnabled)
    {
        if (plain && _displayedColor == cascadedColor(*this))
            child->updateDisplayedColor(_displayedColor);
        else
            updateCascadeColor();
    }
    if (_cascadeOpacityEnabled)
    {
        if (plain && _displayedOpacity == cascadedOpacity(*this))
            child->updateDisplayedOpacity(_displayedOpacity);
        else
            updateCascadeOpacity();
    }
}

void Node::adoptChild(Node* child)
{
    // Unmarked, like every parent's hold: what a search for loops proved may no longer stand.
    HoldSearch::noteNewHold(this);
    _hasChildren = true;
    child->_parent = this;
    child->markParentChanged();
    noteLevelsBelow(child->_levelsBelow);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // Before the enter calls, which may take the child away again.
    cascadeInto(child);

    // The enter handlers may drop the child, or this node, from their only holders.
    KeepAlive keepThis(this);
    KeepAlive keepChild(child);
    if (_running)
    {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::leaveChild(Node* child, bool cleanup)
{
    // A handler the exit raised that removes the child again (or a node above it, whose exit
    // reaches the child) would run the child's exit again inside itself, without end: the
    // nested removal only takes the child off, once.
    ReentryGuard guard(child, "Node removal", "Node::removeChild");
    if (!guard.entered())
        return;
    if (_running)
    {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
}

void Node::insertChild(Node* child, int localZOrder)
{
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    _hasChildren = true;
    child->_setLocalZOrder(localZOrder);
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children)
    {
        if (child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children)
    {
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    }
    return nullptr;
}

namespace
{

using LevelExpressions = std::vector<std::regex>;

// One expression per level of the pattern, or false when one is not a valid expression.
bool compileLevels(const std::string& pattern, LevelExpressions* levels)
{
    size_t begin = 0;
    while (true)
    {
        const size_t slash = pattern.find('/', begin);
        const std::string level = pattern.substr(begin, slash == std::string::npos ? slash : slash - begin);
        try
        {
            levels->emplace_back(level, std::regex::ECMAScript);
        }
        catch (const std::regex_error&)
        {
            log("Node::enumerateChildren: \"%s\" is not a valid expression", level.c_str());
            return false;
        }
        if (slash == std::string::npos)
            return true;
        begin = slash + 1;
    }
}

// The children of node whose whole name matches this level, then the next level below each.
bool enumerateLevel(const Node* node, const LevelExpressions& levels, size_t level,
                    const std::function<bool(Node*)>& callback)
{
    const bool lastLevel = level + 1 == levels.size();
    const Vector<Node*>& children = node->getChildren();
    // By index: a callback may change the child list.
    for (size_t i = 0; i < children.size(); ++i)
    {
        Node* child = children.at(i);
        if (!std::regex_match(child->getName(), levels[level]))
            continue;
        const bool stop = lastLevel ? callback(child) : enumerateLevel(child, levels, level + 1, callback);
        if (stop)
            return true;
    }
    return false;
}

bool enumerateRecursively(const Node* node, const LevelExpressions& levels,
                          const std::function<bool(Node*)>& callback)
{
    if (enumerateLevel(node, levels, 0, callback))
        return true;
    const Vector<Node*>& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (enumerateRecursively(children.at(i), levels, callback))
            return true;
    }
    return false;
}

} // namespace

void Node::enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const
{
    if (name.empty() || !callback)
    {
        log("Node::enumerateChildren: the pattern and the callback must not be empty");
        return;
    }

    size_t start = 0;
    bool searchRecursively = false;
    bool searchFromScene = false;
    if (name.size() > 2 && name[0] == '/' && name[1] == '/')
    {
        searchRecursively = true;
        start = 2;
    }
    else if (name[0] == '/')
    {
        searchFromScene = true;
        start = 1;
    }

    std::string pattern = name.substr(start);
    static const std::string kParentSuffix = "/..";
    if (pattern.size() > kParentSuffix.size() &&
        pattern.compare(pattern.size() - kParentSuffix.size(), kParentSuffix.size(), kParentSuffix) == 0)
    {
        pattern.erase(pattern.size() - kParentSuffix.size());
        pattern.insert(0, "[[:alnum:]]+/");
    }

    const Node* from = this;
    if (searchRecursively || searchFromScene)
    {
        from = getScene();
        if (from == nullptr)
            return;
    }
    LevelExpressions levels;
    if (!compileLevels(pattern, &levels))
        return;
    if (searchRecursively)
        enumerateRecursively(from, levels, callback);
    else
        enumerateLevel(from, levels, 0, callback);
}

void Node::setParent(Node* parent)
{
    if (parent != nullptr && !parent->canHoldBelow(this, _levelsBelow, "Node::setParent"))
        return;
    _parent = parent;
    markParentChanged();
    if (parent != nullptr)
        parent->noteLevelsBelow(_levelsBelow);
}

void Node::markParentChanged()
{
    markTransformDirty();
    // A normalized position is a fraction of the parent's size: the new parent's, at the next visit.
    if (_usingNormalizedPosition && _parent != nullptr)
        _normalizedPositionDirty = true;
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent != nullptr)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr || _children.empty())
        return;
    if (_children.contains(child))
        detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // The exit call-backs may change the child list, so the child is kept alive and
    // erased by identity at the end.
    KeepAlive keep(child);
    leaveChild(child, cleanup);
    if (child->_parent == this)
    {
        child->setParent(nullptr);
        _children.eraseObject(child);
        _hasChildren = !_children.empty();
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // The exit call-backs may drop this node or any child from its only holder, and take
    // children out of the list or add some: whatever is listed at the end leaves with it.
    KeepAlive keep(this);
    KeepAlive::forEachHeld(_children,
                           [this, cleanup](Node* child)
                           {
                               leaveChild(child, cleanup);
                               if (child->_parent == this)
                                   child->setParent(nullptr);
                           });
    for (Node* child : _children)
    {
        if (child->_parent == this)
            child->setParent(nullptr);
    }
    _children.clear();
    _hasChildren = false;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child != nullptr)
        reorderWithin(_reorderChildDirty, child, localZOrder);
}

void Node::reorderWithin(bool& listDirty, Node* child, int localZOrder)
{
    listDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    sortChildList(_children, _reorderChildDirty);
}

void Node::sortChildList(Vector<Node*>& children, bool& listDirty)
{
    if (!listDirty)
        return;
    std::sort(children.begin(), children.end(), nodeComparisonLess);
    listDirty = false;
}

// ---- Identity ----

void Node::setName(const std::string& name)
{
    _name = name;
    _hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject)
{
    if (userObject == this)
    {
        // It would hold itself and never be freed.
        log("Node: a node cannot be its own user object; refused");
        return;
    }
    // Nor one that holds it (an ancestor, an action on this node, say): the two would keep each
    // other alive, and freeing one would free the other in the middle of its own call.
    const Ref* before = _userObject;
    // The link lets go of the object before, which may be its last holder: it is read after.
    KeepAlive keepBefore(_userObject);
    if (StrongHolds::linkOutsideChildren<Ref>(this, _userObject, userObject,
                                              "Node: a user object that holds this node is refused"))
        StrongHolds::noteUserObject(before, _userObject);
}

// ---- Life cycle ----

void Node::sendScriptNodeEvent(ScriptNodeAction action)
{
    if (_scriptType == ScriptType::Lua)
        ScriptEngineManager::sendNodeEventToLua(this, action);
}

// Each step below may run script handlers (its own, its callback's, its children's) that drop
// this node or a child from its only holder: both are held until the step is done. Handlers may
// also add deep trees whose steps run handlers again: a step stops where the stack runs short.

void Node::onEnter()
{
    if (CallNesting::walkRefused())
        return;
    KeepAlive keep(this);
    if (_onEnterCallback)
        _onEnterCallback();
    _isTransitionFinished = false;
    KeepAlive::forEachHeld(_children, [](Node* child) { child->onEnter(); });
    resume();
    _running = true;
    sendScriptNodeEvent(ScriptNodeAction::Enter);
}

void Node::onEnterTransitionDidFinish()
{
    if (CallNesting::walkRefused())
        return;
    KeepAlive keep(this);
    if (_onEnterTransitionDidFinishCallback)
        _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    KeepAlive::forEachHeld(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
    sendScriptNodeEvent(ScriptNodeAction::EnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (CallNesting::walkRefused())
        return;
    KeepAlive keep(this);
    if (_onExitTransitionDidStartCallback)
        _onExitTransitionDidStartCallback();
    KeepAlive::forEachHeld(_children, [](Node* child) { child->onExitTransitionDidStart(); });
    sendScriptNodeEvent(ScriptNodeAction::ExitTransitionDidStart);
}

void Node::onExit()
{
    if (CallNesting::walkRefused())
        return;
    KeepAlive keep(this);
    if (_onExitCallback)
        _onExitCallback();
    pause();
    _running = false;
    KeepAlive::forEachHeld(_children, [](Node* child) { child->onExit(); });
    sendScriptNodeEvent(ScriptNodeAction::Exit);
}

void Node::cleanup()
{
    if (CallNesting::walkRefused())
        return;
    KeepAlive keep(this);
    stopAllActions();
    unscheduleAllSelectors();
    if (_scriptType != ScriptType::None)
        ScriptEngineManager::sendNodeEventToLua(this, ScriptNodeAction::Cleanup);
    KeepAlive::forEachHeld(_children, [](Node* child) { child->cleanup(); });
}

void Node::resume()
{
    if (_scheduler != nullptr)
        _scheduler->resumeTarget(this);
    if (_actionManager != nullptr)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher != nullptr)
        _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause()
{
    if (_scheduler != nullptr)
        _scheduler->pauseTarget(this);
    if (_actionManager != nullptr)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher != nullptr)
        _eventDispatcher->pauseEventListenersForTarget(this, false);
}

// ---- Drawing ----

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::draw()
{
    draw(Director::getInstance()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    uint32_t flags = parentFlags;
    if (_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;

    if (_usingNormalizedPosition && ((flags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || _normalizedPositionDirty) &&
        _parent != nullptr)
    {
        const Size& parentSize = _parent->_contentSize;
        _position = Vec2(_normalizedPosition.x * parentSize.width, _normalizedPosition.y * parentSize.height);
        _normalizedPositionDirty = false;
        markTransformDirty();
        flags |= FLAGS_TRANSFORM_DIRTY;
    }

    // Written in place: the product by value would copy the matrix three times.
    if ((flags & FLAGS_DIRTY_MASK) != 0 && !placeModelViewFromInputs(parentTransform))
    {
        const Mat4& local = getNodeToParentTransform();
        // The flag speaks for _transform only, not for another matrix an override may return.
        if (_localScalesAndTranslates && &local == &_transform)
            multiplyScaleTranslation(parentTransform, local, &_modelViewTransform);
        else
            Mat4::multiply(parentTransform, local, &_modelViewTransform);
    }

    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

Mat4 Node::transform(const Mat4& parentTransform)
{
    return parentTransform * getNodeToParentTransform();
}

void Node::prefetchChild(size_t index) const
{
    // The nodes of a large scene lie scattered in memory; asking for a later sibling's hot fields
    // while this one is visited hides most of the misses.
    constexpr size_t kAhead = 8;
    if (index + kAhead >= _children.size())
        return;
    const Node* later = _children.at(index + kAhead);
    // Up to the matrices: the flags, the transform inputs and what a draw hands its command, which
    // a still node reads too. A moved node that only scales and translates writes its model-view
    // without its own matrix (placeModelViewFromInputs); asking for the matrices' lines as well
    // cost every frame more than it saved, still or moved.
    prefetchBytes(later, static_cast<size_t>(reinterpret_cast<const char*>(&later->_transform) -
                                             reinterpret_cast<const char*>(later)));
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || CallNesting::walkRefused())
        return;

    // Nothing above or in a node of a still scene changed since its last visit: processParentFlags
    // would only hand the clear flags on and clear what is clear already, so it is not called, and
    // the node's first line is read but not written. A moved node fails the first test.
    const bool unchanged =
        !_transformUpdated && parentFlags == 0 && !_contentSizeDirty && !_normalizedPositionDirty;
    const uint32_t flags = unchanged ? 0 : processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    // The flag on the first line rather than the list on the third: a leaf reads no other line.
    if (!_hasChildren)
    {
        draw(renderer, _modelViewTransform, flags);
    }
    else
    {
        sortAllChildren();
        // The size is read again after each child: a visit may run script handlers (a rich
        // text's custom nodes leave and enter again as it formats) that remove children.
        size_t i = 0;
        for (; i < _children.size(); ++i)
        {
            Node* child = _children.at(i);
            if (child->getLocalZOrder() >= 0)
                break;
            prefetchChild(i);
            child->visit(renderer, _modelViewTransform, flags);
        }
        draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
        {
            prefetchChild(i);
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    }

    director->popModelViewMatrix();
}

void Node::visit()
{
    Director* director = Director::getInstance();
    visit(director->getRenderer(), director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

Scene* Node::getScene() const
{
    return _parent != nullptr ? _parent->getScene() : nullptr;
}

Rect Node::getBoundingBox() const
{
    const Rect content(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(content, getNodeToParentAffineTransform());
}

// ---- Services ----

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher)
        return;
    if (_eventDispatcher != nullptr)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    retainIfSet(dispatcher);
    releaseIfSet(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager)
        return;
    // The old manager may hold the last reference to this node.
    retain();
    if (_actionManager != nullptr)
        _actionManager->removeAllActionsFromTarget(this);
    retainIfSet(actionManager);
    releaseIfSet(_actionManager);
    _actionManager = actionManager;
    if (actionManager != nullptr)
        actionManager->noteTakenBy(this);
    release();
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    if (_scheduler != nullptr)
        _scheduler->unscheduleAllForTarget(this);
    retainIfSet(scheduler);
    releaseIfSet(_scheduler);
    _scheduler = scheduler;
}

void Node::update(float delta)
{
    // The script may drop this node from its only holder (a bullet leaving the screen); without
    // a script update nothing is held.
    KeepAlive keep(_updateScriptHandler != 0 ? this : nullptr);
    if (_updateScriptHandler != 0)
    {
        if (ScriptEngineProtocol* engine = scriptEngine())
        {
            ScriptTimerRecord record{_updateScriptHandler, delta, nullptr};
            ScriptEvent event{ScriptEventType::Schedule, &record};
            engine->sendEvent(&event);
        }
    }
    if (_componentContainer != nullptr && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

void Node::updateTransform()
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateTransform();
}

// ---- Transforms ----

const Mat4& Node::getNodeToParentTransform() const
{
    if (!_transformDirty)
        return _transform;
    _localScalesAndTranslates = onlyScalesAndTranslates();
    if (_localScalesAndTranslates)
        computeScaleTranslation();
    else
        computeGeneralTransform();
    _transformDirty = false;
    return _transform;
}

bool Node::onlyScalesAndTranslates() const
{
    // A zero of either sign keeps no bit but its sign: one test for the six angles instead of six
    // comparisons. A scale that is not finite would put NaN (0 times infinity) off the diagonal.
    const uint32_t angleBits = std::bit_cast<uint32_t>(_rotationZ_X) | std::bit_cast<uint32_t>(_rotationZ_Y) |
                               std::bit_cast<uint32_t>(_rotationX) | std::bit_cast<uint32_t>(_rotationY) |
                               std::bit_cast<uint32_t>(_skewX) | std::bit_cast<uint32_t>(_skewY);
    return (angleBits << 1) == 0 && !_useAdditionalTransform && std::isfinite(_scaleX) && std::isfinite(_scaleY);
}

namespace
{

// The translation of a node that only scales and translates.
Vec2 scaledTranslation(const Vec2& position, const Vec2& anchor, bool ignoreAnchor, float scaleX,
                       float scaleY)
{
    float x = position.x;
    float y = position.y;
    if (ignoreAnchor)
    {
        x += anchor.x;
        y += anchor.y;
    }
    return Vec2(x - anchor.x * scaleX, y - anchor.y * scaleY);
}

} // namespace

void Node::computeScaleTranslation() const
{
    // Most nodes only move and scale, every frame: without the turning terms, which are all zero
    // here, the matrix takes a fraction of the general path's work.
    const Vec2 translation =
        scaledTranslation(_position, _anchorPointInPoints, _ignoreAnchorPointForPosition, _scaleX, _scaleY);
    const float x = translation.x;
    const float y = translation.y;
    float* m = _transform.m;
    storeColumn(m, Float4{_scaleX, 0.0f, 0.0f, 0.0f});
    storeColumn(m + 4, Float4{0.0f, _scaleY, 0.0f, 0.0f});
    storeColumn(m + 8, Float4{0.0f, 0.0f, _scaleZ, 0.0f});
    storeColumn(m + 12, Float4{x, y, _positionZ, 1.0f});
}

bool Node::placeModelViewFromInputs(const Mat4& parentTransform)
{
    // The values computeScaleTranslation would put into the matrix, taken straight to the product.
    Vec2 scale;
    Vec2 translation;
    if (!_localMatrixIsNodes || !_transformDirty || !getScaleTranslation(&scale, &translation))
        return false;
    multiplyScaleTranslation(parentTransform, Vec3(scale.x, scale.y, _scaleZ),
                             Vec3(translation.x, translation.y, _positionZ), &_modelViewTransform);
    return true;
}

bool Node::getScaleTranslation(Vec2* scale, Vec2* translation) const
{
    if (!_transformDirty)
    {
        if (!_localScalesAndTranslates)
            return false;
        const float* m = _transform.m;
        *scale = Vec2(m[0], m[5]);
        *translation = Vec2(m[12], m[13]);
        return true;
    }
    if (!onlyScalesAndTranslates())
        return false;
    *scale = Vec2(_scaleX, _scaleY);
    *translation =
        scaledTranslation(_position, _anchorPointInPoints, _ignoreAnchorPointForPosition, _scaleX, _scaleY);
    return true;
}

void Node::computeGeneralTransform() const
{
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    if (_ignoreAnchorPointForPosition)
    {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    // Angles are negated so that positive rotations turn clockwise.
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (_rotationZ_X != 0.0f || _rotationZ_Y != 0.0f)
    {
        const float radiansX = -degreesToRadians(_rotationZ_X);
        const float radiansY = -degreesToRadians(_rotationZ_Y);
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }

    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    const float ax = _anchorPointInPoints.x;
    const float ay = _anchorPointInPoints.y;
    const bool hasAnchor = !_anchorPointInPoints.equals(Vec2::ZERO);
    if (!needsSkew && hasAnchor)
    {
        x += -cy * ax * _scaleX + sx * ay * _scaleY;
        y += -sy * ax * _scaleX - cx * ay * _scaleY;
    }

    // Written a column at a time: the product that reads the matrix next loads whole columns, and a
    // load that spans several smaller stores would wait for them to reach the cache.
    float* m = _transform.m;
    storeColumn(m, Float4{cy * _scaleX, sy * _scaleX, 0.0f, 0.0f});
    storeColumn(m + 4, Float4{-sx * _scaleY, cx * _scaleY, 0.0f, 0.0f});
    storeColumn(m + 8, Float4{0.0f, 0.0f, _scaleZ, 0.0f});
    storeColumn(m + 12, Float4{x, y, z, 1.0f});

    if (_rotationY != 0.0f)
    {
        Mat4 rotation;
        Mat4::createRotationY(degreesToRadians(_rotationY), &rotation);
        _transform.multiply(rotation);
    }
    if (_rotationX != 0.0f)
    {
        Mat4 rotation;
        Mat4::createRotationX(degreesToRadians(_rotationX), &rotation);
        _transform.multiply(rotation);
    }

    if (needsSkew)
    {
        const Mat4 skew(1.0f, std::tan(degreesToRadians(_skewY)), 0.0f, 0.0f, //
                        std::tan(degreesToRadians(_skewX)), 1.0f, 0.0f, 0.0f, //
                        0.0f, 0.0f, 1.0f, 0.0f,                               //
                        0.0f, 0.0f, 0.0f, 1.0f);
        _transform.multiply(skew);
        if (hasAnchor)
        {
            m[12] += m[0] * -ax + m[4] * -ay;
            m[13] += m[1] * -ax + m[5] * -ay;
        }
    }

    if (_useAdditionalTransform)
        _transform.multiply(_additionalTransform);
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform affine;
    GLToCGAffine(getNodeToParentTransform().m, &affine);
    return affine;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    _transform = transform;
    _localScalesAndTranslates = isScaleTranslation(transform);
    _transformDirty = false;
    _transformUpdated = true;
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform)
{
    CGAffineToGL(additionalTransform, _additionalTransform.m);
    _useAdditionalTransform = true;
    markTransformDirty();
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform == nullptr)
    {
        _useAdditionalTransform = false;
    }
    else
    {
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    }
    markTransformDirty();
}

const Mat4& Node::getParentToNodeTransform() const
{
    if (_inverseDirty)
    {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform affine;
    GLToCGAffine(getParentToNodeTransform().m, &affine);
    return affine;
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 result = getNodeToParentTransform();
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent)
        result = ancestor->getNodeToParentTransform() * result;
    return result;
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent)
        result = AffineTransformConcat(result, ancestor->getNodeToParentAffineTransform());
    return result;
}

Mat4 Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

// ---- Coordinate conversion ----

namespace
{

Vec2 transformPlanePoint(const Mat4& matrix, const Vec2& point)
{
    Vec3 result(point.x, point.y, 0.0f);
    matrix.transformPoint(&result);
    return {result.x, result.y};
}

} // namespace

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return transformPlanePoint(getWorldToNodeTransform(), worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return transformPlanePoint(getNodeToWorldTransform(), nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const
{
    return convertToNodeSpaceAR(touch->getLocation());
}

// ---- Actions ----

Action* Node::runAction(Action* action)
{
    if (action == nullptr)
    {
        log("Node::runAction: the action is null");
        return nullptr;
    }
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager != nullptr)
        _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager->getActionByTag(tag, this);
}

ssize_t Node::getNumberOfRunningActions() const
{
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

// ---- Scheduling ----

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    unscheduleUpdate();
    _updateScriptHandler = handler;
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    _scheduler->unscheduleUpdate(this);
    if (_updateScriptHandler != 0)
    {
        if (ScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
}

void Node::schedule(ScheduleSelector selector)
{
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(ScheduleSelector selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

void Node::schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay)
{
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::unschedule(ScheduleSelector selector)
{
    if (selector == nullptr)
        return;
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllSelectors()
{
    if (_scheduler != nullptr)
        _scheduler->unscheduleAllForTarget(this);
}

// ---- Components ----

bool Node::addComponent(Component* component)
{
    if (component != nullptr && StrongHolds::anyHeldOutsideChildren() && StrongHolds::holds(component, this))
    {
        // A component showing this node or one above it: the two would keep each other alive.
        log("Node::addComponent: a component that holds this node is refused");
        return false;
    }
    if (_componentContainer == nullptr)
        _componentContainer = new ComponentContainer(this);
    return _componentContainer->add(component);
}

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer != nullptr ? _componentContainer->get(name) : nullptr;
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

void Node::removeAllComponents()
{
    if (_componentContainer != nullptr)
        _componentContainer->removeAll();
}

// ---- Opacity and colour ----

void Node::setOpacity(uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = blendChannel(parentOpacity, _realOpacity);
    updateColor();
    if (_cascadeOpacityEnabled)
    {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled)
        return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor = blendColor(parentColor, _realColor);
    updateColor();
    if (_cascadeColorEnabled)
    {
        for (size_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled)
        return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedColor(Color3B::WHITE);
}

} // namespace tesmo
