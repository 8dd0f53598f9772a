/*
 * Ties a script function id to a timer built for it; on destruction the timer is released first,
 * then the base destructor gives the id back to the script engine.
 */
#include "core/SchedulerScriptHandlerEntry.h"

#include "core/TimerScriptHandler.h"

namespace tesmo
{

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    auto* entry = new SchedulerScriptHandlerEntry(handler);
    entry->init(interval, paused);
    entry->autorelease();
    return entry;
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry()
{
    if (_timer != nullptr)
        _timer->release();
}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused)
{
    // The destructor releases this reference, so init may run only once per entry.
    _timer = new TimerScriptHandler();
    _timer->initWithScriptHandler(_handler, interval);
    _paused = paused;
    return true;
}

} // namespace tesmo
