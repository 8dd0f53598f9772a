/*
 * Reads touches, accelerometer samples and node tags from the real engine classes and installs
 * these functions as the Lua engine's readers.
 */
#include "scripting/lua-bindings/manual/LuaEventReaders.h"

#include "core/Acceleration.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/Touch.h"
#include "scripting/lua-bindings/manual/LuaEventAccess.h"

namespace tesmo
{

namespace
{

LuaTouchPoint touchPoint(Touch* touch)
{
    const Vec2 point = Director::getInstance()->convertToGL(touch->getLocationInView());
    return {point.x, point.y, touch->getID()};
}

LuaAccelerationSample accelerationSample(const Acceleration* acceleration)
{
    return {acceleration->x, acceleration->y, acceleration->z, acceleration->timestamp};
}

// Menu items reach the engine as the address of their Node part.
int nodeTag(const void* node)
{
    return static_cast<const Node*>(node)->getTag();
}

} // namespace

// The three readers go in with a single call, replacing whatever set was installed before, so any
// reader left out here would become null.
void installLuaEventReaders()
{
    LuaEventAccess access;
    access.touchPoint = touchPoint;
    access.accelerationSample = accelerationSample;
    access.nodeTag = nodeTag;
    setLuaEventAccess(access);
}

} // namespace tesmo
