#pragma once

// Drives the Director's scheduler from a test, for work that finishes on a later frame
// (downloads, sockets, background loads).

#include "core/Director.h"
#include "core/Scheduler.h"

#include <chrono>
#include <thread>

namespace tesmo::test
{

// Runs frames until the condition holds or the bound (ten seconds unless given) passes.
template<class Condition>
bool runFramesUntil(Condition condition, std::chrono::seconds bound = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Director::getInstance()->getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs a few more frames, for notices that must not come.
inline void runFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        Director::getInstance()->getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace tesmo::test
