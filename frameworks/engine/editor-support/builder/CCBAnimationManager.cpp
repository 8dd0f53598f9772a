/*
 * Plays an editor document's timeline sequences on its nodes. Each node has a record of base
 * values, base objects and properties per sequence; starting a sequence stops the actions under
 * way, brings every recorded node to its starting state and runs the key frames as actions. The
 * root node also carries a completion timer and the callback and sound channels. When the timer
 * ends, a chained sequence is started and then the delegate is told. Nothing runs until a root
 * node is set. Records refer to their nodes weakly but own a reference to each base object, which
 * is retained and released by hand.
 */
#include "editor-support/builder/CCBAnimationManager.h"

#include "actions/CallFunc.h"
#include "actions/CallFuncN.h"
#include "actions/DelayTime.h"
#include "actions/EaseBackIn.h"
#include "actions/EaseBackInOut.h"
#include "actions/EaseBackOut.h"
#include "actions/EaseBounceIn.h"
#include "actions/EaseBounceInOut.h"
#include "actions/EaseBounceOut.h"
#include "actions/EaseElasticIn.h"
#include "actions/EaseElasticInOut.h"
#include "actions/EaseElasticOut.h"
#include "actions/EaseIn.h"
#include "actions/EaseInOut.h"
#include "actions/EaseOut.h"
#include "actions/FadeTo.h"
#include "actions/Hide.h"
#include "actions/MoveTo.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/StrongHolds.h"
#include "actions/Show.h"
#include "actions/SkewTo.h"
#include "actions/TintTo.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Node.h"
#include "editor-support/builder/CCBEaseInstant.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBRelativePositioning.h"
#include "editor-support/builder/CCBRotateTo.h"
#include "editor-support/builder/CCBRotateXTo.h"
#include "editor-support/builder/CCBRotateYTo.h"
#include "editor-support/builder/CCBSelectorResolver.h"
#include "editor-support/builder/CCBSetSpriteFrame.h"
#include "editor-support/builder/CCBSoundEffect.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <memory>
#include <set>
#include <vector>

using tesmo::Value;

