#pragma once

#include "core/Colors.h"
#include "core/Ref.h"
#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "core/math/AffineTransform.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <sys/types.h>

namespace tesmo
{

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Node;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// True when a is drawn before b among siblings: smaller local z-order, then earlier arrival.
bool nodeComparisonLess(Node* a, Node* b);

// The element of the scene graph. A node owns (retains) its children, knows its
// parent, holds its transform inputs, colour and opacity, and reaches the
// Director's Scheduler, ActionManager and EventDispatcher, each retained from
// construction on.
class Node : public Ref
{
public:
    static constexpr int INVALID_TAG = -1;

    // Bits of the flags a visit hands from parent to child.
    enum : uint32_t
    {
        FLAGS_TRANSFORM_DIRTY = 1u << 0,
        FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // Every insertion or re-ordering of a child takes this value as the child's
    // order of arrival and increments it.
    static int s_globalOrderOfArrival;

    // Every node lives in the large-page pool (HugePagePool): a frame of a large scene touches a
    // few lines of each of thousands of nodes, which on small pages cost an address translation
    // apiece. Built with the address sanitizer, nodes come from the system allocator, which checks them.
    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, std::align_val_t alignment);
    static void* operator new(size_t bytes, const std::nothrow_t& tag) noexcept;
    static void* operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t& tag) noexcept;
    static void operator delete(void* node, size_t bytes) noexcept;
    static void operator delete(void* node, size_t bytes, std::align_val_t alignment) noexcept;

    static Node* create();

    virtual std::string getDescription() const;

    // Z-orders
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value only: no re-ordering, no dispatcher notice.
    virtual void _setLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // Scale
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    // The x scale.
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    // Position
    virtual void setPosition(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return {_position.x, _position.y, _positionZ}; }
    // Also makes the global z-order the same value.
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    // Skew, degrees
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    // Anchor point, normalised across the content
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Rotation, degrees clockwise
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return {_rotationX, _rotationY, _rotationZ_X}; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Children. A null child, or one that already has a parent, is refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    // Sets the child's tag; its name is kept.
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Sets the child's name; its tag is kept.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template<typename T>
    T getChildByName(const std::string& name) const
    {
        return static_cast<T>(getChildByName(name));
    }
    // Calls the callback for every node the pattern finds, until it returns true.
    // "//name" searches the whole scene, "/name" the scene's children, "a/b" one level
    // per part; each part is a regular expression matched against whole names, and a
    // trailing "/.." searches one more level of letter-and-digit names first.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }
    // Not retained. Marks the transform dirty. Refused, with a log line, for this node, a node
    // below it, and a parent that would put the node's subtree deeper than kMaxDepth.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // The child moves behind its siblings of the same z-order.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts only after a change; visit calls it.
    virtual void sortAllChildren();

    // Identity and user data
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual std::string getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    // Not owned.
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    // Retained.
    virtual void setUserObject(Ref* userObject);

    // Life cycle
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and timers of this node and of its whole subtree.
    virtual void cleanup();

    // Drawing. The base draws nothing; drawable subclasses queue render commands.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Draws the children of negative z-order, then this node, then the other children.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The scene at the root of this node's tree, or null.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space, as an axis-aligned box.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // Services. Changing one first withdraws this node from the old one.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    // The per-frame call-back that scheduleUpdate registers.
    virtual void update(float delta);
    // Batch-drawn subclasses refresh their quads here; the base forwards to the children.
    virtual void updateTransform();

    // Transforms
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // Components
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual void removeAllComponents();

