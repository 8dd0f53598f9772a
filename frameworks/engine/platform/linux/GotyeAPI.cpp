#include "platform/linux/GotyeAPI.h"

namespace gotyeapi
{

GotyeAPI* GotyeAPI::getInstance()
{
    static GotyeAPI instance;
    return &instance;
}

void GotyeAPI::mainLoop()
{
    ++_mainLoopCount;
}

} // namespace gotyeapi
