/*
 * The base of the touch controls: it keeps the enabled, selected and highlighted flags, listens
 * for touches and tells registered targets about control events. Events form a bit mask, and the
 * dispatch table keeps one list of invocations for each single-bit value. Registering, removing
 * and sending each split a mask into its bits and work on those lists. Sending calls the native
 * invocations of a bit first, then the script engine. The touch handlers here claim no touch and
 * do nothing.
 */
#include "extensions/Control.h"

#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Log.h"
#include "core/ReentryGuard.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEvent.h"
#include "core/Touch.h"

#include <vector>

namespace tesmo::extension
{

Control* Control::create()
{
    auto* control = new Control();
    if (control->init())
    {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

namespace
{

// StrongHolds passes in holders of any kind, so the cast picks out the controls and leaves the
// list as it is for the rest.
void appendHeldByControl(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* control = dynamic_cast<const Control*>(holder))
        control->appendHeldBesideChildren(held);
}

// Exists for its initialiser, which registers the function above during static initialisation; the
// value itself is not read.
[[maybe_unused]] const bool kControlPartsNamed = StrongHolds::addHolderKind(&appendHeldByControl);

} // namespace

Control::Control()
{
    // It may hold sprites and labels beside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

Control::~Control()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    // The table owns its lists through plain pointers, so each is deleted here.
    for (auto& entry : _dispatchTable)
        delete entry.second;
    _dispatchTable.clear();
}

// Returns true at the first part that already holds this control, since holding that part in turn
// would close a cycle of references. Null parts are skipped, and the refusal is logged once at
// most.
bool Control::refusesHolders(std::initializer_list<const Node*> parts, const char* refusal) const
{
    for (const Node* part : parts)
    {
        if (part != nullptr && StrongHolds::holds(part, this))
        {
            log("%s", refusal);
            return true;
        }
    }
    return false;
}

bool Control::init()
{
    // A second call fails before it reaches Layer::init, so the touch listener is registered once
    // only.
    if (_controlInitialised || !Layer::init())
        return false;
    _state = State::NORMAL;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Every phase keeps the control alive until it returns: a script handler may remove it.
    listener->onTouchBegan = [this](Touch* touch, Event* event)
    {
        KeepAlive keep(this);
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](Touch* touch, Event* event)
    {
        KeepAlive keep(this);
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](Touch* touch, Event* event)
    {
        KeepAlive keep(this);
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](Touch* touch, Event* event)
    {
        KeepAlive keep(this);
        onTouchCancelled(touch, event);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _controlInitialised = true;
    return true;
}

void Control::setOpacityModifyRGB(bool opacityModifyRGB)
{
    _isOpacityModifyRGB = opacityModifyRGB;
    // Reaches only the children present now; one added later does not get the flag from here.
    for (Node* child : _children)
        child->setOpacityModifyRGB(opacityModifyRGB);
}

bool Control::onTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    return false;
}

void Control::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}

void Control::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}

void Control::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

void Control::setEnabled(bool enabled)
{
    _enabled = enabled;
    // Overwrites whatever state was set before, while the selected and highlighted flags stay as
    // they are.
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

void Control::setSelected(bool selected)
{
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    needsLayout();
}

// Goes through the bits from the lowest up: a mask of 5 serves the lists for 1 and then 4.
void Control::sendActionsForControlEvents(EventType events)
{
    KeepAlive keep(this);
    // A handler setting its own control's value (a stepper's, a slider's) keeps the value it set,
    // but its events are not raised again inside it.
    ReentryGuard guard(this, "Control events", "Control::sendActionsForControlEvents");
    if (!guard.entered())
        return;
    int mask = static_cast<int>(events);
    for (int bit = 0; bit < kControlEventBitCount; ++bit)
    {
        if (!hasEventBit(events, bit))
            continue;
        // A copy retains each invocation, so one removed meanwhile is still safe to call.
        const Vector<Invocation*> snapshot = dispatchListforControlEvent(static_cast<EventType>(1 << bit));
        // An invocation added to this list by a handler waits for the next sending.
        for (Invocation* invocation : snapshot)
            invocation->invoke(this);
        // Runs even when the bit has no native invocation, and passes the whole mask: for 5 the
        // script is called twice, with 5 each time.
        sendScriptControlEvent(&mask);
    }
}

void Control::sendScriptControlEvent(int* mask)
{
    if (_scriptType != ScriptType::Lua)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return;
    // Both structures live on the stack, so they are valid only until sendEvent returns.
    ObjectEventData data{this, mask};
    ScriptEvent event{ScriptEventType::Control, &data};
    engine->sendEvent(&event);
}

// Creates the list on first use, so callers always get a usable reference. The key is the bit's
// value, not its index; a combined mask would get a list of its own that sending does not read.
Vector<Invocation*>& Control::dispatchListforControlEvent(EventType controlEvent)
{
    auto& list = _dispatchTable[static_cast<int>(controlEvent)];
    if (list == nullptr)
        list = new Vector<Invocation*>();
    return *list;
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events)
{
    for (int bit = 0; bit < kControlEventBitCount; ++bit)
        if (hasEventBit(events, bit))
            addTargetWithActionForControlEvent(target, action, static_cast<EventType>(1 << bit));
}

// Does not look for duplicates: a pair added twice is called twice.
void Control::addTargetWithActionForControlEvent(Ref* target, Handler action, EventType controlEvent)
{
    dispatchListforControlEvent(controlEvent).pushBack(Invocation::create(target, action, controlEvent));
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events)
{
    for (int bit = 0; bit < kControlEventBitCount; ++bit)
        if (hasEventBit(events, bit))
            removeTargetWithActionForControlEvent(target, action, static_cast<EventType>(1 << bit));
}

// A null target or action matches anything, so a target with a null action loses all its
// invocations for this event, and two nulls empty the list.
void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, EventType controlEvent)
{
    Vector<Invocation*>& list = dispatchListforControlEvent(controlEvent);
    if (target == nullptr && action == nullptr)
    {
        list.clear();
        return;
    }
    // Matches are collected first because erasing inside the loop would disturb the iteration.
    std::vector<Invocation*> matching;
    for (Invocation* invocation : list)
    {
        const bool targetMatches = target == nullptr || invocation->getTarget() == target;
        const bool actionMatches = action == nullptr || invocation->getAction() == action;
        if (targetMatches && actionMatches)
            matching.push_back(invocation);
    }
    // The list's erase is the one release each removed invocation gets.
    for (Invocation* invocation : matching)
        list.eraseObject(invocation);
}

Vec2 Control::getTouchLocation(Touch* touch)
{
    if (touch == nullptr)
        return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch)
{
    if (touch == nullptr || _parent == nullptr)
        return false;
    // The bounding box is in the parent's coordinates, so the touch is converted to that space,
    // not the control's own.
    const Vec2 location = _parent->convertToNodeSpace(touch->getLocation());
    return getBoundingBox().containsPoint(location);
}

bool Control::hasVisibleParents() const
{
    // Starts at the parent: the control's own visibility is not considered, and without a parent
    // the result is true.
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    return true;
}

} // namespace tesmo::extension