namespace builder
{

namespace
{

// Registered below as a holder kind: it lists the base objects when the holder is an animation
// manager and leaves the list alone for other holders.
void appendHeldByManager(const tesmo::Ref* holder, std::vector<const tesmo::Ref*>& held)
{
    if (const auto* manager = dynamic_cast<const CCBAnimationManager*>(holder))
        manager->appendBaseObjects(held);
}

// Wanted for its initialiser, which registers the function during static initialisation; the
// constant itself is not read.
[[maybe_unused]] const bool kBaseObjectsNamed = tesmo::StrongHolds::addHolderKind(&appendHeldByManager);

// Booleans and strings do not count, even a string of digits, so readers turn them away before
// converting.
bool isNumber(const Value& value)
{
    switch (value.getType())
    {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        return true;
    default:
        return false;
    }
}

// [x, y, ...] of numbers.
bool readPair(const Value& value, float& x, float& y)
{
    if (value.getType() != Value::Type::VECTOR)
        return false;
    const tesmo::ValueVector& items = value.asValueVector();
    // Further elements are ignored, so a base value [x, y, type] reads as a pair too. On failure x
    // and y keep what they held.
    if (items.size() < 2 || !isNumber(items[0]) || !isNumber(items[1]))
        return false;
    x = items[0].asFloat();
    y = items[1].asFloat();
    return true;
}

// The third element of a base value [x, y, type]; 0 when there is none.
int typeOfBase(const Value* base)
{
    if (base == nullptr || base->getType() != Value::Type::VECTOR)
        return 0;
    const tesmo::ValueVector& items = base->asValueVector();
    return items.size() > 2 && isNumber(items[2]) ? items[2].asInt() : 0;
}

// Needs a map with numeric r, g and b; if one is missing or of another type, the color stays
// unchanged.
bool readColor(const Value& value, tesmo::Color3B& color)
{
    if (value.getType() != Value::Type::MAP)
        return false;
    const tesmo::ValueMap& map = value.asValueMap();
    const auto r = map.find("r");
    const auto g = map.find("g");
    const auto b = map.find("b");
    if (r == map.end() || g == map.end() || b == map.end() || !isNumber(r->second) || !isNumber(g->second) ||
        !isNumber(b->second))
        return false;
    color = tesmo::Color3B(r->second.asByte(), g->second.asByte(), b->second.asByte());
    return true;
}

// A sprite frame on a sprite, else null with a log line.
tesmo::SpriteFrame* frameForSprite(tesmo::Node* node, tesmo::Ref* object)
{
    auto* frame = dynamic_cast<tesmo::SpriteFrame*>(object);
    if (frame != nullptr && dynamic_cast<tesmo::Sprite*>(node) != nullptr)
        return frame;
    // A missing object is passed over quietly; the log line is for an object that is no sprite
    // frame or a node that is no sprite.
    if (object != nullptr)
        tesmo::log("CCBReader: displayFrame needs a sprite frame on a sprite; nothing is set");
    return nullptr;
}

// A channel's key frames as one sequence: before each frame a delay for the time since the one
// before, then the action actionFor makes of the frame's value (frames it makes none of add only the
// delay). Null when nothing came of it.
template <typename ActionFor>
tesmo::Sequence* sequenceOfKeyframes(CCBSequenceProperty* channel, ActionFor&& actionFor)
{
    if (channel == nullptr)
        return nullptr;
    tesmo::Vector<tesmo::FiniteTimeAction*> actions;
    float lastTime = 0.0f;
    for (CCBKeyframe* keyframe : channel->getKeyframes())
    {
        // Key frame times count from the start of the channel, delays from the previous frame:
        // frames at 0.5 and 1.25 give delays of 0.5 and 0.75. Frames sharing a time follow each
        // other without a delay.
        const float delay = keyframe->getTime() - lastTime;
        lastTime = keyframe->getTime();
        if (delay > 0.0f)
            actions.pushBack(tesmo::DelayTime::create(delay));
        if (tesmo::FiniteTimeAction* action = actionFor(keyframe->getValue()))
            actions.pushBack(action);
    }
    return actions.empty() ? nullptr : tesmo::Sequence::create(actions);
}

} // namespace

CCBAnimationManager::CCBAnimationManager()
{
    // It may hold base objects, nodes among them, for as long as it lives.
    tesmo::StrongHolds::noteHeldOutsideChildren(nullptr, this);
    init();
}

CCBAnimationManager::~CCBAnimationManager()
{
    tesmo::StrongHolds::noteHeldOutsideChildren(this, nullptr);
    // The completion timer and the callback and sound actions run on the root, so they have to end
    // with the manager.
    if (tesmo::Node* root = _rootNode.get())
        root->stopAllActions();
    _rootNode.reset();
    setDelegate(nullptr);
    // The map stores bare pointers, so destroying it would not give back the references taken in
    // setObject.
    for (auto& entry : _nodes)
        releaseObjects(entry.second);
    setRunningSequence(nullptr);
}

// The delegate is retained only if it is also a Ref; one of another kind must outlive the manager
// or be unset before it dies. Retaining the new one before releasing the old keeps a delegate that
// is set twice from being destroyed in between.
void CCBAnimationManager::setDelegate(CCBAnimationManagerDelegate* delegate)
{
    if (auto* ref = dynamic_cast<tesmo::Ref*>(delegate))
        ref->retain();
    if (auto* old = dynamic_cast<tesmo::Ref*>(_delegate))
        old->release();
    _delegate = delegate;
}

void CCBAnimationManager::addDocumentOutletNode(tesmo::Node* node)
{
    if (node != nullptr)
        _documentOutletNodes.emplace_back(node);
}

void CCBAnimationManager::addDocumentCallbackNode(tesmo::Node* node)
{
    if (node != nullptr)
        _documentCallbackNodes.emplace_back(node);
}

void CCBAnimationManager::addDocumentCallbackControlEvents(tesmo::extension::ControlEventType events)
{
    _documentCallbackControlEvents.push_back(Value(static_cast<int>(events)));
}

// Builds a new list of the nodes still alive, in their stored order. Dead ones are left out, so an
// index here need not match the index in the weak list.
tesmo::Vector<tesmo::Node*>
CCBAnimationManager::liveNodes(const std::vector<tesmo::WeakRef<tesmo::Node>>& nodes)
{
    tesmo::Vector<tesmo::Node*> live(nodes.size());
    for (const tesmo::WeakRef<tesmo::Node>& node : nodes)
    {
        if (tesmo::Node* alive = node.get())
            live.pushBack(alive);
    }
    return live;
}

// Null while no sequence is running, so test the result before using it as a string.
const char* CCBAnimationManager::getRunningSequenceName() const
{
    return _runningSequence != nullptr ? _runningSequence->getName() : nullptr;
}

// absolutePosition passes a node's parent, which is null for a node without one; such a node is
// measured against the root container.
tesmo::Size CCBAnimationManager::getContainerSize(tesmo::Node* node) const
{
    return node != nullptr ? node->getContentSize() : _rootContainerSize;
}

// Looks a node up by address and confirms the match through the weak reference. It can erase an
// entry, so it must not be called while iterating over _nodes.
CCBAnimationManager::NodeRecord* CCBAnimationManager::recordOf(tesmo::Node* node)
{
    if (node == nullptr)
        return nullptr;
    auto found = _nodes.find(node);
    if (found == _nodes.end())
        return nullptr;
    if (found->second.node.get() == nullptr)
    {
        // The node died; a new node may have its address.
        releaseObjects(found->second);
        _nodes.erase(found);
        return nullptr;
    }
    return &found->second;
}

// Going through recordOf first clears what a dead node left at this address, so a new record
// starts empty.
CCBAnimationManager::NodeRecord& CCBAnimationManager::ensureRecord(tesmo::Node* node)
{
    if (NodeRecord* record = recordOf(node))
        return *record;
    NodeRecord& record = _nodes[node];
    record.node = node;
    return record;
}

// Reports what the manager holds strongly, for the search that setObject makes through
// StrongHolds. The pointers are borrowed; no reference is added.
void CCBAnimationManager::appendBaseObjects(std::vector<const tesmo::Ref*>& held) const
{
    for (const auto& entry : _nodes)
    {
        for (const auto& object : entry.second.baseObjects)
            held.push_back(object.second);
    }
}

// Gives back the one reference each slot owns. Clearing the map afterwards keeps a second call
// from releasing the same objects again.
void CCBAnimationManager::releaseObjects(NodeRecord& record)
{
    for (auto& entry : record.baseObjects)
        entry.second->release();
    record.baseObjects.clear();
}

// recordOf removes a dead entry only when its address is asked for; this sweep finds the remaining
// ones, so a run visits live nodes alone.
void CCBAnimationManager::dropDeadRecords()
{
    for (auto it = _nodes.begin(); it != _nodes.end();)
    {
        if (it->second.node.get() == nullptr)
        {
            releaseObjects(it->second);
            it = _nodes.erase(it);
        }
        else
            ++it;
    }
}

// Replaces the node's whole sequence table but keeps its base values and objects. The flag is set
// for an empty table too, which lets moveAnimationsFromNode tell an empty table from one that was
// never given.
void CCBAnimationManager::addNode(tesmo::Node* node, const SequenceTable& sequences)
{
    if (node == nullptr)
        return;
    NodeRecord& record = ensureRecord(node);
    record.sequences = sequences;
    record.hasSequences = true;
}

// A later value for the same property replaces the earlier one. For position and scale, the third
// element also decides how key frame values of that property are read, so it matters even when a
// sequence animates the property.
void CCBAnimationManager::setBaseValue(const Value& value, tesmo::Node* node, const std::string& propertyName)
{
    if (node != nullptr)
        ensureRecord(node).baseValues[propertyName] = value;
}

void CCBAnimationManager::setObject(tesmo::Ref* object, tesmo::Node* node, const std::string& propertyName)
{
    if (object == nullptr || node == nullptr)
        return;
    // Held here, the manager itself (or a node holding it, as its user object or further down)
    // would keep the manager alive for ever.
    if (tesmo::StrongHolds::holds(object, this))
    {
        tesmo::log("CCBAnimationManager: a base object that is or holds the animation manager is refused");
        return;
    }
    NodeRecord& record = ensureRecord(node);
    // A property seen for the first time gets a null slot, hence the null test before the release
    // below.
    tesmo::Ref*& slot = record.baseObjects[propertyName];
    if (slot == object)
        return;
    // Retained before the old object is released, because the old one may own the last other
    // reference to the new one.
    object->retain();
    object->markLinked();
    if (slot != nullptr)
        slot->release();
    slot = object;
}

// The returned pointer is borrowed and stays owned by the record; a caller that keeps it longer
// must retain it.
tesmo::Ref* CCBAnimationManager::getObject(tesmo::Node* node, const std::string& propertyName)
{
    NodeRecord* record = recordOf(node);
    if (record == nullptr)
        return nullptr;
    auto found = record->baseObjects.find(propertyName);
    return found != record->baseObjects.end() ? found->second : nullptr;
}

// callbackActionFor looks these up by target type, a colon and the callback name, such as
// "1:onHit"; an entry under a key of another form is not found there.
void CCBAnimationManager::setCallFunc(tesmo::CallFunc* callFunc, const std::string& callbackNamed)
{
    if (callFunc != nullptr)
        _keyframeCallFuncs.insert(callbackNamed, callFunc);
}

// Each of the three tables replaces the target's only if the source has something to give, so the
// target otherwise keeps its own.
void CCBAnimationManager::moveAnimationsFromNode(tesmo::Node* fromNode, tesmo::Node* toNode)
{
    NodeRecord* from = recordOf(fromNode);
    if (from == nullptr || toNode == nullptr || fromNode == toNode)
        return;
    // Taken out of the map before the target is looked up; after the erase the pointer to the
    // source record is no longer valid.
    NodeRecord moved = std::move(*from);
    _nodes.erase(fromNode);
    NodeRecord& to = ensureRecord(toNode);
    if (!moved.baseValues.empty())
        to.baseValues = std::move(moved.baseValues);
    if (!moved.baseObjects.empty())
    {
        // The target's own objects are released before their map is overwritten. The moved objects
        // bring their references along, so they are not retained again.
        releaseObjects(to);
        to.baseObjects = std::move(moved.baseObjects);
    }
    if (moved.hasSequences)
    {
        to.sequences = std::move(moved.sequences);
        to.hasSequences = true;
    }
}

// Gives -1 for a name that is not found, with null taken as the empty name. Where names repeat,
// the first sequence wins.
int CCBAnimationManager::getSequenceId(const char* sequenceName) const
{
    const std::string name = sequenceName != nullptr ? sequenceName : "";
    for (CCBSequence* sequence : _sequences)
    {
        if (name == sequence->getName())
            return sequence->getSequenceId();
    }
    return -1;
}

CCBSequence* CCBAnimationManager::getSequence(int sequenceId) const
{
    for (CCBSequence* sequence : _sequences)
    {
        if (sequence->getSequenceId() == sequenceId)
            return sequence;
    }
    return nullptr;
}

float CCBAnimationManager::getSequenceDuration(const char* sequenceName) const
{
    CCBSequence* sequence = getSequence(getSequenceId(sequenceName));
    return sequence != nullptr ? sequence->getDuration() : 0.0f;
}

// With no tween time, properties jump to their starting values instead of moving there.
void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name)
{
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), 0.0f);
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration)
{
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

// An unknown id or a missing root returns before anything is stopped, so a sequence under way
// carries on.
void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration)
{
    CCBSequence* sequence = getSequence(sequenceId);
    tesmo::Node* root = _rootNode.get();
    if (sequence == nullptr || root == nullptr)
        return;
    // A chained sequence is started from inside the completion action that stopAllActions removes,
    // so the manager, the sequence and the root are held until this method returns.
    tesmo::KeepAlive keepSelf(this);
    tesmo::KeepAlive keepSequence(sequence);
    tesmo::KeepAlive keepRoot(root);
    // Removes the previous run's timer, so its completion cannot arrive in the middle of the new
    // sequence.
    root->stopAllActions();

    dropDeadRecords();
    // The nodes are collected first and looked up again one at a time, because running one may
    // change _nodes and would upset a loop over the map itself.
    tesmo::Vector<tesmo::Node*> animated(_nodes.size());
    for (auto& entry : _nodes)
        animated.pushBack(entry.first);
    for (tesmo::Node* node : animated)
    {
        if (NodeRecord* record = recordOf(node))
            runNode(*record, sequenceId, tweenDuration);
    }

    // Captured weakly, so the action waiting on the root does not keep the manager alive; if the
    // manager is gone by then, the timer ends without effect.
    tesmo::WeakRef<CCBAnimationManager> self(this);
    auto* completion = tesmo::CallFunc::create(
        [self]
        {
            if (CCBAnimationManager* manager = self.get())
                manager->sequenceCompleted();
        });
    // Started only after the nodes were run: runNode stops all actions of its node, and the root
    // may be one of those nodes. A duration of 2 with a tween of 0.25 completes after 2.25
    // seconds.
    root->runAction(tesmo::Sequence::createWithTwoActions(
        tesmo::DelayTime::create(sequence->getDuration() + tweenDuration), completion));
    if (CCBSequenceProperty* channel = sequence->getCallbackChannel())
    {
        if (tesmo::Sequence* action = actionForCallbackChannel(channel))
            root->runAction(action);
    }
    if (CCBSequenceProperty* channel = sequence->getSoundChannel())
    {
        if (tesmo::Sequence* action = actionForSoundChannel(channel))
            root->runAction(action);
    }
    setRunningSequence(sequence);
}