    // Opacity
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);

    // Colour
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);

    virtual void setOpacityModifyRGB(bool /*value*/) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

    // Cascading: recompute from the parent's displayed values, or stop passing them on.
    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Pushes the displayed colour and opacity into the vertices; nothing in the base.
    virtual void updateColor() {}

    // --- Non-virtual operations ---

    int getOrderOfArrival() const { return _orderOfArrival; }
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }

    // The program state the node draws with, retained; null until one is set.
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);
    // Takes the state shared by every user of the program, unless the current state
    // already uses it.
    void setGLProgram(GLProgram* glProgram);
    // The current state's program, or null.
    GLProgram* getGLProgram() const;

    // Extra matrix multiplied in last; the affine form converts it.
    void setAdditionalTransform(const AffineTransform& additionalTransform);
    // Null switches the additional transform off.
    void setAdditionalTransform(const Mat4* additionalTransform);

    // The model-view matrix of the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Coordinate conversion between world space and this node's space.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // Actions, through the node's action manager. Actions of a node that is not
    // running start paused and resume when it enters the stage.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;

    // Scheduling, through the node's scheduler; paused while the node is not running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // A script function called from update(); replaces any earlier one.
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay);
    void unschedule(ScheduleSelector selector);
    // Every timer and the per-frame update of this node.
    void unscheduleAllSelectors();
    int getUpdateScriptHandler() const { return _updateScriptHandler; }

    // Resume or pause this node's timers, update, actions and listeners; not the children's.
    void resume();
    void pause();

    Component* getComponent(const std::string& name);
    // Null until the first component is added.
    const ComponentContainer* getComponentContainer() const { return _componentContainer; }

    // Call-backs run first by the life-cycle operations of the same name.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    const std::function<void()>& getOnEnterCallback() const { return _onEnterCallback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    const std::function<void()>& getOnExitCallback() const { return _onExitCallback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    const std::function<void()>& getonEnterTransitionDidFinishCallback() const
    {
        return _onEnterTransitionDidFinishCallback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }
    const std::function<void()>& getonExitTransitionDidStartCallback() const
    {
        return _onExitTransitionDidStartCallback;
    }

    ScriptType getScriptType() const { return _scriptType; }

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

