#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"

namespace tesmo::bindings
{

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

void ArgumentHolds::releaseAll()
{
    for (auto object = _more.rbegin(); object != _more.rend(); ++object)
        (*object)->release();
    while (_inPlaceCount > 0)
        _inPlace[--_inPlaceCount]->release();
}

} // namespace tesmo::bindings
