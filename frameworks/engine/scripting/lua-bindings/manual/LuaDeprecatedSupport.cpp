/*
 * Reads the arguments of tolua-style Lua functions and turns legacy arrays into current value
 * types. Positions on the Lua stack become object pointers, counts or checked indices, with null
 * or an empty optional standing for what cannot be used. The two raise functions leave through a
 * Lua error instead.
 */
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"

#include "core/LegacyValues.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/__String.h"

#include <cmath>
#include <cstdio>

namespace tesmo::bindings::deprecated
{

int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error)
{
    // A buffer on the stack: lua_error unwinds through this frame.
    char message[160];
    std::snprintf(message, sizeof message, "#ferror in function '%s'.", name);
    tolua_error(L, message, error);
    return 0;
}

int raiseInvalidSelf(lua_State* L, const char* name)
{
    char message[160];
    std::snprintf(message, sizeof message, "invalid 'self' in function '%s'", name);
    return luaL_error(L, "%s", message);
}

Ref* objectAt(lua_State* L, int position)
{
    return static_cast<Ref*>(tolua_tousertype(L, position, nullptr));
}

__Array* arrayAt(lua_State* L, int position)
{
    // A null from objectAt stays null through the cast, so one null check covers every rejected
    // argument.
    return dynamic_cast<__Array*>(objectAt(L, position));
}

uint32_t countAt(lua_State* L, int position)
{
    return truncateToUnsigned(lua_tonumber(L, position));
}

std::optional<ssize_t> indexBelow(lua_State* L, int position, ssize_t limit, const char* function)
{
    const double index = lua_tonumber(L, position);
    // NaN fails the first test.
    if (!(index >= 0.0) || index >= static_cast<double>(limit))
    {
        log("%s: index %g is outside the array (%zd allowed)", function, index, limit);
        return std::nullopt;
    }
    // Truncation comes after the range test: with a limit of 3, 2.9 becomes 2, while 3.0 and -0.5
    // are refused.
    return static_cast<ssize_t>(index);
}

bool array_to_valuevector_deprecated(const __Array& array, ValueVector& out)
{
    // Only an empty array leaves out as it was. A non-empty array without convertible elements
    // still clears it and returns true.
    if (array.count() == 0)
        return false;
    out.clear();
    for (ssize_t i = 0; i < array.count(); ++i)
    {
        // A null element fails every cast below and is skipped, so later values move up and
        // positions may differ from the array's.
        Ref* element = array.getObjectAtIndex(i);
        if (const auto* text = dynamic_cast<const __String*>(element))
            out.emplace_back(text->text);
        else if (const auto* number = dynamic_cast<const __Double*>(element))
            out.emplace_back(number->getValue());
        else if (const auto* number = dynamic_cast<const __Float*>(element))
            out.emplace_back(number->getValue());
        else if (const auto* number = dynamic_cast<const __Integer*>(element))
            out.emplace_back(number->getValue());
        else if (const auto* flag = dynamic_cast<const __Bool*>(element))
            out.emplace_back(flag->getValue());
    }
    return true;
}

} // namespace tesmo::bindings::deprecated
