#pragma once

#include "core/Ref.h"

#include <lua.hpp>
#include <type_traits>
#include <vector>

namespace tesmo::bindings
{

// Converting a table argument reads it with its metamethods (a point's fields, the object an
// instance table stands for), so script code may run between the moment a binding has found an
// object and the moment it calls it, and that code may drop the last reference to the object. A
// binding whose arguments may be tables holds the object it is called on and each object
// argument, from the moment it has them until it returns. Only script code can free them, and
// only a table argument runs any: when no argument is a table, nothing is held, and the call
// pays one look at its arguments' kinds. A binding with a table argument is also a level of
// nesting, as a handler call is: its conversions may call back into script code that calls it
// again, and past the bound the call raises the script error "handlers nested too deep".
class ArgumentHolds
{
public:
    // The arguments are the values from firstArgument to the top of the stack.
    explicit ArgumentHolds(lua_State* L, int firstArgument = 2) : _active(anyTable(L, firstArgument))
    {
        if (_active)
            enterNesting(L);
    }
    ~ArgumentHolds()
    {
        if (_active)
            releaseAllAndLeave();
    }
    ArgumentHolds(const ArgumentHolds&) = delete;
    ArgumentHolds& operator=(const ArgumentHolds&) = delete;

    // Holds the object (nothing for null, or for an object that is no Ref) and hands it back.
    template<class T>
    T* hold(T* object)
    {
        if (_active && object != nullptr)
        {
            if constexpr (std::is_base_of_v<Ref, T>)
                holdRef(object);
            else if constexpr (std::is_polymorphic_v<T>)
                holdRef(dynamic_cast<Ref*>(object));
        }
        return object;
    }

    // Wraps an object argument's conversion: holds what it stored, passes on whether it converted.
    template<class T>
    bool holdConverted(bool converted, T* const& object)
    {
        if (converted)
            hold(object);
        return converted;
    }

private:
    static bool anyTable(lua_State* L, int firstArgument)
    {
        const int top = lua_gettop(L);
        for (int slot = firstArgument; slot <= top; ++slot)
        {
            if (lua_type(L, slot) == LUA_TTABLE)
                return true;
        }
        return false;
    }

    // Raises the script error, without entering, at the bound.
    static void enterNesting(lua_State* L);
    void holdRef(Ref* object);
    void releaseAllAndLeave();

    static constexpr int kInPlace = 6;
    Ref* _inPlace[kInPlace];
    int _inPlaceCount = 0;
    std::vector<Ref*> _more;
    bool _active;
};

} // namespace tesmo::bindings
