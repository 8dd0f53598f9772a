/*
 * Keeps listeners in lists by listener ID and delivers events to them synchronously. A listener's
 * place in such a list, or in the pending list, holds one reference; the node map only borrows.
 * dispatchEvent turns dirty nodes into dirty IDs, sorts the lists it needs, walks them, and lets
 * updateListeners purge and add at the end. While _inDispatch is above zero, walked lists must
 * keep their length: registrations wait in _toAddedListeners, and removals only unregister the
 * listener and note its ID in _idsToPurge. Scene-graph order comes from numbering the running
 * scene's nodes in drawing order.
 */
#include "core/EventDispatcher.h"

#include "core/Director.h"
#include "core/Event.h"
#include "core/EventCustom.h"
#include "core/EventFocus.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventTouch.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "core/Touch.h"

#include <algorithm>

namespace tesmo
{

namespace
{

const std::string CONTROLLER_LISTENER_ID = "__cc_controller";
// Up to this many z-order buckets stay in the map, emptied, for visitTarget to fill again at the
// next sort.
constexpr size_t kMaxKeptBuckets = 16;
// listenerIdOf returns a reference, so its fallback has to be an object that outlives the call.
const std::string NO_LISTENER_ID;

// Whether a child that the node lists is held by the node's own parent, and so reached through
// that parent: an armature holds all its bones and each bone lists its child bones too, which a
// walk taking both roads would visit once for every bone above them.
bool reachedThroughParent(const Node* node, const Node* child)
{
    // Say armature A holds bones B1 and B2, and B1 also lists B2. For node B1 and child B2 the
    // holder is A, which is not B1 but is B1's parent, so B2 is skipped here and met under A. An
    // ordinary child has the node itself as holder and is walked, as is a child without a parent.
    const Node* holder = child->getParent();
    return holder != node && holder != nullptr && holder == node->getParent();
}

// The node and every node below it, each before its children. Bones nest as deep as a file makes
// them, so the walk keeps its own stack.
std::vector<Node*> subtreeOf(Node* root)
{
    std::vector<Node*> subtree;
    std::vector<Node*> pending{root};
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        subtree.push_back(node);
        const Vector<Node*>& children = node->getChildren();
        // Pushed last to first, so that the stack pops the first child first. The decrement inside
        // the condition lets the unsigned index stop after 0 without wrapping into the loop body.
        for (size_t i = children.size(); i-- > 0;)
        {
            if (!reachedThroughParent(node, children.at(i)))
                pending.push_back(children.at(i));
        }
    }
    return subtree;
}

const std::string& listenerIdOf(Event* event)
{
    // The result is a reference to a static ID or to the event's own name, so for a custom event
    // it is valid only as long as the event. Touch events have no case: they go to two lists, and
    // dispatchTouchEvent and updateListeners name both IDs themselves.
    switch (event->getType())
    {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return CONTROLLER_LISTENER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    default:
        return NO_LISTENER_ID;
    }
}

bool isTouchListenerID(const std::string& listenerID)
{
    return listenerID == EventListenerTouchOneByOne::LISTENER_ID ||
           listenerID == EventListenerTouchAllAtOnce::LISTENER_ID;
}

bool isEligible(const EventListener* listener)
{
    // The null test comes first because dropStaleOccurrences leaves empty slots in a list. The
    // registered test skips listeners that were removed during a dispatch and still sit in their
    // list until the purge.
    return listener != nullptr && listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

bool hasFlag(uint32_t flags, uint32_t flag)
{
    return (flags & flag) != 0;
}

void releaseAll(const std::vector<EventListener*>& listeners)
{
    // A release may free the listener, so callers do this after their last edit of a list and
    // their last use of the pointers.
    for (EventListener* listener : listeners)
        listener->release();
}

// Erases every occurrence of the listener, handing each reference to `released`.
size_t eraseOccurrences(std::vector<EventListener*>& list, EventListener* listener,
                        std::vector<EventListener*>& released)
{
    // Takes {A, B, A} and A to {B}, returns 2 and appends A twice to `released`: one entry for
    // each reference the list held, so the caller's releases balance the retains.
    auto newEnd = std::remove(list.begin(), list.end(), listener);
    const auto count = static_cast<size_t>(list.end() - newEnd);
    list.erase(newEnd, list.end());
    released.insert(released.end(), count, listener);
    return count;
}

ssize_t countNegativePriorities(const std::vector<EventListener*>& sortedList)
{
    // Works only on a list sorted by priority, where the result is also the index of the first
    // listener to call after the scene graph: priorities -2, -1, 3 give 2.
    auto firstNonNegative = std::find_if(sortedList.begin(), sortedList.end(),
                                         [](EventListener* l) { return l->getFixedPriority() >= 0; });
    return firstNonNegative - sortedList.begin();
}

// Counts the dispatches in flight, on every path out.
class ScopedCounter
{
public:
    explicit ScopedCounter(int32_t& counter) : _counter(counter) { ++_counter; }
    ~ScopedCounter() { --_counter; }
    ScopedCounter(const ScopedCounter&) = delete;
    ScopedCounter& operator=(const ScopedCounter&) = delete;

private:
    int32_t& _counter;
};

} // namespace

// ----- EventListenerVector -----

EventDispatcher::EventListenerVector::EventListenerVector() = default;

EventDispatcher::EventListenerVector::~EventListenerVector() = default;

size_t EventDispatcher::EventListenerVector::size() const
{
    // Counts places, not live listeners: empty slots and unregistered listeners are included until
    // the purge takes them out.
    size_t count = 0;
    if (_fixedListeners)
        count += _fixedListeners->size();
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const
{
    return (!_fixedListeners || _fixedListeners->empty()) &&
           (!_sceneGraphListeners || _sceneGraphListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 is what marks a scene-graph listener, so the priority must be set before the
    // listener gets here. The vector takes over the caller's reference and does not retain again.
    auto& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list)
    {
        list = std::make_unique<std::vector<EventListener*>>();
        list->reserve(100);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    // Drops the vector without releasing what is in it; the references must have been handed over
    // before.
    _sceneGraphListeners.reset();
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    _fixedListeners.reset();
    // The index describes the vector just dropped, so it has to go back to 0 with it.
    _gt0Index = 0;
}

void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ----- construction -----

EventDispatcher::EventDispatcher()
{
    // Room for registrations made during a dispatch; updateListeners hands the same storage back
    // after each round.
    _toAddedListeners.reserve(50);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
}

EventDispatcher::~EventDispatcher()
{
    // Nothing survives the dispatcher, not even the internal listeners.
    _internalCustomListenerIDs.clear();
    // With the internal set empty, this takes every ID in the map. Listeners still pending under
    // an ID that has no map entry are not reached by it and are handled below.
    removeAllEventListeners();
    std::vector<EventListener*> pending;
    // Swapped out first, so the member is already empty when the releases run. Pending listeners
    // were never entered in the node map, so resetting their own fields is enough.
    pending.swap(_toAddedListeners);
    for (EventListener* listener : pending)
    {
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
    }
    releaseAll(pending);
}

// ----- registration -----

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (listener == nullptr)
        return;
    if (node == nullptr)
    {
        log("EventDispatcher: a scene-graph listener needs a node; the registration is refused");
        return;
    }
    if (!listener->checkAvailable())
        return;
    // Read before the flag is set below: only a listener that was unregistered until now can have
    // left dead places in a list that is being walked.
    const bool wasRegistered = listener->isRegistered();
    // Zero sends the listener to the scene-graph list in push_back, and makes
    // forceAddEventListener tie it to its node.
    listener->setFixedPriority(0);
    listener->setAssociatedNode(node);
    listener->setRegistered(true);
    addEventListener(listener);
    // Must follow addEventListener, whose retain keeps the listener alive while the references of
    // the old places are released.
    if (!wasRegistered)
        dropStaleOccurrences(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority)
{
    if (listener == nullptr)
        return;
    // Zero would put a listener without a node into the scene-graph list, where
    // forceAddEventListener uses the node without a null test.
    if (fixedPriority == 0)
    {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; the registration is "
            "refused");
        return;
    }
    if (!listener->checkAvailable())
        return;
    const bool wasRegistered = listener->isRegistered();
    listener->setFixedPriority(fixedPriority);
    listener->setAssociatedNode(nullptr);
    listener->setRegistered(true);
    // Pausing and resuming go through nodes, and this listener has none. If it kept a pause from
    // an earlier registration on a node, no resume by node would reach it.
    listener->setPaused(false);
    addEventListener(listener);
    if (!wasRegistered)
        dropStaleOccurrences(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 is not negative, so the callback runs after the scene-graph listeners of the same
    // name. If create returns null, nothing is registered and the caller gets null.
    if (listener != nullptr)
        addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// A listener removed during a dispatch stays in its lists, unregistered, until the
// purge. Registered again before that, it would look alive there: its old places
// become empty slots, which the walks skip and the purge erases.
void EventDispatcher::dropStaleOccurrences(EventListener* listener)
{
    // Outside a dispatch removeEventListener erases places at once, so there are none to look for.
    if (_inDispatch == 0)
        return;
    EventListenerVector* listeners = getListeners(listener->getListenerID());
    if (listeners == nullptr)
        return;
    size_t dropped = 0;
    for (auto* list : {listeners->getSceneGraphPriorityListeners(), listeners->getFixedPriorityListeners()})
    {
        if (list == nullptr)
            continue;
        for (EventListener*& slot : *list)
        {
            if (slot == listener)
            {
                // Emptied rather than erased, because a walk may be in the middle of this list and
                // counts on its indices. Only old places are found: the new registration is still
                // in _toAddedListeners.
                slot = nullptr;
                ++dropped;
            }
        }
    }
    if (dropped == 0)
        return;
    // The purge has to be asked for here as well, since the slots no longer hold a listener that
    // would show up as unregistered.
    _idsToPurge.insert(listener->getListenerID());
    // The new registration holds its own reference, so these never free the listener.
    for (size_t i = 0; i < dropped; ++i)
        listener->release();
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // This reference belongs to whichever list takes the listener. When a pending listener moves
    // into its real list, the reference moves along, so forceAddEventListener does not retain.
    listener->retain();
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto& entry = _listenerMap[listenerID];
    if (!entry)
        entry = std::make_unique<EventListenerVector>();
    // Appended at the end whatever the priority; the dirty flag set below makes the next dispatch
    // of this ID sort the list before walking it.
    entry->push_back(listener);

    if (listener->getFixedPriority() == 0)
    {
        setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // On a running node the listener has to be unpaused to be called. The resume covers all
        // listeners of the node and marks the node dirty. On a node that is not running, the
        // paused state is left as it is.
        if (node->isRunning())
            resumeEventListenersForTarget(node, false);
    }
    else
    {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
    }
}

EventDispatcher::EventListenerVector*
EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const
{
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

size_t EventDispatcher::getListenerCount(const EventListener::ListenerID& listenerID) const
{
    // Listeners still waiting in _toAddedListeners are not counted, while removed ones are until
    // they are purged.
    const EventListenerVector* listeners = getListeners(listenerID);
    return listeners == nullptr ? 0 : listeners->size();
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto& listeners = _nodeListenersMap[node];
    if (!listeners)
        listeners = std::make_unique<std::vector<EventListener*>>();
    // Borrowed pointers: the reference is held by the listener list. They must therefore be taken
    // out by withdrawListener before that reference is released.
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end())
        return;
    auto& listeners = *it->second;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    // No empty vector is left behind. visitTarget and setDirtyForNode take a key in this map to
    // mean that the node listens, and setDirtyForNode sizes its budget by the number of keys.
    if (listeners.empty())
        _nodeListenersMap.erase(it);
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    // Flags are added, not replaced, so asking for a scene-graph sort does not lose a
    // fixed-priority sort that is still due.
    auto& flags = _priorityDirtyFlagMap[listenerID];
    flags = static_cast<DirtyFlag>(static_cast<uint32_t>(flags) | static_cast<uint32_t>(flag));
}

// ----- removal -----

void EventDispatcher::withdrawListener(EventListener* listener)
{
    // Ends delivery at once, since isEligible tests this flag, but gives back no reference; the
    // caller decides when the place in the list goes. The node is cleared too, so the listener
    // keeps no pointer to a node that may be destroyed before the purge.
    listener->setRegistered(false);
    if (Node* node = listener->getAssociatedNode())
    {
        dissociateNodeAndEventListener(node, listener);
        listener->setAssociatedNode(nullptr);
    }
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr)
        return;

    // Released references are dropped only at the end, once no list is being edited.
    std::vector<EventListener*> released;
    const EventListener::ListenerID listenerID = listener->getListenerID();
    auto entryIt = _listenerMap.find(listenerID);
    if (entryIt != _listenerMap.end())
    {
        EventListenerVector& entry = *entryIt->second;
        auto removeFrom = [&](std::vector<EventListener*>* list, DirtyFlag flag)
        {
            // The find also keeps withdrawListener and the dirty flag away from a list that does
            // not hold the listener.
            if (list == nullptr || std::find(list->begin(), list->end(), listener) == list->end())
                return;
            withdrawListener(listener);
            // During a dispatch the place and its reference stay: erasing would shift the later
            // listeners under a running walk, and one of them would be passed over.
            if (_inDispatch == 0)
                eraseOccurrences(*list, listener, released);
            else
                _idsToPurge.insert(listenerID);
            // Besides the order, the sort recounts the negative priorities. After removing -1 from
            // {-1, 1} the stored count is still 1, and the next sort brings it to 0, so that the
            // listener at 1 again runs after the scene graph.
            setDirty(listenerID, flag);
        };
        removeFrom(entry.getSceneGraphPriorityListeners(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        removeFrom(entry.getFixedPriorityListeners(), DirtyFlag::FIXED_PRIORITY);

        // The dirty flags go with the entry, so neither map keeps an ID whose last listener was
        // erased.
        if (entry.empty())
        {
            _priorityDirtyFlagMap.erase(listenerID);
            _listenerMap.erase(entryIt);
        }
    }

    // The listener may be waiting here, with or without a place above. No walk goes over the
    // pending list, so it is erased at once even during a dispatch.
    if (eraseOccurrences(_toAddedListeners, listener, released) > 0)
        withdrawListener(listener);

    releaseAll(released);
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    std::vector<EventListener*> released;
    auto entryIt = _listenerMap.find(listenerID);
    if (entryIt != _listenerMap.end())
    {
        EventListenerVector& entry = *entryIt->second;
        auto removeAllFrom = [&](std::vector<EventListener*>* list)
        {
            if (list == nullptr)
                return;
            // Withdrawing edits only the node map and the listener, not this list, so the loop may
            // run on it directly. During a dispatch the listeners stay in place and `released`
            // gets none of them.
            for (EventListener* listener : *list)
            {
                if (listener == nullptr)
                    continue;
                withdrawListener(listener);
                if (_inDispatch == 0)
                    released.push_back(listener);
            }
            if (_inDispatch == 0)
                list->clear();
        };
        removeAllFrom(entry.getSceneGraphPriorityListeners());
        removeAllFrom(entry.getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0)
            _listenerMap.erase(entryIt);
        else
            _idsToPurge.insert(listenerID);
    }

    // Pending listeners have to go too; otherwise the end of the dispatch would add them after
    // their ID was cleared. The predicate withdraws as it tests, which works because remove_if
    // applies it exactly once to each element.
    auto pendingEnd = std::remove_if(_toAddedListeners.begin(), _toAddedListeners.end(),
                                     [&](EventListener* listener)
                                     {
                                         if (listener->getListenerID() != listenerID)
                                             return false;
                                         withdrawListener(listener);
                                         released.push_back(listener);
                                         return true;
                                     });
    _toAddedListeners.erase(pendingEnd, _toAddedListeners.end());

    releaseAll(released);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType)
{
    switch (listenerType)
    {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        break;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        break;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    // A type without a case of its own removes nothing.
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    // IDs are copied first, because removing by ID erases entries from the map this loop runs
    // over. Internal IDs are left alone, so their listeners survive this call.
    std::vector<EventListener::ListenerID> listenerIDs;
    bool keptInternal = false;
    for (const auto& [listenerID, listeners] : _listenerMap)
    {
        if (_internalCustomListenerIDs.count(listenerID) != 0)
            keptInternal = true;
        else
            listenerIDs.push_back(listenerID);
    }
    for (const auto& listenerID : listenerIDs)
        removeEventListenersForListenerID(listenerID);
    // During a dispatch the entries must stay: a walk holds pointers into them, and their lists
    // still own references.
    if (_inDispatch == 0 && !keptInternal)
        _listenerMap.clear();
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr)
        return;
    if (recursive)
    {
        // The nodes are collected before any removal, and each is then handled on its own.
        for (Node* node : subtreeOf(target))
            removeEventListenersForTarget(node, false);
        return;
    }

    // Both containers are keyed by the raw pointer, so a node about to be destroyed must leave
    // them; a later node at the same address would otherwise match the old entries.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end())
    {
        // A copy, because each removal takes its listener out of the original vector, and the last
        // one erases the vector together with its map entry.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    std::vector<EventListener*> released;
    // Nodes are associated only when a listener enters its real list, so one registered on this
    // node during the dispatch is not in the node map. It is recognised by the node it carries.
    auto pendingEnd = std::remove_if(_toAddedListeners.begin(), _toAddedListeners.end(),
                                     [&](EventListener* listener)
                                     {
                                         if (listener->getAssociatedNode() != target)
                                             return false;
                                         listener->setAssociatedNode(nullptr);
                                         listener->setRegistered(false);
                                         released.push_back(listener);
                                         return true;
                                     });
    _toAddedListeners.erase(pendingEnd, _toAddedListeners.end());
    releaseAll(released);
}

// ----- pausing -----

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr)
        return;
    if (recursive)
    {
        // A paused listener stays registered and keeps its place in the order; isEligible just
        // passes over it.
        for (Node* node : subtreeOf(target))
            pauseEventListenersForTarget(node, false);
        return;
    }
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end())
    {
        for (EventListener* listener : *it->second)
            listener->setPaused(true);
    }
    // Pending listeners are not in the node map yet, so they are matched by their node. Without
    // this, pausing a node during a dispatch would miss a listener just registered on it.
    for (EventListener* listener : _toAddedListeners)
    {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr)
        return;
    if (recursive)
    {
        for (Node* node : subtreeOf(target))
            resumeEventListenersForTarget(node, false);
        return;
    }
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end())
    {
        for (EventListener* listener : *it->second)
            listener->setPaused(false);
    }
    for (EventListener* listener : _toAddedListeners)
    {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(false);
    }
    // The node may have moved in the tree or joined the running scene since the last sort, so its
    // order is worked out again. Even when the resume is for one node, this marks listening nodes
    // below it as well, since their place moves with it.
    setDirtyForNode(target);
}

// ----- priorities -----

void EventDispatcher::setPriority(EventListener* listener, int32_t fixedPriority)
{
    if (listener == nullptr)
        return;
    if (fixedPriority == 0)
    {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; the change is refused");
        return;
    }
    EventListenerVector* listeners = getListeners(listener->getListenerID());
    if (listeners == nullptr || listeners->getFixedPriorityListeners() == nullptr)
        return;
    auto& fixed = *listeners->getFixedPriorityListeners();
    // Only a listener in the fixed list is changed. A scene-graph listener must keep priority 0,
    // which is what tells the two kinds apart.
    if (std::find(fixed.begin(), fixed.end(), listener) == fixed.end())
        return;
    if (listener->getFixedPriority() != fixedPriority)
    {
        listener->setFixedPriority(fixedPriority);
        setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    if (node == nullptr || _nodeListenersMap.empty())
        return;
    // Only nodes that listen are marked; the others have no list to sort.
    if (_nodeListenersMap.count(node) != 0)
        _dirtyNodes.insert(node);
    if (node->getChildren().empty())
        return;
    // Every node of a tree entering the stage asks for its own subtree, so walking each whole
    // would cost the square of a deep tree's size. Past a few nodes for each node that listens,
    // the walk gives up and marks every node that listens: more than needed, which costs no
    // more than a sort of their lists at the next dispatch.
    const size_t budget = 4 * _nodeListenersMap.size() + 64;
    std::vector<Node*> pending;
    size_t walked = 0;
    for (Node* next = node; next != nullptr;)
    {
        const Vector<Node*>& children = next->getChildren();
        // Whole child lists are charged before any child is looked at, so one very wide node can
        // use up the budget by itself. With 10 listening nodes the budget is 104, and a node with
        // 105 children makes the walk give up at once.
        walked += children.size();
        if (walked > budget)
        {
            for (const auto& listening : _nodeListenersMap)
                _dirtyNodes.insert(listening.first);
            return;
        }
        for (Node* child : children)
        {
            if (reachedThroughParent(next, child))
                continue;
            if (_nodeListenersMap.count(child) != 0)
                _dirtyNodes.insert(child);
            // Leaves are not stacked: they were marked just above and have nothing below them.
            if (!child->getChildren().empty())
                pending.push_back(child);
        }
        next = nullptr;
        if (!pending.empty())
        {
            next = pending.back();
            pending.pop_back();
        }
    }
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    for (Node* node : _dirtyNodes)
    {
        // The node may have lost its last listener since it was marked; then there is nothing to
        // sort for it.
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end())
            continue;
        // Sorting goes by listener ID, so a single dirty node makes the lists of all IDs it
        // listens to dirty. These flags last until such an ID is dispatched, which is why the node
        // set can be emptied here.
        for (EventListener* listener : *it->second)
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

// ----- sorting -----

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    // A dispatch still walking these lists keeps their order; the sort waits.
    if (isWalking(listenerID))
        return;
    // Sorting needs lists without empty slots.
    if (auto pending = _idsToPurge.find(listenerID); pending != _idsToPurge.end())
    {
        // Taken out before the purge, so that the end of the outermost dispatch does not purge the
        // ID a second time. The sorts read each listener's priority or node and would fail on a
        // null slot.
        _idsToPurge.erase(pending);
        purgeListenersOf(listenerID);
    }
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == DirtyFlag::NONE)
        return;
    const auto flags = static_cast<uint32_t>(it->second);
    // Cleared before sorting, because the scene-graph branch may have to set its flag again.
    it->second = DirtyFlag::NONE;

    if (hasFlag(flags, static_cast<uint32_t>(DirtyFlag::FIXED_PRIORITY)))
        sortEventListenersOfFixedPriority(listenerID);

    if (hasFlag(flags, static_cast<uint32_t>(DirtyFlag::SCENE_GRAPH_PRIORITY)))
    {
        Scene* runningScene = Director::getInstance()->getRunningScene();
        if (runningScene != nullptr)
            sortEventListenersOfSceneGraphPriority(listenerID, runningScene);
        else
            setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr || listeners->getFixedPriorityListeners() == nullptr)
        return;
    auto& fixed = *listeners->getFixedPriorityListeners();
    // Stable: listeners of equal priority keep their order of registration.
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](EventListener* a, EventListener* b)
                     { return a->getFixedPriority() < b->getFixedPriority(); });
    // Has to follow the sort: dispatchEventToListeners reads this count as the border between
    // listeners called before and after the scene graph.
    listeners->setGt0Index(countNegativePriorities(fixed));
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr || listeners->getSceneGraphPriorityListeners() == nullptr)
        return;
    auto& sceneGraph = *listeners->getSceneGraphPriorityListeners();

    _nodePriorityIndex = 0;
    // A new number for each sort makes older entries of _nodePriorityMap invalid without clearing
    // the map. A node that has left the scene keeps its old number, fails the comparison below and
    // counts as 0.
    ++_sceneGraphSortNumber;
    visitTarget(rootNode, true);

    // One look-up per listener, then a sort on the keys: front-most first, and
    // nodes outside the running scene count as 0 and come last.
    _sortKeys.clear();
    for (EventListener* listener : sceneGraph)
    {
        auto it = _nodePriorityMap.find(listener->getAssociatedNode());
        const bool numbered = it != _nodePriorityMap.end() && it->second.sortNumber == _sceneGraphSortNumber;
        _sortKeys.emplace_back(numbered ? it->second.priority : 0, listener);
    }
    std::stable_sort(_sortKeys.begin(), _sortKeys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The keys hold the same listeners as the list, only reordered, so no reference changes hands.
    for (size_t i = 0; i < _sortKeys.size(); ++i)
        sceneGraph[i] = _sortKeys[i].second;
    _sortKeys.clear();
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // In drawing order: the children below zero, the node, the rest. Bones nest as deep as a file
    // makes them, so the walk keeps its own stack, and visits each bone once, through its armature.
    struct Level
    {
        Node* node;
        size_t next;
        bool placed;
    };
    std::vector<Level> levels{{node, 0, false}};
    while (!levels.empty())
    {
        Level& level = levels.back();
        const Vector<Node*>& children = level.node->getChildren();
        // The node is placed before its first child with a local z of zero or more, or after the
        // last child if there is none. Children at -1, 0 and 2 give: child -1, node, child 0,
        // child 2. This relies on the child list being sorted by local z.
        if (!level.placed && (level.next == children.size() || children.at(level.next)->getLocalZOrder() >= 0))
        {
            level.placed = true;
            // Nodes that do not listen get no number, though their children are still visited.
            // Within a bucket the order of the walk is kept.
            if (_nodeListenersMap.count(level.node) != 0)
                _globalZOrderNodeMap[level.node->getGlobalZOrder()].push_back(level.node);
        }
        if (level.next < children.size())
        {
            // The index moves on before the push, because growing `levels` may invalidate the
            // reference `level`; after the push the loop starts over and fetches it anew.
            Node* child = children.at(level.next++);
            if (!reachedThroughParent(level.node, child))
                levels.push_back({child, 0, false});
            continue;
        }
        levels.pop_back();
    }

    if (isRootNode)
    {
        // Buckets in ascending global z: a higher global z gets larger numbers.
        for (auto& [globalZOrder, nodes] : _globalZOrderNodeMap)
        {
            // With A and B at global z 0 and C at global z 1, the numbers are A 1, B 2, C 3. The
            // sort puts the highest first, so the listeners run C, B, A. Counting starts at 1,
            // which leaves 0 for nodes outside the scene.
            for (Node* bucketNode : nodes)
                _nodePriorityMap[bucketNode] = {++_nodePriorityIndex, _sceneGraphSortNumber};
            // Emptied after every numbering, so the next sort starts clean and no node pointer
            // stays behind in a bucket.
            nodes.clear();
        }
        // Many distinct global z-orders over time would pile up empty buckets.
        if (_globalZOrderNodeMap.size() > kMaxKeptBuckets)
            _globalZOrderNodeMap.clear();
    }
}

