#pragma once

namespace tesmo
{

class LuaStack;

// Gives the stack the script key and sign this build was configured with (the CMake settings
// TESMO_SCRIPT_KEY and TESMO_SCRIPT_SIGN, or TESMO_SCRIPT_KEY_FILE); false, changing nothing,
// for a build without them.
bool applyConfiguredScriptCipher(LuaStack& stack);

} // namespace tesmo