// Stops every action on the node, then works in three passes: the properties of the sequence, the
// base values, and the base objects. The last two skip names the sequence animates, so a sequence
// that moves only the position still puts scale and opacity back to their base.
void CCBAnimationManager::runNode(NodeRecord& record, int sequenceId, float tween)
{
    tesmo::Node* node = record.node.get();
    tesmo::KeepAlive keepNode(node);
    node->stopAllActions();
    std::set<std::string> animatedNames;
    // Copies: setting properties must not see the tables change underneath.
    PropertyMap properties;
    if (auto found = record.sequences.find(sequenceId); found != record.sequences.end())
        properties = found->second;
    const auto baseValues = record.baseValues;
    std::map<std::string, tesmo::Ref*> baseObjects = record.baseObjects;
    // The copied map holds bare pointers; this list keeps the objects alive should the record
    // release them meanwhile.
    tesmo::Vector<tesmo::Ref*> heldObjects;
    for (auto& entry : baseObjects)
        heldObjects.pushBack(entry.second);

    for (auto& entry : properties)
    {
        animatedNames.insert(entry.first);
        // Must come before runAction, which only makes actions towards the second and later frames
        // and relies on the node being brought to the first one here.
        setFirstFrame(node, entry.second, tween);
        runAction(node, entry.second, tween);
    }
    for (const auto& entry : baseValues)
    {
        if (animatedNames.count(entry.first) == 0)
            setAnimatedProperty(entry.first, node, entry.second, nullptr, tween);
    }
    for (const auto& entry : baseObjects)
    {
        if (animatedNames.count(entry.first) == 0)
            setAnimatedProperty(entry.first, node, Value(), entry.second, tween);
    }
}

