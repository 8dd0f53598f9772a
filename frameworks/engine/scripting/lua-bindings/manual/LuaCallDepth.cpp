/*
 * Counts nested levels: enter adds one unless the bound is reached, and leave must follow each
 * successful enter.
 */
#include "scripting/lua-bindings/manual/LuaCallDepth.h"

namespace tesmo::bindings
{

namespace
{

int depth = 0;

} // namespace

bool LuaCallDepth::enter()
{
    if (depth >= kMaxNested)
        return false;
    ++depth;
    return true;
}

void LuaCallDepth::leave()
{
    --depth;
}

bool LuaCallDepth::inside()
{
    return depth > 0;
}

} // namespace tesmo::bindings
