#pragma once

#include <atomic>
#include <cstdint>

namespace tesmo
{

// Root of every engine object: an intrusive, single-threaded reference count.
// A new object starts with one reference; whoever keeps a pointer beyond the
// current frame retains it and releases it when done.
class Ref
{
public:
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted in this call when none remain.
    void release();
    // Queues one deferred release in the current autorelease pool; the count is unchanged.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }

    // How many of the references are held by scripts (their retains, and objects handed to them
    // as their own): all a script's release may drop. Only the script bridge keeps it.
    unsigned int getScriptReferenceCount() const { return _scriptReferenceCount; }
    void setScriptReferenceCount(unsigned int count) { _scriptReferenceCount = count; }

    // Whether the object was ever held through a link other than a node's parent: an array's
    // slot, a user object, an action's target and the like. Only set, never cleared, so that a
    // check for loops of holds may skip an object nothing ever linked.
    bool isEverLinked() const { return _everLinked != 0; }
    void markLinked() const
    {
        _everLinked = 1;
        s_linksMade.fetch_add(1, std::memory_order_relaxed);
    }
    // How many links were ever marked: what a check for loops proved stands while it is unchanged
    // (a proof that kept track of a link itself moves past it).
    static unsigned long linksMade() { return s_linksMade.load(std::memory_order_relaxed); }

    // What a WeakRef reads: whether the object still lives. Made on first use; shared by every
    // WeakRef of the object and by the object itself, and freed when the last of them lets go.
    struct Watch
    {
        bool alive = true;
        unsigned int holders = 1;
    };
    // The object's watch, with one more holder (the caller's).
    static Watch* watchOf(const Ref* object);
    static void releaseWatch(Watch* watch);

protected:
    Ref();
    // A copy is a new object: it gets its own count, id and script identity.
    Ref(const Ref& other);
    Ref& operator=(const Ref& other);

private:
    static unsigned int nextUniqueId();
    // Frees the object whose last reference went. Inside another such freeing (a destructor
    // letting go of what it held) the object waits in the thread's queue, which the outermost
    // freeing drains in one loop: a chain of holds of any length frees in constant stack.
    void freeUnheld();

    static std::atomic<unsigned long> s_linksMade;

    unsigned int _referenceCount = 1;
    // In the padding after the count, so that a Ref stays five words.
    unsigned int _scriptReferenceCount : 31 = 0;
    mutable unsigned int _everLinked : 1 = 0;
    mutable Watch* _watch = nullptr;

public:
    // Identity read and written by the script bridge, which needs the field addresses.
    // Unique for the whole run, starting at 1; the script side uses it as the reference id.
    unsigned int _ID;
    // 0 until the object is first pushed to a script; then the unique id.
    int _luaID = 0;
    // Peer object of a script engine that keeps one per native object.
    void* _scriptObject = nullptr;
};

} // namespace tesmo
