#include "core/Ref.h"

#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"

#include <atomic>
#include <cassert>

namespace tesmo
{

// A node's first cache line holds its Ref and what a visit reads first.
static_assert(sizeof(void*) != 8 || sizeof(Ref) == 40, "a Ref grew past five words");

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
        delete this;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace tesmo
