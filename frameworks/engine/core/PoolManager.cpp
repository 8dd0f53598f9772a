#include "core/PoolManager.h"

#include "core/Ref.h"

#include <algorithm>
#include <cassert>

namespace tesmo
{

namespace
{
constexpr size_t kReservedPools = 10;
} // namespace

PoolManager* PoolManager::s_singleInstance = nullptr;

PoolManager* PoolManager::getInstance()
{
    if (s_singleInstance == nullptr)
    {
        // Stored before the first pool exists, because that pool's constructor
        // pushes itself onto this very manager.
        s_singleInstance = new PoolManager();
        new AutoreleasePool("tesmo autorelease pool");
    }
    return s_singleInstance;
}

void PoolManager::destroyInstance()
{
    // The static stays set while the pools clear, so destructors that autorelease
    // still reach this manager's pools.
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager()
{
    _releasePoolStack.reserve(kReservedPools);
}

PoolManager::~PoolManager()
{
    while (!_releasePoolStack.empty())
        delete _releasePoolStack.back();
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    assert(!_releasePoolStack.empty());
    return _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(Ref* object) const
{
    return std::any_of(_releasePoolStack.begin(), _releasePoolStack.end(),
                       [object](const AutoreleasePool* pool) { return pool->contains(object); });
}

void PoolManager::push(AutoreleasePool* pool)
{
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop(AutoreleasePool* pool)
{
    assert(!_releasePoolStack.empty() && _releasePoolStack.back() == pool &&
           "autorelease pools must be destroyed in reverse order of construction");
    (void)pool;
    if (!_releasePoolStack.empty())
        _releasePoolStack.pop_back();
}

} // namespace tesmo
