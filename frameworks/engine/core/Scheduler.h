#pragma once

#include "core/Ref.h"
#include "core/Timer.h"
#include "core/TimerTargetCallback.h"
#include "core/Vector.h"

#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tesmo
{

class SchedulerScriptHandlerEntry;

// The engine's clock-driven call-back hub. Once per frame update() runs, in this
// order: the per-frame updates (negative, zero, then positive priority), the
// per-target interval timers, the script timers, and the functions other threads
// queued with performFunctionInMainThread. Everything but that queue is main-thread only.
//
// Targets are never retained; a target must unschedule itself before it dies.
class Scheduler : public Ref
{
public:
    // The ActionManager's priority: runs before every other per-frame update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // The lowest priority left for everyone else.
    static constexpr int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

    Scheduler();
    ~Scheduler() override;

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Multiplies every delta time that update() hands on; 1 by default. A scale that is not
    // finite or beyond TimeFactor::kLargest either way is refused with a log line.
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale);

    // One frame; dt in seconds.
    void update(float dt);

    // Interval timers of member functions. Interval 0 fires every frame; a timer fires
    // repeat + 1 times (kRepeatForever: until unscheduled), the first after delay seconds.
    // Scheduling a selector the target already has only replaces its interval. A target's
    // first timer sets the target's paused flag; later ones keep it.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);
    // The same for a function known by (target, key).
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    // A null target or selector, or an empty key, is ignored.
    void unschedule(ScheduleSelector selector, Ref* target);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(ScheduleSelector selector, Ref* target) const;
    bool isScheduled(const std::string& key, void* target) const;

    // Calls target->update(dt) every frame. Lower priorities run first; equal ones in
    // the order they were scheduled.
    template<class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // One per-frame call-back per target. Scheduling a target again changes its paused flag
    // and, outside update(), its priority; the call-back stays the first one.
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Every timer and the per-frame update of the target.
    void unscheduleAllForTarget(void* target);
    // Everything, script timers included.
    void unscheduleAll();
    // Every timer, the per-frame updates of at least minPriority, and every script timer.
    void unscheduleAllWithMinPriority(int minPriority);

    // Stops or restarts the target's timers and per-frame update; elapsed times are kept.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // A script function called with the elapsed seconds every interval, until
    // unscheduleScriptEntry with the returned entry id.
    unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
    // Takes effect in the next frame; an unknown id is ignored.
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Runs the function on the main thread at the end of the next update(). Any thread.
    void performFunctionInMainThread(const std::function<void()>& function);

private:
    struct ListEntry;
    struct HashUpdateEntry;
    struct HashTimerEntry;

    HashTimerEntry* findTimerEntry(const void* target) const;
    HashTimerEntry* timerEntryFor(void* target, bool paused);
    void addTimer(HashTimerEntry* element, Timer* timer);
    void removeTimerAt(HashTimerEntry* element, int index);
    void removeTimerEntry(HashTimerEntry* element);
    void removeAllTimersOf(HashTimerEntry* element);

    HashUpdateEntry* findUpdateEntry(const void* target) const;
    void priorityIn(ListEntry** list, const SchedulerFunc& callback, void* target, int priority, bool paused);
    void appendIn(ListEntry** list, const SchedulerFunc& callback, void* target, bool paused);
    void removeUpdateFromHash(ListEntry* entry);
    void runUpdates(ListEntry* list, float dt);
    void removeMarkedUpdates(ListEntry* list);
    void unscheduleUpdatesFrom(ListEntry* list, int minPriority);

    void runTimers(float dt);
    void runScriptTimers(float dt);
    void runFunctionsFromOtherThreads();

    float _timeScale = 1.0f;

    ListEntry* _updatesNegList = nullptr;
    ListEntry* _updates0List = nullptr;
    ListEntry* _updatesPosList = nullptr;
    HashUpdateEntry* _hashForUpdates = nullptr;
    HashTimerEntry* _hashForTimers = nullptr;
    HashTimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    Vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;
    // Set while the script timers run: removals then only mark, as entries are being walked.
    bool _runningScriptTimers = false;

    std::vector<std::function<void()>> _functionsToPerform;
    // The queue taken out by the frame; kept to reuse its storage.
    std::vector<std::function<void()>> _functionsBeingPerformed;
    std::mutex _performMutex;
};

} // namespace tesmo