// Points into the record, so the result lasts only as long as that entry; setFirstFrame copies the
// value before it sets anything.
const Value* CCBAnimationManager::baseValue(NodeRecord& record, const std::string& name) const
{
    auto found = record.baseValues.find(name);
    return found != record.baseValues.end() ? &found->second : nullptr;
}

void CCBAnimationManager::setFirstFrame(tesmo::Node* node, CCBSequenceProperty* property, float tween)
{
    tesmo::Vector<CCBKeyframe*>& keyframes = property->getKeyframes();
    const std::string name = property->getName();
    // A property listed without key frames is given the node's base value and base object instead.
    if (keyframes.empty())
    {
        NodeRecord* record = recordOf(node);
        if (record == nullptr)
            return;
        const Value* base = baseValue(*record, name);
        const Value value = base != nullptr ? *base : Value();
        setAnimatedProperty(name, node, value, getObject(node, name), tween);
        return;
    }
    CCBKeyframe* first = keyframes.at(0);
    setAnimatedProperty(name, node, first->getValue(), first->getObject(), tween);
}

void CCBAnimationManager::runAction(tesmo::Node* node, CCBSequenceProperty* property, float tween)
{
    tesmo::Vector<CCBKeyframe*>& keyframes = property->getKeyframes();
    // A single key frame needs no action, as setFirstFrame has already applied it.
    if (keyframes.size() < 2)
        return;
    const std::string name = property->getName();
    tesmo::Vector<tesmo::FiniteTimeAction*> actions;
    // Waits out the tween as well as the time before the first frame: a first frame at 0.5 with a
    // tween of 0.25 starts the motion after 0.75 seconds.
    const float delay = keyframes.at(0)->getTime() + tween;
    if (delay > 0.0f)
        actions.pushBack(tesmo::DelayTime::create(delay));
    for (size_t i = 0; i + 1 < keyframes.size(); ++i)
    {
        CCBKeyframe* from = keyframes.at(i);
        tesmo::ActionInterval* action = getAction(from, keyframes.at(i + 1), name, node);
        if (action == nullptr)
            continue;
        // The easing of an interval is that of the frame it starts from, so the last frame's
        // easing has no effect.
        action = getEaseAction(action, static_cast<int>(from->getEasingType()), from->getEasingOpt());
        if (action != nullptr)
            actions.pushBack(action);
    }
    if (!actions.empty())
        node->runAction(tesmo::Sequence::create(actions));
}

