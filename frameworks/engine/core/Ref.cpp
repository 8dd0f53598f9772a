#include "core/Ref.h"

#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"

#include <atomic>
#include <cassert>
#include <cstddef>

namespace tesmo
{

// A node's first cache line holds its Ref and what a visit reads first.
static_assert(sizeof(void*) != 8 || sizeof(Ref) == 40, "a Ref grew past five words");

std::atomic<unsigned long> Ref::s_linksMade{0};

unsigned int Ref::nextUniqueId()
{
    // Loader threads create objects too (never autoreleased, but they take an id).
    static std::atomic<unsigned int> uObjectCount{0};
    return uObjectCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

Ref::Ref() : _ID(nextUniqueId()) {}

Ref::Ref(const Ref& /*other*/) : Ref() {}

Ref& Ref::operator=(const Ref& /*other*/)
{
    return *this;
}

Ref::~Ref()
{
    if (_watch != nullptr)
    {
        _watch->alive = false;
        releaseWatch(_watch);
    }
    // Runs after every derived destructor, so the script side sees a fully torn-down object.
    // A Lua engine hears only of objects a script may hold; a JavaScript engine of every object.
    // Objects no script holds read nothing shared: loader threads drop such objects while the
    // main thread may be making or replacing the engine.
    if (_luaID == 0 && !ScriptEngineManager::isJavaScriptInstalled())
        return;
    ScriptEngineManager* manager = ScriptEngineManager::getInstanceIfCreated();
    ScriptEngineProtocol* engine = manager != nullptr ? manager->getScriptEngine() : nullptr;
    if (engine == nullptr)
        return;
    engine->removeScriptObjectByObject(this);
}

Ref::Watch* Ref::watchOf(const Ref* object)
{
    if (object->_watch == nullptr)
        object->_watch = new Watch; // the object's own hold
    ++object->_watch->holders;
    return object->_watch;
}

void Ref::releaseWatch(Watch* watch)
{
    if (--watch->holders == 0)
        delete watch;
}

void Ref::retain()
{
    assert(_referenceCount > 0 && "retain of a deleted object");
    ++_referenceCount;
}

void Ref::release()
{
    assert(_referenceCount > 0 && "release of a deleted object");
    --_referenceCount;
    if (_referenceCount == 0)
        freeUnheld();
}

namespace
{

// The objects whose last reference went while another object was being freed on this thread, in
// the order they went. Trivially destroyed, so that objects freed by static destructors after the
// thread's own objects are gone still find it; its storage beyond the first slots lives only
// while it drains.
struct FreeQueue
{
    // A power of two, as every capacity after it.
    static constexpr size_t kInlineSlots = 32;

    void push(Ref* object)
    {
        if (size == capacity)
            grow();
        slots[(head + size) & (capacity - 1)] = object;
        ++size;
    }
    Ref* pop()
    {
        Ref* object = slots[head];
        head = (head + 1) & (capacity - 1);
        --size;
        return object;
    }
    void grow()
    {
        auto* larger = new Ref*[capacity * 2];
        for (size_t i = 0; i < size; ++i)
            larger[i] = slots[(head + i) & (capacity - 1)];
        releaseStorage();
        slots = larger;
        capacity *= 2;
        head = 0;
    }
    void releaseStorage()
    {
        if (slots != inlineSlots)
            delete[] slots;
    }

    Ref** slots;
    size_t capacity;
    size_t head;
    size_t size;
    bool draining;
    Ref* inlineSlots[kInlineSlots];
};

thread_local FreeQueue t_freeQueue;

} // namespace

void Ref::freeUnheld()
{
    FreeQueue& queue = t_freeQueue;
    // Gone for the watchers from now on, though it may wait a while in the queue.
    if (_watch != nullptr)
        _watch->alive = false;
    if (queue.draining)
    {
        queue.push(this);
        return;
    }
    queue.draining = true;
    queue.slots = queue.inlineSlots;
    queue.capacity = FreeQueue::kInlineSlots;
    queue.head = 0;
    delete this;
    // One loop frees what the objects freed let go of, and what those let go of in turn.
    while (queue.size != 0)
        delete queue.pop();
    queue.releaseStorage();
    queue.slots = nullptr;
    queue.draining = false;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace tesmo
