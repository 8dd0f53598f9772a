#pragma once

#include "actions/HoldSearch.h"
#include "core/Log.h"

#include <vector>

namespace tesmo
{

class Ref;

// Whether one object holds another through the strong references scripts can link: a node's
// children, protected children, clipping stencil, user object and the sprite a render texture
// or progress timer shows; an action's targets, inner actions, forced target, callback target
// and followed node; a legacy array's elements. A setter that would make an object hold another asks
// first and refuses a link that closes a loop: nothing would ever free the objects on it.
class StrongHolds
{
public:
    // True when target is from, or is held by it however deeply. Searched without recursion
    // from whichever side is short (HoldSearch): what from holds, or what holds target; none is
    // needed for a node without a parent or an array that nothing ever linked, which is how
    // trees and nested arrays are mostly built.
    static bool holds(const Ref* from, const Ref* target);

    // Appends what a holder of a kind known above this layer holds directly, and nothing for
    // other objects.
    using AppendHeld = void (*)(const Ref* holder, std::vector<const Ref*>& held);
    // Lets a layer above name what its kinds hold (the widgets' rich text its elements, say);
    // called from static initialisers, it answers true so that one can be a constant.
    static bool addHolderKind(AppendHeld appendHeld);

    // Whether any node holds an object outside its children (a stencil, a user object, a
    // sprite it shows, a rich text's elements): without one, no child can hold its parent.
    static bool anyHeldOutsideChildren() { return s_heldOutsideChildren > 0; }
    // Counts those objects as a node's link to one changes from before to after (either null).
    static void noteHeldOutsideChildren(const Ref* before, const Ref* after)
    {
        s_heldOutsideChildren += (after != nullptr) - (before != nullptr);
    }

    // Whether any node's user object is something other than a node (an action, an array): only
    // through one can a node hold an action, so a target need not be walked before then.
    static bool anyUserObjectBesideNodes() { return s_userObjectsBesideNodes > 0; }
    // Counts those as a node's user object changes from before to after (either null).
    static void noteUserObject(const Ref* before, const Ref* after);

    // Points slot, a node's hold on an object outside its children, at held: retained, the
    // object before let go, the link counted. One that is or holds holder is refused with
    // the refusal as log line (none when null, for a caller that bounds its own), and false answered.
    template<class T>
    static bool linkOutsideChildren(const Ref* holder, T*& slot, T* held, const char* refusal)
    {
        if (held == slot)
            return true;
        if (held != nullptr && holds(held, holder))
        {
            if (refusal != nullptr)
                log("%s", refusal);
            return false;
        }
        noteHeldOutsideChildren(slot, held);
        if (held != nullptr)
        {
            // The search just made proved the link closes no loop: what it proved stands past
            // the link unless holder was inside.
            const bool proofStood = HoldSearch::proofStands();
            held->retain();
            held->markLinked();
            HoldSearch::keepProofPast(holder, proofStood);
        }
        T* before = slot;
        slot = held;
        if (before != nullptr)
            before->release();
        return true;
    }

private:
    static int s_heldOutsideChildren;
    static int s_userObjectsBesideNodes;
};

} // namespace tesmo
