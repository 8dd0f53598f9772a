#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace tesmo
{

class Node;
class Ref;

// Answers whether one object reaches another through holds, from whichever side is short: down
// what the first holds, and up from the second through its parents, which are all that hold a
// node no other link ever marked. The two sides take turns under a budget that doubles, so a
// search costs about twice the shorter side. A walk down that found nothing is kept as a proof
// (what the object held), which answers later searches from the same object at once while no
// link was made since, or only links from objects outside it: a panel many sprites keep is
// walked once, not once per sprite.
class HoldSearch
{
public:
    // Lists what an object holds directly; null entries lead nowhere.
    using AppendHeld = void (*)(const Ref* holder, std::vector<const Ref*>& held);

    // True when target is from, or is held by it however deeply.
    static bool reaches(const Ref* from, const Ref* target, AppendHeld appendHeld);

    // A hold made without marking its object (a child added): the proof stands unless holder
    // is in it.
    static void noteNewHold(const Ref* holder)
    {
        if (s_proofKept)
            forgetProofHolding(holder);
    }
    // Whether the proof kept stands now; a link made next and then passed to keepProofPast
    // leaves it standing when its holder was outside it.
    static bool proofStands();
    static void keepProofPast(const Ref* holder, bool stood);

    // Drops the proof kept (tests and benchmarks start each case without it).
    static void forgetProof();

private:
    enum class Answer
    {
        Open,
        Holds,
        Free
    };

    HoldSearch(const Ref* from, const Ref* target, AppendHeld appendHeld);
    bool run();
    Answer stepUp();
    Answer stepDown();
    static void forgetProofHolding(const Ref* holder);

    const Ref* _from;
    const Ref* _target;
    AppendHeld _appendHeld;
    // The next ancestor of the target to look at; null once the upward side is done.
    const Node* _above = nullptr;
    // Whether every object looked at upward is held by its parent alone.
    bool _onlyParentsHold = true;
    bool _downDone = false;
    size_t _upCost = 0;
    size_t _downCost = 0;
    std::vector<const Ref*> _pending;
    std::unordered_set<const Ref*> _visited;

    static thread_local bool s_proofKept;
};

} // namespace tesmo
