#pragma once

namespace tesmo
{

// Installs the readers through which the Lua engine learns where a touch is (in GL
// coordinates, by the Director), what an accelerometer sample holds and what tag a menu item
// carries, so that layer touches, accelerometer samples and menu clicks reach scripts.
void installLuaEventReaders();

} // namespace tesmo
