#pragma once

#include "core/EventListener.h"
#include "core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmo
{

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Touch;

// Keeps the registered listeners, filed by listener ID, and delivers events to
// them in priority order: fixed priorities below 0, then scene-graph listeners
// (front-most node first), then the other fixed priorities. Orders are sorted
// lazily, per listener ID, before its next dispatch. Every operation may be
// called from inside a listener callback; list changes then wait for the end of
// the running dispatch. Main thread only.
class EventDispatcher : public Ref
{
public:
    // A new dispatcher is disabled; the Director enables it once a view is attached.
    EventDispatcher();
    ~EventDispatcher() override;

    // Called in the drawing order of the node, front-most first. A null node, or a
    // listener that is not available, is refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority);
    // Registers a custom listener at fixed priority 1; returns it even when it was refused.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // Removes every registration of the listener.
    void removeEventListener(EventListener* listener);
    // For the touch, keyboard, mouse and acceleration types; others do nothing.
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Keeps the listeners of the internal custom events.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Only for a registered fixed-priority listener; 0 is refused.
    void setPriority(EventListener* listener, int32_t fixedPriority);

    // The node's scene-graph order, and its descendants', may have changed.
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    // A touch event without touches (as a script's cc.EventTouch, which cannot be given any)
    // reaches no listener, logged once a dispatcher.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // The listeners filed under an ID, pending ones excluded; for tools and tests.
    size_t getListenerCount(const EventListener::ListenerID& listenerID) const;

protected:
    // The two lists of one listener ID.
    class EventListenerVector
    {
    public:
        EventListenerVector();
        ~EventListenerVector();

        size_t size() const;
        bool empty() const;

        void push_back(EventListener* listener);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const
        {
            return _sceneGraphListeners.get();
        }

        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

    private:
        std::unique_ptr<std::vector<EventListener*>> _fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> _sceneGraphListeners;
        // Number of fixed-priority listeners with a negative priority, after a sort.
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag : uint32_t
    {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    void addEventListener(EventListener* listener);
    void dropStaleOccurrences(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;

    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();

    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    // Takes one registration of the listener out: unregistered, node dropped.
    void withdrawListener(EventListener* listener);

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    // Calls onEvent for each eligible listener in priority order until it returns true.
    template<class OnEvent>
    void dispatchEventToListeners(EventListenerVector* listeners, OnEvent&& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    // Purges removed listeners and, after the outermost dispatch, files the pending ones.
    void updateListeners(Event* event);
    void purgeListenersOf(const EventListener::ListenerID& listenerID);

    // Keeps the purge of an ID away from the lists while a dispatch still walks them.
    void beginWalking(const EventListener::ListenerID& listenerID);
    void endWalking(const EventListener::ListenerID& listenerID);
    bool isWalking(const EventListener::ListenerID& listenerID) const;

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    // Priority numbers of the last scene-graph sort. Entries of earlier sorts stay,
    // marked by their sort number, so a repeated sort allocates nothing.
    struct NodePriority
    {
        int32_t priority = 0;
        uint32_t sortNumber = 0;
    };
    std::unordered_map<Node*, NodePriority> _nodePriorityMap;
    // Buckets keep their storage between sorts; only their contents are emptied.
    std::map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::set<Node*> _dirtyNodes;
    int32_t _inDispatch = 0;
    bool _isEnabled = false;
    bool _touchlessEventNamed = false;
    int32_t _nodePriorityIndex = 0;
    uint32_t _sceneGraphSortNumber = 0;
    // Scratch of a scene-graph sort: each listener with its node's priority.
    std::vector<std::pair<int32_t, EventListener*>> _sortKeys;
    std::set<std::string> _internalCustomListenerIDs;

    // Dispatches of each listener ID that are walking its lists right now.
    std::unordered_map<EventListener::ListenerID, int32_t> _walkingIDs;
    // IDs whose removed listeners wait for a purge.
    std::set<EventListener::ListenerID> _idsToPurge;

    // Copies of the touches of each nested touch dispatch, kept to spare allocations.
    struct TouchScratch
    {
        std::vector<Touch*> original;
        std::vector<Touch*> remaining;
    };
    std::vector<std::unique_ptr<TouchScratch>> _touchScratch;
};

} // namespace tesmo