// ----- dispatching -----

void EventDispatcher::beginWalking(const EventListener::ListenerID& listenerID)
{
    // A count and not a flag: a callback may dispatch the same ID again, and the end of the inner
    // walk must not make the list look free while the outer one is still on it.
    ++_walkingIDs[listenerID];
}

// Entries stay at zero once created, so a steady dispatch allocates nothing here.
void EventDispatcher::endWalking(const EventListener::ListenerID& listenerID)
{
    auto it = _walkingIDs.find(listenerID);
    if (it != _walkingIDs.end() && it->second > 0)
        --it->second;
}

bool EventDispatcher::isWalking(const EventListener::ListenerID& listenerID) const
{
    auto it = _walkingIDs.find(listenerID);
    return it != _walkingIDs.end() && it->second > 0;
}

template<class OnEvent>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, OnEvent&& onEvent)
{
    // Registrations wait in the pending list and removals only unregister while a
    // dispatch runs, so these lists keep their size during the walk.
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    // The order is negative fixed priorities, the scene graph, then positive fixed priorities,
    // with `i` carried across both fixed loops. For priorities {-1, 1, 5} the stored count is 1:
    // the listener at -1 runs, then the scene graph, then 1 and 5. A true result from onEvent ends
    // the whole walk, not just its current part.
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (fixed != nullptr)
    {
        // Clamped to between 0 and the size of the list: a negative index would turn into a huge
        // size_t in the cast, and a count larger than the list would run past its end.
        const size_t negativeCount =
            std::min(static_cast<size_t>(std::max<ssize_t>(listeners->getGt0Index(), 0)), fixed->size());
        for (; i < negativeCount; ++i)
        {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }

    if (sceneGraph != nullptr)
    {
        for (size_t j = 0; j < sceneGraph->size(); ++j)
        {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }

    if (fixed != nullptr)
    {
        const size_t size = fixed->size();
        for (; i < size; ++i)
        {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener))
                return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (event == nullptr)
        return;

    // Read before any callback has run, since listeners are handed the event itself and the code
    // decides on the clean-up at the end.
    const bool endsTouches =
        event->getType() == Event::Type::TOUCH &&
        (static_cast<EventTouch*>(event)->getEventCode() == EventTouch::EventCode::ENDED ||
         static_cast<EventTouch*>(event)->getEventCode() == EventTouch::EventCode::CANCELLED);

    if (_isEnabled)
    {
        // Producers reuse their events: a stop belongs to one dispatch only.
        event->resetStopped();
        // Must come before sortEventListeners, which looks only at the flags of IDs and knows
        // nothing of dirty nodes.
        updateDirtyFlagForSceneGraph();
        // Counted before the first callback can run and until after updateListeners, which takes a
        // count of 1 to mean the outermost dispatch. Whatever callbacks register or remove in
        // between is therefore deferred.
        ScopedCounter inDispatch(_inDispatch);

        if (event->getType() == Event::Type::TOUCH)
        {
            dispatchTouchEvent(static_cast<EventTouch*>(event));
        }
        else
        {
            const EventListener::ListenerID& listenerID = listenerIdOf(event);
            // Touch listeners have no general callback: such a custom event reaches nobody.
            EventListenerVector* listeners = nullptr;
            // A custom event's name is free text and may equal a touch ID, in which case it would
            // find the touch listeners' lists.
            if (!isTouchListenerID(listenerID))
            {
                sortEventListeners(listenerID);
                listeners = getListeners(listenerID);
            }
            if (listeners != nullptr)
            {
                beginWalking(listenerID);
                dispatchEventToListeners(listeners,
                                         [event](EventListener* listener)
                                         {
                                             // Set anew for each listener, so a callback sees its
                                             // own node and not that of the listener before it.
                                             event->setCurrentTarget(listener->getAssociatedNode());
                                             if (const auto& callback = listener->getCallback())
                                                 callback(event);
                                             return event->isStopped();
                                         });
                // Must come before updateListeners, which would otherwise find the ID still being
                // walked and put off its purge.
                endWalking(listenerID);
            }
            updateListeners(event);
        }
    }

    // However the dispatch went, an ended touch is nobody's claim any more.
    if (endsTouches)
    {
        // This stands outside the test of _isEnabled on purpose: a touch claimed while the
        // dispatcher was enabled and ended while it is disabled still has its claim dropped, so a
        // later touch does not inherit it.
        for (Touch* touch : static_cast<EventTouch*>(event)->getTouches())
            EventListenerTouchOneByOne::forgetTouchEverywhere(touch);
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event lives on this stack frame, so a listener must not keep a pointer to it. The user
    // data is passed on as a bare pointer and stays the caller's.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // The view never sends one: such an event is a script's, which has no way to add touches.
    if (event->getTouches().empty())
    {
        // The flag limits the message to once for each dispatcher, however often such events come.
        if (!_touchlessEventNamed)
            log("EventDispatcher: a touch event without touches reaches no listener; a script's cc.EventTouch "
                "carries none (touches come from the view: a script calls its own touch handlers instead)");
        _touchlessEventNamed = true;
        return;
    }
    const EventListener::ListenerID& oneByOneID = EventListenerTouchOneByOne::LISTENER_ID;
    const EventListener::ListenerID& allAtOnceID = EventListenerTouchAllAtOnce::LISTENER_ID;
    sortEventListeners(oneByOneID);
    sortEventListeners(allAtOnceID);

    EventListenerVector* oneByOneListeners = getListeners(oneByOneID);
    EventListenerVector* allAtOnceListeners = getListeners(allAtOnceID);
    // No callback has run, so this dispatch has left nothing to purge or add.
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr)
        return;

    const bool bothKindsExist = oneByOneListeners != nullptr && allAtOnceListeners != nullptr;
    const EventTouch::EventCode eventCode = event->getEventCode();
    // Copies: callbacks may replace the event's touches while they are walked.
    const size_t depth = static_cast<size_t>(std::max(_inDispatch, 1)) - 1;
    while (_touchScratch.size() <= depth)
        _touchScratch.push_back(std::make_unique<TouchScratch>());
    TouchScratch& scratch = *_touchScratch[depth];
    scratch.original = event->getTouches();
    scratch.remaining = scratch.original;
    const std::vector<Touch*>& originalTouches = scratch.original;
    std::vector<Touch*>& remainingTouches = scratch.remaining;

    // Both IDs count as walked from here to the end, because pointers to both lists are already
    // held. A nested touch dispatch then neither sorts nor purges the second list while the first
    // is being walked.
    beginWalking(oneByOneID);
    beginWalking(allAtOnceID);

    if (oneByOneListeners != nullptr)
    {
        // Index in remainingTouches of the touch being handled. With touches A, B, C and B
        // swallowed: A moves it to 1, B is erased at 1 and it stays, so C is now found at 1. The
        // all-at-once listeners then get A and C.
        size_t cursor = 0;
        for (Touch* touch : originalTouches)
        {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l)
            {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered())
                    return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                switch (eventCode)
                {
                case EventTouch::EventCode::BEGAN:
                    if (listener->onTouchBegan)
                    {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener; no claim is recorded for
                        // one that is no longer registered.
                        if (isClaimed && listener->isRegistered())
                            listener->claimTouch(touch);
                    }
                    break;
                case EventTouch::EventCode::MOVED:
                    // Moves, ends and cancels go only to listeners that claimed the touch at its
                    // beginning. Such a touch counts as claimed even if no move callback is set,
                    // so a swallowing listener goes on swallowing it.
                    if (listener->hasClaimed(touch))
                    {
                        isClaimed = true;
                        if (listener->onTouchMoved)
                            listener->onTouchMoved(touch, event);
                    }
                    break;
                case EventTouch::EventCode::ENDED:
                case EventTouch::EventCode::CANCELLED:
                    if (listener->hasClaimed(touch))
                    {
                        isClaimed = true;
                        const auto& callback = eventCode == EventTouch::EventCode::ENDED
                                                   ? listener->onTouchEnded
                                                   : listener->onTouchCancelled;
                        if (callback)
                            callback(touch, event);
                        // Released after the callback, so the claim still stands while the
                        // callback runs.
                        if (listener->isRegistered())
                            listener->releaseClaimedTouch(touch);
                    }
                    break;
                default:
                    break;
                }

                // Tested before swallowing: a stop ends the event for the remaining touches and
                // for the all-at-once listeners too, so there is no need to edit the remaining
                // touches.
                if (event->isStopped())
                    return true;

                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches())
                {
                    // Erasing matters only if all-at-once listeners exist to read what remains. In
                    // either case the true result below keeps this touch from later one-by-one
                    // listeners, while the next touch starts again from the first listener.
                    if (bothKindsExist && cursor < remainingTouches.size())
                    {
                        remainingTouches.erase(remainingTouches.begin() + static_cast<ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped())
                break;
            if (!isSwallowed)
                ++cursor;
        }
    }

    // If every touch was swallowed, the all-at-once listeners are not called, so their callbacks
    // are not handed an empty list by this check.
    if (!event->isStopped() && allAtOnceListeners != nullptr && !remainingTouches.empty())
    {
        auto onTouchesEvent = [&](EventListener* l)
        {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered())
                return false;
            event->setCurrentTarget(listener->getAssociatedNode());

            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (eventCode)
            {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            // The pointer stays null for a code without a case, and the callback it points to may
            // itself be unset; both are tested.
            if (callback != nullptr && *callback)
                (*callback)(remainingTouches, event);
            return event->isStopped();
        };
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
    }

    // The walks must be closed before updateListeners, or both lists would be deferred instead of
    // purged.
    endWalking(allAtOnceID);
    endWalking(oneByOneID);
    scratch.original.clear();
    scratch.remaining.clear();
    updateListeners(event);
}

void EventDispatcher::purgeListenersOf(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr)
        return;

    // Null slots are erased without a release, because dropStaleOccurrences has already given back
    // their references. Unregistered listeners still hold theirs and are collected for the end;
    // the rest keep their relative order.
    std::vector<EventListener*> released;
    auto purge = [&released](std::vector<EventListener*>& list)
    {
        auto newEnd = std::remove_if(list.begin(), list.end(),
                                     [&released](EventListener* listener)
                                     {
                                         if (listener == nullptr)
                                             return true;
                                         if (listener->isRegistered())
                                             return false;
                                         released.push_back(listener);
                                         return true;
                                     });
        list.erase(newEnd, list.end());
    };

    if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners())
    {
        purge(*sceneGraph);
        if (sceneGraph->empty())
            listeners->clearSceneGraphListeners();
    }
    if (auto* fixed = listeners->getFixedPriorityListeners())
    {
        purge(*fixed);
        if (fixed->empty())
            listeners->clearFixedListeners();
        else
            listeners->setGt0Index(countNegativePriorities(*fixed));
    }
    releaseAll(released);
}

