/*
 * Has each of the shell's script-callable classes add its own class methods to the registry, one
 * class after another.
 */
#include "proj.ios_mac/sharefiles/ShellNativeClasses.h"

#include "proj.ios_mac/sharefiles/AppUtils.h"
#include "proj.ios_mac/sharefiles/DataEyeLog.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "proj.ios_mac/sharefiles/TalkingDataLog.h"

void registerShellNativeClasses()
{
    MyPlatform::registerNativeClass();
    TalkingDataLog::registerNativeClass();
    DataEyeLog::registerNativeClass();
    AppUtils::registerNativeClass();
}
