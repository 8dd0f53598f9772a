/*
 * Hands the script stack the key and sign compiled into this build; the preprocessor makes the
 * choice, so it cannot change at run time.
 */
#include "scripting/lua-bindings/manual/ScriptCipherSettings.h"

#include "scripting/lua-bindings/manual/LuaStack.h"

#if defined(TESMO_HAS_SCRIPT_CIPHER_VALUES)
#include "scripting/ScriptCipherValues.h"
#endif

namespace tesmo
{

bool applyConfiguredScriptCipher(LuaStack& stack)
{
#if defined(TESMO_HAS_SCRIPT_CIPHER_VALUES)
    stack.setXXTEAKeyAndSign(reinterpret_cast<const char*>(kConfiguredScriptKey),
                             static_cast<int>(sizeof(kConfiguredScriptKey)),
                             reinterpret_cast<const char*>(kConfiguredScriptSign),
                             static_cast<int>(sizeof(kConfiguredScriptSign)));
    return true;
#else
    (void)stack;
    return false;
#endif
}

} // namespace tesmo
