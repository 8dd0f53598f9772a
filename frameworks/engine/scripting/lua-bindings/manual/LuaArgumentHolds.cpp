#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"

#include "core/CallNesting.h"

namespace tesmo::bindings
{

void ArgumentHolds::enterNesting(lua_State* L)
{
    if (CallNesting::enterConversion())
        return;
    // Raised as it stands, without the calling script's position, as a refused handler call is.
    lua_pushstring(L, CallNesting::kRefusedMessage);
    lua_error(L);
}

void ArgumentHolds::holdRef(Ref* object)
{
    if (object == nullptr)
        return;
    object->retain();
    if (_inPlaceCount < kInPlace)
        _inPlace[_inPlaceCount++] = object;
    else
        _more.push_back(object);
}

void ArgumentHolds::releaseAllAndLeave()
{
    for (auto object = _more.rbegin(); object != _more.rend(); ++object)
        (*object)->release();
    while (_inPlaceCount > 0)
        _inPlace[--_inPlaceCount]->release();
    CallNesting::leaveConversion();
}

} // namespace tesmo::bindings