// The third element of the node's base position, or 0 without one, tells how the pair is meant; it
// is then resolved against the parent's size. On a value that is no pair, position is left alone.
bool CCBAnimationManager::absolutePosition(tesmo::Node* node, const Value& value, tesmo::Vec2& position)
{
    float x = 0.0f;
    float y = 0.0f;
    if (!readPair(value, x, y))
        return false;
    NodeRecord* record = recordOf(node);
    const int type = typeOfBase(record != nullptr ? baseValue(*record, "position") : nullptr);
    position = getAbsolutePosition(tesmo::Vec2(x, y), static_cast<CCBPositionType>(type),
                                   getContainerSize(node->getParent()), "position");
    return true;
}

// The base scale's type decides whether the resolution scale applies: with MULTIPLY_RESOLUTION and
// a resolution scale of 2, [1, 1.5] becomes 2 and 3.
bool CCBAnimationManager::scaledPair(tesmo::Node* node, const Value& value, float& x, float& y)
{
    if (!readPair(value, x, y))
        return false;
    NodeRecord* record = recordOf(node);
    if (typeOfBase(record != nullptr ? baseValue(*record, "scale") : nullptr) ==
        static_cast<int>(CCBScaleType::MULTIPLY_RESOLUTION))
    {
        x *= ccbResolutionScale();
        y *= ccbResolutionScale();
    }
    return true;
}

