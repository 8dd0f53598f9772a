#pragma once

#include "core/Ref.h"

#include <cstddef>

namespace tesmo
{

// Keeps an object alive until the end of a scope in which a script or delegate it calls may drop
// the last reference to it. Null, or an object whose destructor runs (one that takes its children
// down on the way), is not held: holding it would free it a second time.
class KeepAlive
{
public:
    explicit KeepAlive(Ref* object)
        : _object(object != nullptr && object->getReferenceCount() > 0 ? object : nullptr)
    {
        if (_object != nullptr)
            _object->retain();
    }
    ~KeepAlive()
    {
        if (_object != nullptr)
            _object->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // Runs `call` with `object` held (the bound touch phases of the controls use it).
    template<class Object, class Call>
    static decltype(auto) whileHeld(Object* object, Call&& call)
    {
        KeepAlive keep(object);
        return call();
    }

    // Calls `call` on each object of the list, each held while its call runs. The calls may take
    // objects out of the list or add some: its size is read again after each.
    template<class List, class Call>
    static void forEachHeld(const List& objects, Call&& call)
    {
        for (size_t i = 0; i < objects.size(); ++i)
        {
            auto* object = objects.at(i);
            KeepAlive keep(object);
            call(object);
        }
    }

private:
    Ref* _object;
};

} // namespace tesmo
