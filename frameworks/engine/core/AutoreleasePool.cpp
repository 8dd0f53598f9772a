#include "core/AutoreleasePool.h"

#include "core/PoolManager.h"
#include "core/Ref.h"

#include <algorithm>

namespace tesmo
{

namespace
{
constexpr size_t kReservedEntries = 150;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name)
{
    _managedObjects.reserve(kReservedEntries);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    // A destructor running inside the clear may autorelease into this pool or even
    // ask for another clear. Walking by index keeps the walk valid when the queue
    // grows, and such late entries are released in this same pass, exactly once.
    if (_isClearing)
        return;
    _isClearing = true;
    for (size_t i = 0; i < _managedObjects.size(); ++i)
        _managedObjects[i]->release();
    _managedObjects.clear();
    _isClearing = false;
}

bool AutoreleasePool::contains(Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

} // namespace tesmo
