#pragma once

// What the tolua-style functions of the older script interface share: their argument errors,
// the objects their arguments hold, and the legacy containers' conversions.

#include "core/Value.h"
#include "core/Vector.h"
#include "core/__Array.h"

#include <lua.hpp>
#include <optional>
#include <sys/types.h>
#include <tolua++.h>

namespace tesmo::bindings::deprecated
{

// Raises "#ferror in function '<name>'.", completed by tolua++ with the failing argument.
// Never returns; the caller holds no object that needs destroying.
int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error);

// Raises "invalid 'self' in function '<name>'". Never returns.
int raiseInvalidSelf(lua_State* L, const char* name);

// The engine object an argument holds once tolua++'s test let it through (an object of
// "cc.Ref" or a type derived from it); null for nil, an absent value and a dead object.
Ref* objectAt(lua_State* L, int position);

// The legacy array an argument holds; null for nil, a dead array or anything else.
__Array* arrayAt(lua_State* L, int position);

// A count from a script: truncated and saturated to the unsigned 32-bit range, NaN as 0.
uint32_t countAt(lua_State* L, int position);

// An index from a script, checked as a number before truncation: NaN, a negative number and
// one not below the limit are refused with a log line naming the function.
std::optional<ssize_t> indexBelow(lua_State* L, int position, ssize_t limit, const char* function);

// Appends every element whose dynamic class is T, skipping null and other elements. False,
// with the vector untouched, for an empty array.
template<class T>
bool array_to_vector_t_deprecated(const __Array& array, Vector<T*>& out)
{
    if (array.count() == 0)
        return false;
    out.clear();
    for (ssize_t i = 0; i < array.count(); ++i)
    {
        if (auto* element = dynamic_cast<T*>(array.getObjectAtIndex(i)))
            out.pushBack(element);
    }
    return true;
}

// The strings and boxed numbers of the array as values; other elements are skipped. False,
// untouched, for an empty array.
bool array_to_valuevector_deprecated(const __Array& array, ValueVector& out);

} // namespace tesmo::bindings::deprecated

namespace tesmo::bindings::deprecated
{

// The tests of a tolua-style function, position by position from 1, in tolua++'s terms (nil
// passes for objects, strings and booleans, not for numbers and tables).
class ToluaArguments
{
public:
    ToluaArguments(lua_State* L, const char* function) : _L(L), _function(function) {}

    // Position 1: an object of the type (or derived), or nil.
    ToluaArguments& self(const char* type) { return object(type); }
    // Position 1: the class table of the type.
    ToluaArguments& classTable(const char* type)
    {
        return test([type](lua_State* L, int at, tolua_Error* error) { return tolua_isusertable(L, at, type, 0, error); });
    }
    ToluaArguments& object(const char* type = "cc.Ref")
    {
        return test([type](lua_State* L, int at, tolua_Error* error) { return tolua_isusertype(L, at, type, 0, error); });
    }
    ToluaArguments& number()
    {
        return test([](lua_State* L, int at, tolua_Error* error) { return tolua_isnumber(L, at, 0, error); });
    }
    ToluaArguments& string()
    {
        return test([](lua_State* L, int at, tolua_Error* error) { return tolua_isstring(L, at, 0, error); });
    }
    ToluaArguments& optionalBoolean()
    {
        return test([](lua_State* L, int at, tolua_Error* error) { return tolua_isboolean(L, at, 1, error); });
    }
    ToluaArguments& table()
    {
        return test([](lua_State* L, int at, tolua_Error* error) { return tolua_istable(L, at, 0, error); });
    }

    // True when every test passed and nothing follows the last position.
    bool matched()
    {
        if (_matched && !tolua_isnoobj(_L, _next, &_error))
            _matched = false;
        return _matched;
    }

    // Raises the function's argument error unless matched.
    void require()
    {
        if (!matched())
            raiseArgumentError(_L, _function, &_error);
    }

private:
    // Tests run only while all before them passed, so the error names the first failure.
    template<class Test>
    ToluaArguments& test(Test passes)
    {
        if (_matched)
        {
            _matched = passes(_L, _next, &_error) != 0;
            ++_next;
        }
        return *this;
    }

    lua_State* _L;
    const char* _function;
    tolua_Error _error{};
    int _next = 1;
    bool _matched = true;
};

} // namespace tesmo::bindings::deprecated

namespace tesmo::bindings::deprecated
{

// The parts of the registration, each into the module table on top of the stack.
void registerValueClasses(lua_State* L);
void registerLegacyArray(lua_State* L);
void registerLegacyString(lua_State* L);
void registerMatrixFunctions(lua_State* L);

// "tolua.cast": the object at 1 typed as the class named at 2, or nil.
int castObject(lua_State* L);

} // namespace tesmo::bindings::deprecated
