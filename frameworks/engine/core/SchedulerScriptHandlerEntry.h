#pragma once

#include "core/ScriptHandlerEntry.h"

namespace tesmo
{

class TimerScriptHandler;

// A script timer held by the Scheduler: the script function id, its timer and the
// scheduler's flags for it.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry
{
public:
    // Autoreleased; the timer fires every interval seconds.
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);

    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }
    // The scheduler erases a marked entry in its next frame.
    void markForDeletion() { _markedForDeletion = true; }

protected:
    explicit SchedulerScriptHandlerEntry(int handler);

    bool init(float interval, bool paused);

private:
    TimerScriptHandler* _timer = nullptr;
    bool _paused = false;
    bool _markedForDeletion = false;
};

} // namespace tesmo
