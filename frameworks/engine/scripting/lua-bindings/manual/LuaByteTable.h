#pragma once

#include <cstddef>

struct lua_State;

namespace tesmo
{

// The longest byte table made: LuaJIT's array part holds at most 2^27 values.
constexpr size_t kMaxByteTableLength = size_t{1} << 26;

// Pushes an array table holding each byte as an integer 0 to 255 at positions 1 to length,
// written straight into a table made at its full size, so that building it costs only the
// table itself. False, with nothing pushed and a log line, when the bytes are too many or Lua
// runs out of memory.
bool pushByteTable(lua_State* L, const char* bytes, size_t length);

} // namespace tesmo
