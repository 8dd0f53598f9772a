#include "actions/ActionManager.h"

#include "actions/Action.h"
#include "actions/NodeRef.h"
#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/ReentryGuard.h"
#include "core/ccArray.h"

#include <uthash.h>

#include <unordered_set>

namespace tesmo
{

namespace
{

constexpr ssize_t kActionsPerTarget = 4;

// The managers some of whose targets hold them. Main thread only.
std::unordered_set<ActionManager*>& managersHeldByTheirTargets()
{
    static std::unordered_set<ActionManager*> managers;
    return managers;
}

// The Director whose end drops their actions; one hook per Director.
Director* s_hookedDirector = nullptr;

} // namespace

// One node's actions and the walk position the frame needs when actions are
// removed while they run.
struct ActionManager::Element
{
    ccArray* actions = nullptr;
    Node* target = nullptr;
    ssize_t actionIndex = 0;
    Action* currentAction = nullptr;
    bool currentActionSalvaged = false;
    bool paused = false;
    UT_hash_handle hh{};
};

Ref* ActionManager::refOf(Node* node)
{
    return noderef::refOf(node);
}

Node* ActionManager::nodeOf(Ref* ref)
{
    return noderef::nodeOf(ref);
}

ActionManager::~ActionManager()
{
    managersHeldByTheirTargets().erase(this);
    removeAllActions();
}

void ActionManager::noteTargetHoldingThis(Node* target)
{
    // Tested as a Ref: a target is only known to be one.
    auto* node = dynamic_cast<Node*>(refOf(target));
    if (node == nullptr || node->getActionManager() != this)
        return;
    // The Director's own manager too: a script may put another in its place later.
    Director* director = Director::getInstance();
    managersHeldByTheirTargets().insert(this);
    if (s_hookedDirector == director)
        return;
    s_hookedDirector = director;
    director->addShutdownHook(&ActionManager::dropActionsOfManagersHeldByTheirTargets);
}

void ActionManager::noteTakenBy(Node* target)
{
    if (findElement(target) != nullptr)
        noteTargetHoldingThis(target);
}

void ActionManager::dropActionsOfManagersHeldByTheirTargets()
{
    s_hookedDirector = nullptr;
    auto& filed = managersHeldByTheirTargets();
    std::vector<ActionManager*> managers(filed.begin(), filed.end());
    filed.clear();
    // Each is kept until all are done: dropping one's actions may free another.
    for (ActionManager* manager : managers)
        manager->retain();
    for (ActionManager* manager : managers)
        manager->removeAllActions();
    for (ActionManager* manager : managers)
        manager->release();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const
{
    Element* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    return element;
}

bool ActionManager::holds(Action* action, Node* target) const
{
    const Node* owners[] = {action->getOriginalTarget(), target};
    for (const Node* owner : owners)
    {
        const Element* element = owner != nullptr ? findElement(owner) : nullptr;
        if (element != nullptr && ccArrayContainsObject(element->actions, action))
            return true;
    }
    return false;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr)
    {
        log("ActionManager: an action needs an action and a target");
        return;
    }
    if (holds(action, target))
    {
        log("ActionManager: the action is running already; it is not added twice");
        return;
    }
    if (StrongHolds::anyUserObjectBesideNodes() && StrongHolds::holds(noderef::refOf(target), action))
    {
        // A node whose user object is the action, say: running would make the two hold each other.
        log("ActionManager: a target that holds the action is refused");
        return;
    }

    Element* element = findElement(target);
    if (element == nullptr)
    {
        element = new Element();
        element->actions = ccArrayNew(kActionsPerTarget);
        if (element->actions == nullptr)
        {
            delete element;
            log("ActionManager: out of memory for an action");
            return;
        }
        element->paused = paused;
        element->target = target;
        refOf(target)->retain();
        HASH_ADD_PTR(_targets, target, element);
        noteTargetHoldingThis(target);
    }

    if (!ccArrayAppendObjectWithResize(element->actions, action))
    {
        log("ActionManager: out of memory for an action");
        if (element->actions->count == 0 && element != _currentTarget)
            deleteHashElement(element);
        return;
    }
    if (_updating)
        noteAddedDuringUpdate(action);
    action->startWithTarget(target);
}

void ActionManager::noteAddedDuringUpdate(Action* action)
{
    const Action* adder = _currentTarget != nullptr ? _currentTarget->currentAction : nullptr;
    const bool waits = adder != nullptr && _addedThisUpdate.find(adder) != _addedThisUpdate.end();
    // Assigned, not inserted: a new action may have the address of one freed in this update.
    _addedThisUpdate[action] = waits;
    if (waits && !_waitLogged)
    {
        _waitLogged = true;
        log("ActionManager: an action added by one added in this same frame waits for the next frame");
    }
}

bool ActionManager::waitsForNextUpdate(Action* action) const
{
    if (_addedThisUpdate.empty())
        return false;
    const auto found = _addedThisUpdate.find(action);
    return found != _addedThisUpdate.end() && found->second;
}

void ActionManager::removeAllActions()
{
    // By key: removing a target's actions may release the target, and whatever that
    // destroys may remove other targets' entries.
    std::vector<Node*> targets;
    for (Element* element = _targets; element != nullptr; element = static_cast<Element*>(element->hh.next))
        targets.push_back(element->target);
    for (Node* target : targets)
        removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (target == nullptr)
        return;
    Element* element = findElement(target);
    if (element == nullptr)
        return;

    if (element->currentAction != nullptr && !element->currentActionSalvaged &&
        ccArrayContainsObject(element->actions, element->currentAction))
    {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    ccArrayRemoveAllObjects(element->actions);

    if (_currentTarget == element)
        _currentTargetSalvaged = true;
    else
        deleteHashElement(element);
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr)
        return;
    if (Node* owner = action->getOriginalTarget())
    {
        if (Element* element = findElement(owner))
            removeActionFrom(element, action);
        return;
    }
    // Stopped while listed (a script's stop): it no longer names its owner, so every list is
    // searched.
    for (Element* element = _targets; element != nullptr; element = static_cast<Element*>(element->hh.next))
    {
        if (ccArrayContainsObject(element->actions, action))
        {
            removeActionFrom(element, action);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* element = findElement(target);
    if (element == nullptr)
        return;
    for (ssize_t i = 0; i < element->actions->count; ++i)
    {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        Node* owner = action->getOriginalTarget();
        if (action->getTag() == tag && (owner == target || owner == nullptr))
        {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const Element* element = findElement(target);
    if (element == nullptr)
        return nullptr;
    for (ssize_t i = 0; i < element->actions->count; ++i)
    {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Element* element = findElement(target);
    return element != nullptr ? element->actions->count : 0;
}

void ActionManager::pauseTarget(Node* target)
{
    if (Element* element = findElement(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Element* element = findElement(target))
        element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    const Element* element = findElement(target);
    return element != nullptr && element->paused;
}

std::vector<Ref*> ActionManager::pauseRunningTargets()
{
    std::vector<Ref*> paused;
    for (Element* element = _targets; element != nullptr; element = static_cast<Element*>(element->hh.next))
    {
        if (!element->paused)
        {
            element->paused = true;
            paused.push_back(refOf(element->target));
        }
    }
    return paused;
}

void ActionManager::removeActionFrom(Element* element, Action* action)
{
    const ssize_t index = ccArrayGetIndexOfObject(element->actions, action);
    if (index >= 0)
        removeActionAtIndex(index, element);
}

void ActionManager::removeActionAtIndex(ssize_t index, Element* element)
{
    auto* action = static_cast<Action*>(element->actions->items[index]);
    // An action removed during its own step stays alive until the step returns.
    if (action == element->currentAction && !element->currentActionSalvaged)
    {
        action->retain();
        element->currentActionSalvaged = true;
    }
    // The list's reference is dropped last, once the element is consistent: the
    // action's destruction may run arbitrary code.
    ccArrayRemoveObjectAtIndex(element->actions, index, false);

    // Keeps the frame's walk on the action that followed the removed one.
    if (element->actionIndex >= index)
        element->actionIndex--;

    if (element->actions->count == 0)
    {
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            deleteHashElement(element);
    }
    action->release();
}

void ActionManager::deleteHashElement(Element* element)
{
    // Unlinked first: releasing the actions and the target may call back into the manager.
    HASH_DEL(_targets, element);
    ccArray* actions = element->actions;
    Node* target = element->target;
    delete element;
    ccArrayFree(actions);
    refOf(target)->release();
}

void ActionManager::update(float dt)
{
    // An action stepping its own manager, from a handler or not, would step every action inside it.
    ReentryGuard guard(this, "ActionManager::update", "ActionManager::update", ReentryGuard::Nested::Refused,
                       ReentryGuard::Through::Anything);
    if (!guard.entered())
        return;
    _updating = true;
    Element* element = _targets;
    _currentTarget = element;
    _currentTargetSalvaged = false;
    while (element != nullptr)
    {
        if (!element->paused)
            stepActionsOf(element, dt);

        auto* next = static_cast<Element*>(element->hh.next);
        const bool emptied = _currentTargetSalvaged && element->actions->count == 0;
        // The successor becomes current before this element goes: releasing the target
        // may run code that empties the successor, which must then wait for its own turn.
        _currentTarget = next;
        _currentTargetSalvaged = false;
        if (emptied)
            deleteHashElement(element);
        element = next;
    }
    _updating = false;
    _addedThisUpdate.clear();
}

void ActionManager::stepActionsOf(Element* element, float dt)
{
    // The count is read again before every step: actions may come and go meanwhile.
    for (element->actionIndex = 0; element->actionIndex < element->actions->count; ++element->actionIndex)
    {
        auto* action = static_cast<Action*>(element->actions->items[element->actionIndex]);
        if (waitsForNextUpdate(action))
            continue;
        element->currentAction = action;
        element->currentActionSalvaged = false;

        action->step(dt);
        bool done = false;
        if (!element->currentActionSalvaged && action->isDone())
        {
            action->stop();
            done = true;
        }

        element->currentAction = nullptr;
        if (element->currentActionSalvaged)
            action->release(); // removed during its step or its stop: the list let go already
        else if (done)
            removeActionFrom(element, action);
    }
}

} // namespace tesmo
