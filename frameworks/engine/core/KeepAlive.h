#pragma once

#include "core/Ref.h"

namespace tesmo
{

// Keeps an object alive until the end of a scope in which a script or delegate it calls may drop
// the last reference to it.
class KeepAlive
{
public:
    explicit KeepAlive(Ref* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // Runs `call` with `object` held (the bound touch phases of the controls use it).
    template<class Object, class Call>
    static decltype(auto) whileHeld(Object* object, Call&& call)
    {
        KeepAlive keep(object);
        return call();
    }

private:
    Ref* _object;
};

} // namespace tesmo
