#pragma once

// Registers the shell's script-callable classes (MyPlatform, TalkingDataLog, DataEyeLog,
// AppUtils) with the NativeClassRegistry; only registered classes exist for the scripts'
// LuaObjcBridge. The launch calls it before any script runs; calling it again changes nothing.
void registerShellNativeClasses();
