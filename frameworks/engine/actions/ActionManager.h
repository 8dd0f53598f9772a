#pragma once

#include "core/Ref.h"
#include "core/Vector.h"

#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace tesmo
{

class Action;
class Node;

// Runs the actions of all nodes: per node, the running actions in the order they
// were added and a paused flag. update() steps every action once per frame, in the
// order the nodes first got an action, and stops and drops the actions that are done.
// A node is retained while it has actions here.
//
// Re-entrant: a step may add or remove any actions, its own and its node's included;
// what is removed during its own step lives until the step returns.
//
// An action added during update() starts at once and, on the node being stepped or a later one,
// steps in the same update, when an action that was running when the update began added it (or
// no action did). One that an action added in this same update added waits for the next update:
// an action that adds its like again (a call-function that runs itself anew) so runs one
// generation per update instead of ending no frame. The first such wait is logged.
//
// A node whose own manager this is (Node::setActionManager) holds it, while the manager and
// the node's actions hold the node: such a pair keeps itself alive. When the Director ends,
// every manager other than its own drops the actions of such nodes, so the pairs are freed.
class ActionManager : public Ref
{
public:
    ActionManager() = default;
    ~ActionManager() override;

    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Appends the action to the target's list and starts it at once, also on a paused
    // target. paused only applies when this creates the target's entry. An action this
    // manager already holds is refused.
    void addAction(Action* action, Node* target, bool paused);
    // Every action of every target; no action is stopped.
    void removeAllActions();
    // No action is stopped; a null target or one without actions is ignored.
    void removeAllActionsFromTarget(Node* target);
    // Drops the action from its original target's list without stopping it (from whichever
    // list holds it once it was stopped).
    void removeAction(Action* action);
    // The first action of the target with that tag.
    void removeActionByTag(int tag, Node* target);
    // The first action of the target with that tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    // Paused targets' actions count too.
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // The actions keep their state while paused.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Pauses every target that is running and returns those targets.
    template<class N = Node>
    Vector<N*> pauseAllRunningActions()
    {
        Vector<N*> paused;
        for (Ref* target : pauseRunningTargets())
            paused.pushBack(static_cast<N*>(target));
        return paused;
    }
    template<class N>
    void resumeTargets(const Vector<N*>& targets)
    {
        for (N* target : targets)
            resumeTarget(nodeOf(target));
    }

    // For a node that has just taken this manager as its own: if this runs the node's actions
    // already, the two now hold each other, and the Director's end must drop those actions.
    void noteTakenBy(Node* target);

    // One frame of dt seconds. Entered again from inside its own update (a script's action
    // calling it), it does nothing: the walk in progress owns the lists.
    void update(float dt);

private:
    struct Element;

    // Node derives from Ref; these are the only places that rely on it.
    static Ref* refOf(Node* node);
    static Node* nodeOf(Ref* ref);

    Element* findElement(const Node* target) const;
    // Files this manager for the Director's end when the target holds it.
    void noteTargetHoldingThis(Node* target);
    static void dropActionsOfManagersHeldByTheirTargets();
    bool holds(Action* action, Node* target) const;
    std::vector<Ref*> pauseRunningTargets();
    void stepActionsOf(Element* element, float dt);
    // Files an action added during the update: it waits when the action stepping now was itself
    // added in this update.
    void noteAddedDuringUpdate(Action* action);
    bool waitsForNextUpdate(Action* action) const;
    void removeActionFrom(Element* element, Action* action);
    void removeActionAtIndex(ssize_t index, Element* element);
    void deleteHashElement(Element* element);

    Element* _targets = nullptr;
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updating = false;
    // The actions added during the update in progress, each with whether it waits for the next.
    std::unordered_map<const Action*, bool> _addedThisUpdate;
    bool _waitLogged = false;
};

} // namespace tesmo