// Makes the action that takes a property to the value of `keyframe`, lasting from the previous
// frame's time to this one's. A null previous frame counts as time 0, which is how
// setAnimatedProperty passes a tween length. An unknown property or a value of the wrong type
// gives null and a log line, so callers must test the result.
tesmo::ActionInterval* CCBAnimationManager::getAction(CCBKeyframe* previous, CCBKeyframe* keyframe,
                                                      const std::string& name, tesmo::Node* node)
{
    const float duration = keyframe->getTime() - (previous != nullptr ? previous->getTime() : 0.0f);
    const Value& value = keyframe->getValue();
    float x = 0.0f;
    float y = 0.0f;
    tesmo::Color3B color;
    tesmo::Vec2 position;
    if (name == "rotationX" && isNumber(value))
        return CCBRotateXTo::create(duration, value.asFloat());
    if (name == "rotationY" && isNumber(value))
        return CCBRotateYTo::create(duration, value.asFloat());
    if (name == "rotation" && isNumber(value))
        return CCBRotateTo::create(duration, value.asFloat());
    if (name == "opacity" && isNumber(value))
        return tesmo::FadeTo::create(duration, value.asByte());
    if (name == "color" && readColor(value, color))
        return tesmo::TintTo::create(duration, color.r, color.g, color.b);
    if (name == "visible" && value.getType() == Value::Type::BOOLEAN)
    {
        tesmo::FiniteTimeAction* change = value.asBool()
                                              ? static_cast<tesmo::FiniteTimeAction*>(tesmo::Show::create())
                                              : tesmo::Hide::create();
        // Visibility has no in-between values, so the old state is kept for the whole interval and
        // switches at its end. The display frame below works the same way.
        return tesmo::Sequence::createWithTwoActions(tesmo::DelayTime::create(duration), change);
    }
    if (name == "displayFrame")
    {
        tesmo::SpriteFrame* frame = frameForSprite(node, keyframe->getObject());
        if (frame != nullptr)
            return tesmo::Sequence::createWithTwoActions(tesmo::DelayTime::create(duration),
                                                         CCBSetSpriteFrame::create(frame));
    }
    else if (name == "position" && absolutePosition(node, value, position))
        return tesmo::MoveTo::create(duration, position);
    else if (name == "scale" && scaledPair(node, value, x, y))
        return tesmo::ScaleTo::create(duration, x, y);
    else if (name == "skew" && readPair(value, x, y))
        return tesmo::SkewTo::create(duration, x, y);
    tesmo::log("CCBReader: Failed to create animation for property: %s", name.c_str());
    return nullptr;
}

