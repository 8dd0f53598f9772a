/*
 * Answers whether one object strongly holds another by walking the links between them. For each
 * object visited, appendHeld lists what it holds directly, by node, action or array, and then lets
 * the registered kinds add theirs. Before a search, holds rules out targets that nothing can hold.
 * Two static counters track links outside the child lists, so callers can ask whether such links
 * exist at all.
 */
#include "actions/StrongHolds.h"

#include "actions/Action.h"
#include "actions/CallFunc.h"
#include "actions/Follow.h"
#include "actions/HoldSearch.h"
#include "actions/TargetedAction.h"
#include "core/ComponentContainer.h"
#include "core/Node.h"
#include "core/ProtectedNode.h"
#include "core/Reaches.h"
#include "core/__Array.h"
#include "renderer/ClippingNode.h"
#include "renderer/ProgressTimer.h"
#include "renderer/RenderTexture.h"
#include "sprites-text-menus/Sprite.h"

#include <vector>

namespace tesmo
{
namespace
{

// The checks are independent rather than exclusive, so each one that matches adds its links.
// Objects are appended without a null check, so the list may contain null, for instance when no
// user object is set.
void appendHeldByNode(const Node& node, std::vector<const Ref*>& held)
{
    for (const Node* child : node.getChildren())
        held.push_back(child);
    if (const auto* parts = dynamic_cast<const ProtectedNode*>(&node))
    {
        for (const Node* child : parts->getProtectedChildren())
            held.push_back(child);
    }
    if (const auto* clipper = dynamic_cast<const ClippingNode*>(&node))
        held.push_back(clipper->getStencil());
    if (const auto* canvas = dynamic_cast<const RenderTexture*>(&node))
        held.push_back(canvas->getSprite());
    if (const auto* timer = dynamic_cast<const ProgressTimer*>(&node))
        held.push_back(timer->getSprite());
    held.push_back(node.getUserObject());
    if (const ComponentContainer* components = node.getComponentContainer())
        components->appendComponents(held);
}

void appendHeldByAction(const Action& action, std::vector<const Ref*>& held)
{
    held.push_back(action.getTarget());
    held.push_back(action.getOriginalTarget());
    // Collected separately because a vector of Action pointers cannot be passed as a vector of Ref
    // pointers; the insert converts each element.
    std::vector<const Action*> inner;
    action.appendHeldActions(inner);
    held.insert(held.end(), inner.begin(), inner.end());
    if (const auto* targeted = dynamic_cast<const TargetedAction*>(&action))
        held.push_back(targeted->getForcedTarget());
    if (const auto* call = dynamic_cast<const CallFunc*>(&action))
        held.push_back(call->getTargetCallback());
    if (const auto* follow = dynamic_cast<const Follow*>(&action))
        held.push_back(follow->getFollowedNode());
}

void appendHeldByArray(const __Array& array, std::vector<const Ref*>& held)
{
    // Copies the raw range of the first count() items, so an empty array adds nothing.
    held.insert(held.end(), array.array->items, array.array->items + array.count());
}

// False only when nothing can hold object through the links walked here: a node holds its
// children through their parent pointer, and every other link to a node or an array marks it.
// Other kinds are not marked by every holder, so they are always walked to.
bool mayBeHeld(const Ref& object)
{
    if (object.isEverLinked())
        return true;
    if (const auto* node = dynamic_cast<const Node*>(&object))
        return node->getParent() != nullptr;
    // An array that nothing marked is ruled out here, while an unmarked action still answers true
    // and is searched for.
    return dynamic_cast<const __Array*>(&object) == nullptr;
}

std::vector<StrongHolds::AppendHeld>& holderKinds()
{
    // A local static is built on first use, so static initialisers in other source files can
    // register kinds in whatever order they run.
    static std::vector<StrongHolds::AppendHeld> kinds;
    return kinds;
}

void appendHeld(const Ref* current, std::vector<const Ref*>& held)
{
    if (const auto* node = dynamic_cast<const Node*>(current))
        appendHeldByNode(*node, held);
    else if (const auto* action = dynamic_cast<const Action*>(current))
        appendHeldByAction(*action, held);
    else if (const auto* array = dynamic_cast<const __Array*>(current))
        appendHeldByArray(*array, held);
    // Runs for nodes, actions and arrays as well, so a registered kind derived from one of them
    // adds to the links found above.
    for (StrongHolds::AppendHeld appendHeldByKind : holderKinds())
        appendHeldByKind(current, held);
}

} // namespace

// Constant initialised, so both are zero before dynamic static initialisers run.
int StrongHolds::s_heldOutsideChildren = 0;
int StrongHolds::s_userObjectsBesideNodes = 0;

void StrongHolds::noteUserObject(const Ref* before, const Ref* after)
{
    const auto besideNodes = [](const Ref* object)
    { return object != nullptr && dynamic_cast<const Node*>(object) == nullptr; };
    // The booleans subtract as 0 or 1: null to an action adds 1, an action to a node takes 1 away,
    // an action to an array changes nothing.
    s_userObjectsBesideNodes += besideNodes(after) - besideNodes(before);
}

bool StrongHolds::addHolderKind(AppendHeld appendHeld)
{
    holderKinds().push_back(appendHeld);
    return true;
}

bool StrongHolds::holds(const Ref* from, const Ref* target)
{
    // The shortcut is skipped when both are the same object, which counts as held even if nothing
    // links to it. The null test must come before mayBeHeld, which takes a reference.
    if (from != target && target != nullptr && !mayBeHeld(*target))
        return false;
    if (target == nullptr)
        return reaches<Ref>(from, target, &appendHeld);
    return HoldSearch::reaches(from, target, &appendHeld);
}

} // namespace tesmo
