/*
 * Ties registration to a delegate's lifetime and forwards attach and detach requests to the shared
 * dispatcher.
 */
#include "core/IMEDelegate.h"

#include "core/Constants.h"
#include "core/IMEDispatcher.h"

namespace tesmo
{

IMEDelegate::IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    // Avoids sharedDispatcher, which at exit could return an already destroyed object.
    IMEDispatcher::forgetDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText()
{
    return STD_STRING_EMPTY;
}

} // namespace tesmo