tesmo::ActionInterval* CCBAnimationManager::getEaseAction(tesmo::ActionInterval* action, int easingType,
                                                          float easingOption)
{
    // The switching actions for visibility and display frames arrive as a Sequence; easing one
    // would distort its delay and move the moment of the switch.
    if (dynamic_cast<tesmo::Sequence*>(action) != nullptr)
        return action;
    using Easing = CCBKeyframe::EasingType;
    switch (static_cast<Easing>(easingType))
    {
    case Easing::INSTANT:
        return CCBEaseInstant::create(action);
    case Easing::LINEAR:
        return action;
    case Easing::CUBIC_IN:
        return tesmo::EaseIn::create(action, easingOption);
    case Easing::CUBIC_OUT:
        return tesmo::EaseOut::create(action, easingOption);
    case Easing::CUBIC_INOUT:
        return tesmo::EaseInOut::create(action, easingOption);
    case Easing::ELASTIC_IN:
        return tesmo::EaseElasticIn::create(action, easingOption);
    case Easing::ELASTIC_OUT:
        return tesmo::EaseElasticOut::create(action, easingOption);
    case Easing::ELASTIC_INOUT:
        return tesmo::EaseElasticInOut::create(action, easingOption);
    case Easing::BOUNCE_IN:
        return tesmo::EaseBounceIn::create(action);
    case Easing::BOUNCE_OUT:
        return tesmo::EaseBounceOut::create(action);
    case Easing::BOUNCE_INOUT:
        return tesmo::EaseBounceInOut::create(action);
    case Easing::BACK_IN:
        return tesmo::EaseBackIn::create(action);
    case Easing::BACK_OUT:
        return tesmo::EaseBackOut::create(action);
    case Easing::BACK_INOUT:
        return tesmo::EaseBackInOut::create(action);
    }
    // A number outside the enumeration leaves the action uneased, that is, linear.
    tesmo::log("CCBReader: Unkown easing type %d", easingType);
    return action;
}

// Brings one property to a value. With a tween it runs an action of that length, otherwise it
// calls the node's setter directly; both ways accept the same property names and value types.
void CCBAnimationManager::setAnimatedProperty(const std::string& name, tesmo::Node* node, const Value& value,
                                              tesmo::Ref* object, float tween)
{
    if (tween > 0.0f)
    {
        // A temporary key frame that lets getAction serve the tween too; its time becomes the
        // duration, and autorelease gives back the reference made by new.
        auto* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setObject(object);
        keyframe->setValue(value);
        keyframe->setTime(tween);
        keyframe->setEasingType(CCBKeyframe::EasingType::LINEAR);
        if (tesmo::ActionInterval* action = getAction(nullptr, keyframe, name, node))
            node->runAction(action);
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    tesmo::Color3B color;
    tesmo::Vec2 position;
    if (name == "position" && absolutePosition(node, value, position))
        node->setPosition(position);
    else if (name == "scale" && readPair(value, x, y))
    {
        // The pair goes on unscaled together with its type, unlike in getAction, where scaledPair
        // has already applied the resolution scale.
        NodeRecord* record = recordOf(node);
        const int type = typeOfBase(record != nullptr ? baseValue(*record, "scale") : nullptr);
        setRelativeScale(node, x, y, static_cast<CCBScaleType>(type), name);
    }
    else if (name == "skew" && readPair(value, x, y))
    {
        node->setSkewX(x);
        node->setSkewY(y);
    }
    else if (name == "rotation" && isNumber(value))
        node->setRotation(value.asFloat());
    else if (name == "rotationX" && isNumber(value))
        node->setRotationSkewX(value.asFloat());
    else if (name == "rotationY" && isNumber(value))
        node->setRotationSkewY(value.asFloat());
    else if (name == "opacity" && isNumber(value))
        node->setOpacity(value.asByte());
    else if (name == "displayFrame")
    {
        // A non-null frame also proves that the node is a Sprite, which the static cast relies on.
        if (tesmo::SpriteFrame* frame = frameForSprite(node, object))
            static_cast<tesmo::Sprite*>(node)->setSpriteFrame(frame);
    }
    else if (name == "color" && readColor(value, color))
        node->setColor(color);
    else if (name == "visible" && value.getType() == Value::Type::BOOLEAN)
        node->setVisible(value.asBool());
    else
        tesmo::log("unsupported property name is %s", name.c_str());
}

tesmo::Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel)
{
    return sequenceOfKeyframes(channel, [this](const Value& value) { return callbackActionFor(value); });
}

