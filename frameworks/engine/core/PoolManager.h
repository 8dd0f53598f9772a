#pragma once

#include "core/AutoreleasePool.h"

#include <vector>

namespace tesmo
{

class Ref;

// The stack of autorelease pools. Its first pool, "tesmo autorelease pool", is
// created with the manager and lives as long as it.
class PoolManager
{
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(Ref* object) const;
    size_t getPoolCount() const { return _releasePoolStack.size(); }

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

    static PoolManager* s_singleInstance;

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace tesmo
