#pragma once

#include <cmath>
#include <limits>
#include <lua.hpp>
#include <string>

// Small pieces shared by the conversions between engine values and Lua values. Every helper
// leaves the Lua stack as it found it and never converts a value in its stack slot.

namespace tesmo::luaconv
{

// The absolute stack position that the index names, or 0 when it names no value on the stack
// (an index above the top, below the bottom, or a pseudo-index).
int stackSlot(lua_State* L, int index);

// True for a number or a string that reads as one, whose value goes to out.
bool readNumber(lua_State* L, int slot, double* out);

// The text of the string or number at the slot, converted from a copy so that a number in the
// slot stays a number; embedded zero bytes are kept.
std::string readText(lua_State* L, int slot);

// True for a string or a number.
bool isText(lua_State* L, int slot);

// The table's length without metamethods, limited to the positions the Lua API can address.
int arrayLength(lua_State* L, int tableSlot);

// Truncates toward zero into Int, saturating at its ends; NaN gives 0.
template<class Int>
Int truncateSaturating(double value)
{
    using Limits = std::numeric_limits<Int>;
    if (std::isnan(value))
        return 0;
    // Both bounds are powers of two (or 0), so they are exact doubles.
    const double lowest = static_cast<double>(Limits::min());
    const double aboveHighest = std::ldexp(1.0, Limits::digits);
    if (value <= lowest)
        return Limits::min();
    if (value >= aboveHighest)
        return Limits::max();
    return static_cast<Int>(value);
}

// Pushes table[key], read with metamethods, and returns its stack position.
int pushField(lua_State* L, int tableSlot, const char* key);

// table[key] as a number by Lua's conversion: a number, a numeric string, else 0.
double fieldNumber(lua_State* L, int tableSlot, const char* key);

// Stores the value on top of the stack as table[key] without metamethods and pops it.
void setField(lua_State* L, const char* key);
void setNumberField(lua_State* L, const char* key, double value);
void setStringField(lua_State* L, const char* key, const std::string& value);
void setBooleanField(lua_State* L, const char* key, bool value);

} // namespace tesmo::luaconv
