#pragma once

#include <string>
#include <vector>

namespace tesmo
{

class Ref;

// A queue of deferred releases. Pools form a stack in the PoolManager: a pool
// pushes itself when constructed and pops itself when destroyed, so they must
// be destroyed in reverse order of construction.
class AutoreleasePool
{
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Queues one deferred release; the pool takes no reference of its own.
    void addObject(Ref* object);
    // Releases every queued entry once, in queue order, then empties the queue.
    void clear();

    bool contains(Ref* object) const;
    bool isClearing() const { return _isClearing; }
    size_t size() const { return _managedObjects.size(); }
    size_t capacity() const { return _managedObjects.capacity(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
    bool _isClearing = false;
};

} // namespace tesmo
