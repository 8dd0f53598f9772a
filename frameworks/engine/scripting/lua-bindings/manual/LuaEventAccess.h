#pragma once

namespace tesmo
{

class Touch;
class Acceleration;

// The few facts the Lua engine reads out of engine types that it knows only by declaration:
// where a touch is, what an accelerometer sample holds, what tag a menu item carries. The
// engine installs the readers of LuaEventReaders when it is created; until a reader is
// installed, the events that need it call nothing and give 0.
struct LuaTouchPoint
{
    float x; // the current location in view, converted to GL coordinates by the Director
    float y;
    int id;
};

struct LuaAccelerationSample
{
    double x;
    double y;
    double z;
    double timestamp;
};

struct LuaEventAccess
{
    LuaTouchPoint (*touchPoint)(Touch* touch) = nullptr;
    LuaAccelerationSample (*accelerationSample)(const Acceleration* acceleration) = nullptr;
    // The tag of a menu item (a Node).
    int (*nodeTag)(const void* node) = nullptr;
};

void setLuaEventAccess(const LuaEventAccess& access);
const LuaEventAccess& luaEventAccess();

} // namespace tesmo
