#include "actions/HoldSearch.h"

#include "core/Node.h"
#include "core/Ref.h"

#include <utility>

namespace tesmo
{
namespace
{

// A walk down from root that found nothing: everything root held then. Links undone since only
// shrink what it holds, so a search for an object outside the set may still answer no; a link
// made from an object inside the set may widen it, and ends the proof.
struct Proof
{
    const Ref* root = nullptr;
    // The root's id too: a later object at its address is another root.
    unsigned int rootId = 0;
    std::unordered_set<const Ref*> reach;
    unsigned long linksMade = 0;
};

Proof& proof()
{
    // Loader threads build objects of their own: each thread proves for itself.
    thread_local Proof kept;
    return kept;
}

// Below this the upward side runs alone: a tree's depth mostly, so a search for a sprite in a
// scene never opens a panel's list.
constexpr size_t kFirstBudget = 64;

} // namespace

thread_local bool HoldSearch::s_proofKept = false;

bool HoldSearch::reaches(const Ref* from, const Ref* target, AppendHeld appendHeld)
{
    if (from == target)
        return true;
    if (from == nullptr || target == nullptr)
        return false;
    const Proof& kept = proof();
    if (proofStands() && kept.root == from && kept.rootId == from->_ID && kept.reach.count(target) == 0)
        return false;
    return HoldSearch(from, target, appendHeld).run();
}

HoldSearch::HoldSearch(const Ref* from, const Ref* target, AppendHeld appendHeld)
    : _from(from), _target(target), _appendHeld(appendHeld), _pending{from}
{
    _above = dynamic_cast<const Node*>(target);
    // What holds any other kind is not known from the object itself.
    _onlyParentsHold = _above != nullptr;
}

bool HoldSearch::run()
{
    for (size_t budget = kFirstBudget;; budget *= 2)
    {
        while (_above != nullptr && _upCost < budget)
        {
            if (Answer answer = stepUp(); answer != Answer::Open)
                return answer == Answer::Holds;
        }
        while (!_downDone && _downCost < budget)
        {
            if (Answer answer = stepDown(); answer != Answer::Open)
                return answer == Answer::Holds;
        }
    }
}

HoldSearch::Answer HoldSearch::stepUp()
{
    const Node* node = _above;
    if (node == _from)
        return Answer::Holds;
    ++_upCost;
    if (node->isEverLinked())
        _onlyParentsHold = false;
    _above = node->getParent();
    if (_above == nullptr && _onlyParentsHold)
        return Answer::Free;
    return Answer::Open;
}

HoldSearch::Answer HoldSearch::stepDown()
{
    if (_pending.empty())
    {
        _downDone = true;
        Proof& kept = proof();
        // A small walk is cheap to make again: it does not displace a larger proof that stands.
        if (proofStands() && _visited.size() < kept.reach.size())
            return Answer::Free;
        kept.root = _from;
        kept.rootId = _from->_ID;
        kept.reach = std::move(_visited);
        kept.linksMade = Ref::linksMade();
        s_proofKept = true;
        return Answer::Free;
    }
    const Ref* current = _pending.back();
    _pending.pop_back();
    ++_downCost;
    if (current == _target)
        return Answer::Holds;
    if (current != nullptr && _visited.insert(current).second)
    {
        const size_t before = _pending.size();
        _appendHeld(current, _pending);
        _downCost += _pending.size() - before;
    }
    return Answer::Open;
}

bool HoldSearch::proofStands()
{
    return s_proofKept && proof().linksMade == Ref::linksMade();
}

void HoldSearch::keepProofPast(const Ref* holder, bool stood)
{
    if (stood && proof().reach.count(holder) == 0)
        proof().linksMade = Ref::linksMade();
}

void HoldSearch::forgetProofHolding(const Ref* holder)
{
    if (proof().reach.count(holder) != 0)
        forgetProof();
}

void HoldSearch::forgetProof()
{
    s_proofKept = false;
    // Not read again until a walk proves anew; what it held goes now.
    proof().reach.clear();
}

} // namespace tesmo