protected:
    // Warms the cache for the child a few places after index.
    void prefetchChild(size_t index) const;

    Node();
    ~Node() override;

    // False, with a log line, for null, for a child that has a parent, for this node or one of
    // its ancestors, and for a child whose subtree would reach deeper than kMaxDepth.
    bool canAddChild(const Node* child) const;
    // The common step of every addChild.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void childrenAlloc();

    // Steps shared by every child list of a node: its own children and a subclass's others.
    // Parent, arrival order, the enter call-backs while running and the cascaded colour.
    void adoptChild(Node* child);
    // The exit call-backs while running, and the cleanup when asked.
    void leaveChild(Node* child, bool cleanup);
    // Whether this node's cascade gives the child its displayed colour and opacity and does
    // nothing else for it, so a new child can take them alone. A kind whose update passes
    // other values to some of its parts says false for those parts.
    virtual bool cascadesPlainlyInto(Node* /*child*/) const { return true; }
    // Marks the list unsorted and gives the child its new z-order and a new arrival order.
    static void reorderWithin(bool& listDirty, Node* child, int localZOrder);
    // Sorts the list by z-order, then arrival, when it is marked unsorted.
    static void sortChildList(Vector<Node*>& children, bool& listDirty);

    // Sets the transform-dirty, inverse-dirty and transform-updated flags.
    void markTransformDirty();
    // After a change of parent: the transform flags, and a normalized position to take again.
    void markParentChanged();
    // The flags this node hands its children, recomputing its model-view matrix when dirty.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // For a node whose node-to-parent matrix is Node's own, out of date, and would only scale and
    // translate: the model-view from the inputs, leaving that matrix to be built when it is asked
    // for, so that a moved sprite writes one matrix rather than two. False, with nothing written,
    // for any other node.
    bool placeModelViewFromInputs(const Mat4& parentTransform);
    // True when no rotation, skew or additional transform turns the node and its scale is finite:
    // its matrix is then a diagonal and a translation (isScaleTranslation), without testing it.
    bool onlyScalesAndTranslates() const;
    // The node-to-parent matrix of a node that only scales and translates: the general product's
    // values without the terms that are zero for it.
    void computeScaleTranslation() const;
    // For a node whose own matrix (Node's, not an override's) only scales and translates: its
    // diagonal's x and y and its translation's x and y, read from the matrix once built and from
    // the inputs without building it otherwise; false for any other matrix. For a caller that
    // places a few points with them rather than build and copy the whole matrix.
    bool getScaleTranslation(Vec2* scale, Vec2* translation) const;
    // The node-to-parent matrix of any node.
    void computeGeneralTransform() const;
    Mat4 transform(const Mat4& parentTransform);

    void sendScriptNodeEvent(ScriptNodeAction action);

    // The fields a frame touches come first, on three lines, so that a node touches few cache lines
    // and prefetchChild can warm them all. The first line, right after the base (whose virtual table
    // pointer every visit reads anyway), holds what a position setter writes and everything a visit
    // of a still node tests, also a batch's walk of a still sprite (its own flags below and whether
    // it has children): such a visit reads no other line of the node.
    Vec2 _position;
    bool _visible = true;
    bool _transformUpdated = true;
    // Starts set, so the first visit applies a normalized position.
    bool _contentSizeDirty = true;
    // A new normalized position is applied at the next visit even when no size changed.
    bool _normalizedPositionDirty = false;
    // The caches are rebuilt lazily by the const getters.
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _usingNormalizedPosition = false;
    // A Sprite's: its quad and its sprite children's wait to be written into their batch. Here, with
    // the position, so that a setter of a sprite that needs no marking reads no other cache line.
    bool _recursiveDirty = false;
    // A Sprite's: its quad waits to be written into its batch's atlas. Here, so that a batch's walk
    // finds a sprite with nothing to do on this line.
    bool _quadDirty = false;
    // True whenever _children holds a node (set by every arrival, cleared only by a step that
    // empties the list; a subclass's own list may leave it set too): the visit and a batch's walk
    // test it here rather than reach the list on a later line.
    bool _hasChildren = false;
    // Whether _transform only scales and translates, known from how it was made: computed from the
    // inputs, or tested once when set directly. A subclass that writes _transform itself sets it.
    mutable bool _localScalesAndTranslates = false;
    bool _useAdditionalTransform = false;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    // Set where the object's node-to-parent matrix is known to be Node's own, computed from the
    // inputs (a plain node from create, a sprite, whose override is final and Node's): only then
    // may the visit skip building it (placeModelViewFromInputs).
    bool _localMatrixIsNodes = false;

    // The second line: what a drawn node hands its command, then the inputs a moved node's matrix
    // is built from when it only moves, scales and turns in the plane.
    GLProgramState* _glProgramState = nullptr;
    Node* _parent = nullptr;
    float _globalZOrder = 0.0f;
    float _positionZ = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;

    // The third line: the child list, which only a node with children reads, and what a moved
    // node's matrix and visibility test read besides.
    Vector<Node*> _children;
    float _scaleZ = 1.0f;
    int _localZOrder = 0;
    Vec2 _anchorPoint;
    Size _contentSize;
    Vec2 _normalizedPosition;
    int _orderOfArrival = 0;
    int _tag = INVALID_TAG;

    // Each matrix below has a line of its own where the node starts on one.
    mutable Mat4 _transform;
    Mat4 _modelViewTransform;

    mutable Mat4 _inverse;
    Mat4 _additionalTransform;

    std::string _name;
    size_t _hashOfName = 0;

    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _isTransitionFinished = false;

    int _updateScriptHandler = 0;
    ScriptType _scriptType = ScriptType::None;

    ComponentContainer* _componentContainer = nullptr;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    // How many levels of nodes lie below this one at most: kept on every adoption, never lowered
    // when a child leaves, so that a tree is bounded without walking it. It fills the gap before
    // the call-backs, so no subclass's fields move.
    uint32_t _levelsBelow = 0;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

public:
    // The deepest a tree of nodes may nest: every walk of the tree (visit, enter and exit, cleanup,
    // destruction, the cascades) recurses once per level, and no picture needs more.
    static constexpr uint32_t kMaxDepth = 512;

private:
    // The levels above this node, counted up to kMaxDepth; a parent chain reaching target (this
    // node's own, when asked) counts as kMaxDepth.
    uint32_t levelsAbove(const Node* target) const;
    // Whether a subtree levelsBelow deep fits under this node, and whether target lies above it;
    // false with a log line naming the caller.
    bool canHoldBelow(const Node* target, uint32_t levelsBelow, const char* caller) const;
    // Raises the levels below this node and its ancestors for a child of levelsBelow levels.
    void noteLevelsBelow(uint32_t childLevelsBelow);
    // Passes the cascaded colour and opacity into a new child.
    void cascadeInto(Node* child);
};

} // namespace tesmo