void EventDispatcher::updateListeners(Event* event)
{
    auto purgeOrDefer = [this](const EventListener::ListenerID& listenerID)
    {
        // True when a callback dispatched an ID whose outer walk is still going on: the inner
        // dispatch may not shorten that list, so it leaves a note instead.
        if (isWalking(listenerID))
            _idsToPurge.insert(listenerID);
        else
            purgeListenersOf(listenerID);
    };
    if (event->getType() == Event::Type::TOUCH)
    {
        purgeOrDefer(EventListenerTouchOneByOne::LISTENER_ID);
        purgeOrDefer(EventListenerTouchAllAtOnce::LISTENER_ID);
    }
    else
    {
        purgeOrDefer(listenerIdOf(event));
    }

    // Inner dispatches stop here. Deferred purges, map clean-up and new listeners wait for the
    // outermost one.
    if (_inDispatch > 1)
        return;

    // The outermost dispatch: nothing walks any list now.
    std::set<EventListener::ListenerID> deferred;
    // Swapped out, so the loop runs over a set that nothing else can insert into.
    deferred.swap(_idsToPurge);
    for (const auto& listenerID : deferred)
        purgeListenersOf(listenerID);

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();)
    {
        if (it->second->empty())
        {
            // The flags are erased first, while the key of the entry still exists. erase then
            // returns the next iterator, as the old one is no longer valid.
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        }
        else
        {
            ++it;
        }
    }

    std::vector<EventListener*> pending;
    // Taken out before adding, so the loop runs on a vector that no registration can grow. The
    // listeners are added directly, because _inDispatch is still 1 here and addEventListener would
    // only queue them again. They receive events from the next dispatch on.
    pending.swap(_toAddedListeners);
    for (EventListener* listener : pending)
        forceAddEventListener(listener);
    // Keep the reserved room for the next dispatch.
    pending.clear();
    // Swapped back only if still empty; otherwise the swap would throw away registrations queued
    // in the meantime.
    if (_toAddedListeners.empty())
        _toAddedListeners.swap(pending);
}

} // namespace tesmo