// Expects [callback name, target type]. Returning null for a value it cannot use leaves only that
// frame's delay in the channel, so later callbacks keep their time.
tesmo::FiniteTimeAction* CCBAnimationManager::callbackActionFor(const Value& value)
{
    if (value.getType() != Value::Type::VECTOR || value.asValueVector().size() < 2)
        return nullptr;
    const std::string callbackName = value.asValueVector()[0].asString();
    const int targetType = value.asValueVector()[1].asInt();
    if (_jsControlled)
    {
        const std::string key = std::to_string(targetType) + ":" + callbackName;
        tesmo::Action* callFunc = _keyframeCallFuncs.at(key);
        // A clone is handed out, so one registered call function can serve several key frames and
        // repeated runs.
        return callFunc != nullptr ? dynamic_cast<tesmo::FiniteTimeAction*>(callFunc->clone()) : nullptr;
    }
    tesmo::Ref* target = targetType == 1   ? static_cast<tesmo::Ref*>(_rootNode.get())
                         : targetType == 2 ? _owner.get()
                                           : nullptr;
    // Casting a null target gives null, so a target type other than 1 or 2, a missing target and
    // one that resolves no selectors all end at the same test.
    auto* resolver = dynamic_cast<CCBSelectorResolver*>(target);
    if (resolver == nullptr || callbackName.empty())
        return nullptr;
    SEL_CallFuncN selector = resolver->resolveCallFuncSelector(target, callbackName.c_str());
    if (selector == nullptr)
        return nullptr;
    // The shared pointer takes over this one reference: copies of the lambda share it, and the
    // target is released when the last copy is destroyed.
    target->retain();
    std::shared_ptr<tesmo::Ref> held(target, [](tesmo::Ref* object) { object->release(); });
    return tesmo::CallFuncN::create([held, selector](tesmo::Node* sender)
                                    { (held.get()->*selector)(sender); });
}

tesmo::Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel)
{
    // A sound frame's value: [file, pitch, pan, gain].
    const auto soundAction = [](const Value& value) -> tesmo::FiniteTimeAction*
    {
        if (value.getType() != Value::Type::VECTOR || value.asValueVector().size() < 4)
            return nullptr;
        const tesmo::ValueVector& items = value.asValueVector();
        return CCBSoundEffect::actionWithSoundFile(items[0].asString(), items[1].asFloat(), items[2].asFloat(),
                                                   items[3].asFloat());
    };
    return sequenceOfKeyframes(channel, soundAction);
}

// Retains before releasing, so passing the sequence already stored cannot destroy it.
void CCBAnimationManager::setRunningSequence(CCBSequence* sequence)
{
    if (sequence != nullptr)
        sequence->retain();
    if (_runningSequence != nullptr)
        _runningSequence->release();
    _runningSequence = sequence;
}

void CCBAnimationManager::sequenceCompleted()
{
    if (_runningSequence == nullptr)
        return;
    tesmo::KeepAlive keepSelf(this);
    // Name and chained id are read out first, because clearing the running sequence may release
    // its last reference.
    const std::string name = _runningSequence->getName();
    const int chainedId = _runningSequence->getChainedSequenceId();
    // Cleared before the chained sequence starts, since that start stores a new running sequence
    // which a later clearing would wipe out.
    setRunningSequence(nullptr);
    if (_lastCompletedSequenceName != name)
        _lastCompletedSequenceName = name;
    // Runs before the delegate is told, so a delegate that starts a sequence of its own replaces
    // the chained one.
    if (chainedId != -1)
        runAnimationsForSequenceIdTweenDuration(chainedId, 0.0f);
    if (_delegate != nullptr)
    {
        auto* delegateRef = dynamic_cast<tesmo::Ref*>(_delegate);
        // Held through the call, because the delegate may replace itself from inside the callback
        // and lose the manager's reference.
        if (delegateRef != nullptr)
            delegateRef->retain();
        _delegate->onSequenceCompleted(name.c_str());
        if (delegateRef != nullptr)
            delegateRef->release();
    }
}

} // namespace builder
