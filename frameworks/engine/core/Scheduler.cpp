/*
 * Runs the timed work of a frame: per-frame updates by priority, then the interval timers of each
 * target, then script timers, then functions queued by other threads. Updates sit in three linked
 * lists, with a hash from target to list entry; timers sit in one array per target, found through
 * a second hash. Callbacks may schedule and unschedule freely, so removal during a frame works by
 * marks and extra references: whatever the walk still stands on is kept until the walk has moved
 * past it. Targets are plain addresses used as keys.
 */
#include "core/Scheduler.h"

#include "core/Log.h"
#include "core/SchedulerScriptHandlerEntry.h"
#include "core/TimeFactor.h"
#include "core/TimerScriptHandler.h"
#include "core/TimerTargetSelector.h"
#include "core/ccArray.h"

#include <uthash.h>
#include <utlist.h>

namespace tesmo
{

namespace
{

// Only the starting room: addTimer appends with a resize, so an eleventh timer still fits.
constexpr ssize_t kTimersPerTarget = 10;
constexpr size_t kScriptEntriesReserved = 20;
constexpr size_t kFunctionsReserved = 30;

} // namespace

// One per-frame call-back, linked into the list of its priority class.
struct Scheduler::ListEntry
{
    // The list macros of utlist expect links with the names prev and next.
    ListEntry* prev = nullptr;
    ListEntry* next = nullptr;
    SchedulerFunc callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    // Set instead of unlinking while update runs. runUpdates skips a marked entry,
    // removeMarkedUpdates frees it at the end of the frame, and scheduling the target again before
    // then clears the mark.
    bool markedForDeletion = false;
};

// Finds a target's per-frame entry and the list that holds it.
struct Scheduler::HashUpdateEntry
{
    // The address of the list's head rather than the head, since unlinking the first entry has to
    // change it.
    ListEntry** list = nullptr;
    ListEntry* entry = nullptr;
    void* target = nullptr;
    // The link fields of uthash, whose short macros expect this name.
    UT_hash_handle hh{};
};

// A target's timers, with the walk position the frame needs when timers are
// removed while they run.
struct Scheduler::HashTimerEntry
{
    ccArray* timers = nullptr;
    void* target = nullptr;
    int timerIndex = 0;
    Timer* currentTimer = nullptr;
    // The running timer has left the array and lives on an extra reference, which runTimers drops
    // after its update.
    bool currentTimerSalvaged = false;
    // Holds for all of the target's timers together. While it is set they get no update call, so
    // paused time is not counted.
    bool paused = false;
    UT_hash_handle hh{};
};

Scheduler::Scheduler() : _scriptHandlerEntries(kScriptEntriesReserved)
{
    _functionsToPerform.reserve(kFunctionsReserved);
    _functionsBeingPerformed.reserve(kFunctionsReserved);
}

Scheduler::~Scheduler()
{
    unscheduleAll();
}

// ---- interval timers

namespace
{

// The index of the first timer of the type that matches, or -1; no timers at all is no match.
// A target holds one timer per selector or key, so the first is the only one.
template<typename TimerType, typename Matches>
int findTimerIndex(const ccArray* timers, const Matches& matches)
{
    if (timers == nullptr)
        return -1;
    for (int i = 0; i < timers->count; ++i)
    {
        // One array mixes selector timers and keyed timers; those of the other type are passed
        // over.
        auto* timer = dynamic_cast<TimerType*>(timers->items[i]);
        if (timer != nullptr && matches(*timer))
            return i;
    }
    return -1;
}

template<typename TimerType, typename Matches>
TimerType* findTimer(const ccArray* timers, const Matches& matches)
{
    const int index = findTimerIndex<TimerType>(timers, matches);
    // The type was already checked by the search, and an index that is not negative also means the
    // array exists.
    return index < 0 ? nullptr : static_cast<TimerType*>(timers->items[index]);
}

auto sameSelectorAs(ScheduleSelector selector)
{
    return [selector](const TimerTargetSelector& timer) { return timer.getSelector() == selector; };
}

auto sameKeyAs(const std::string& key)
{
    // Holds the key by reference, so the matcher must not outlive the caller's string.
    return [&key](const TimerTargetCallback& timer) { return timer.getKey() == key; };
}

} // namespace

Scheduler::HashTimerEntry* Scheduler::findTimerEntry(const void* target) const
{
    HashTimerEntry* element = nullptr;
    // The macro wants the address of the pointer, as the address value itself is the key. A null
    // target finds nothing, since no entry is ever made for one.
    HASH_FIND_PTR(_hashForTimers, &target, element);
    return element;
}

// Returns the target's entry with an array ready for use, or null when the array cannot be made.
// The paused flag counts only for a new entry: a timer added with paused false to a paused target
// waits for resumeTarget like the others.
Scheduler::HashTimerEntry* Scheduler::timerEntryFor(void* target, bool paused)
{
    HashTimerEntry* element = findTimerEntry(target);
    if (element == nullptr)
    {
        element = new HashTimerEntry();
        element->target = target;
        element->paused = paused;
        HASH_ADD_PTR(_hashForTimers, target, element);
    }
    if (element->timers == nullptr)
    {
        element->timers = ccArrayNew(kTimersPerTarget);
        if (element->timers == nullptr)
        {
            removeTimerEntry(element);
            return nullptr;
        }
    }
    return element;
}

// The array takes its own reference and the caller then releases the one it got from new. If the
// append fails, that release frees the timer.
void Scheduler::addTimer(HashTimerEntry* element, Timer* timer)
{
    if (!ccArrayAppendObjectWithResize(element->timers, timer))
        log("Scheduler: out of memory for a timer");
}

// Takes one timer out without upsetting the walk in runTimers. If the timer at index 2 is running
// and the one at 1 is removed, the rest move down and timerIndex becomes 1; the loop's increment
// then gives 2, where the timer formerly at 3 now stands. Outside a walk the index does not
// matter, as each walk starts at 0. The element may be freed here, so callers must not use it
// afterwards.
void Scheduler::removeTimerAt(HashTimerEntry* element, int index)
{
    auto* timer = static_cast<Timer*>(element->timers->items[index]);
    // A timer removed while it runs stays alive until its update returns.
    if (timer == element->currentTimer && !element->currentTimerSalvaged)
    {
        timer->retain();
        element->currentTimerSalvaged = true;
    }
    // The array's reference is dropped last, once the element is consistent: a timer's
    // destruction may run arbitrary code (a callback's captures).
    ccArrayRemoveObjectAtIndex(element->timers, index, false);

    // Keeps the frame's walk on the timer that followed the removed one.
    if (element->timerIndex >= index)
        element->timerIndex--;

    if (element->timers->count == 0)
    {
        // The entry runTimers stands on must outlive this call; it is only flagged, and runTimers
        // frees it once its timers are done.
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeTimerEntry(element);
    }
    timer->release();
}

void Scheduler::removeTimerEntry(HashTimerEntry* element)
{
    ccArrayFree(element->timers);
    HASH_DEL(_hashForTimers, element);
    delete element;
}

// Empties the target's array and frees its entry, or flags the entry when runTimers stands on it.
// In that case the count drops to 0, which ends the timer loop after the running timer unless new
// timers are scheduled meanwhile.
void Scheduler::removeAllTimersOf(HashTimerEntry* element)
{
    if (element->timers != nullptr)
    {
        // A timer already taken out by removeTimerAt has its extra reference; a second one would
        // never be released, since runTimers drops just one.
        if (element->currentTimer != nullptr && !element->currentTimerSalvaged &&
            ccArrayContainsObject(element->timers, element->currentTimer))
        {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        ccArrayRemoveAllObjects(element->timers);
    }

    if (_currentTarget == element)
        _currentTargetSalvaged = true;
    else
        removeTimerEntry(element);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused)
{
    if (selector == nullptr || target == nullptr)
    {
        log("Scheduler: a timer needs a selector and a target");
        return;
    }
    HashTimerEntry* element = timerEntryFor(target, paused);
    if (element == nullptr)
        return;

    // Scheduling a selector again keeps its timer and passes on the new interval alone: a second
    // call with repeat 3 and a delay leaves a timer that repeats for ever as it was in those
    // respects.
    if (auto* existing = findTimer<TimerTargetSelector>(element->timers, sameSelectorAs(selector)))
    {
        existing->setInterval(interval);
        return;
    }

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    addTimer(element, timer);
    timer->release();
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    if (!callback || target == nullptr || key.empty())
    {
        log("Scheduler: a timer needs a function, a target and a key");
        return;
    }
    HashTimerEntry* element = timerEntryFor(target, paused);
    if (element == nullptr)
        return;

    // The key alone tells the target's callback timers apart. Another function given under a key
    // in use is not taken up; the first one stays, with the new interval.
    if (auto* existing = findTimer<TimerTargetCallback>(element->timers, sameKeyAs(key)))
    {
        existing->setInterval(interval);
        return;
    }

    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    addTimer(element, timer);
    timer->release();
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target)
{
    if (selector == nullptr || target == nullptr)
        return;
    HashTimerEntry* element = findTimerEntry(target);
    if (element == nullptr)
        return;
    const int index = findTimerIndex<TimerTargetSelector>(element->timers, sameSelectorAs(selector));
    // Comes last because removing the target's only timer may free the element.
    if (index >= 0)
        removeTimerAt(element, index);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (key.empty() || target == nullptr)
        return;
    HashTimerEntry* element = findTimerEntry(target);
    if (element == nullptr)
        return;
    const int index = findTimerIndex<TimerTargetCallback>(element->timers, sameKeyAs(key));
    if (index >= 0)
        removeTimerAt(element, index);
}

bool Scheduler::isScheduled(ScheduleSelector selector, Ref* target) const
{
    // A paused timer still counts as scheduled.
    const HashTimerEntry* element = findTimerEntry(target);
    return selector != nullptr && element != nullptr &&
           findTimerIndex<TimerTargetSelector>(element->timers, sameSelectorAs(selector)) >= 0;
}

bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    const HashTimerEntry* element = findTimerEntry(target);
    return !key.empty() && element != nullptr &&
           findTimerIndex<TimerTargetCallback>(element->timers, sameKeyAs(key)) >= 0;
}

// ---- per-frame updates

Scheduler::HashUpdateEntry* Scheduler::findUpdateEntry(const void* target) const
{
    HashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    return element;
}

// Keeps one per-frame entry for a target. Outside a frame, a new priority replaces the entry,
// callback included; the same priority only sets the paused flag and leaves the callback first
// given.
void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused)
{
    if (target == nullptr || !callback)
    {
        log("Scheduler: a per-frame update needs a function and a target");
        return;
    }
    if (HashUpdateEntry* existing = findUpdateEntry(target))
    {
        // The lists are being walked while update() runs: a new priority would move the
        // entry under the walk, so it waits for a call outside the frame.
        if (existing->entry->priority == priority || _updateHashLocked)
        {
            // Takes back an unscheduleUpdate made earlier in the same frame.
            existing->entry->markedForDeletion = false;
            existing->entry->paused = paused;
            return;
        }
        // The lists are not being walked here, so the old entry goes at once and the one added
        // below is the target's only one.
        unscheduleUpdate(target);
    }

    // Entries of priority 0 are all equal, so appending keeps their order without a search.
    if (priority == 0)
        appendIn(&_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(&_updatesPosList, callback, target, priority, paused);
}

void Scheduler::priorityIn(ListEntry** list, const SchedulerFunc& callback, void* target, int priority,
                           bool paused)
{
    auto* entry = new ListEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first entry of a greater priority, so equal priorities keep their order.
    ListEntry* successor = *list;
    // With priorities -10, -5, -5 in the list, a new -7 stops at the first -5 and goes before it,
    // while a new -5 passes all three and is appended.
    while (successor != nullptr && successor->priority <= priority)
        successor = successor->next;
    if (successor != nullptr)
        DL_PREPEND_ELEM(*list, successor, entry);
    else
        DL_APPEND(*list, entry);

    auto* element = new HashUpdateEntry();
    element->list = list;
    element->entry = entry;
    element->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, element);
}

void Scheduler::appendIn(ListEntry** list, const SchedulerFunc& callback, void* target, bool paused)
{
    auto* entry = new ListEntry();
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    DL_APPEND(*list, entry);

    auto* element = new HashUpdateEntry();
    element->list = list;
    element->entry = entry;
    element->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, element);
}

// Unlinks and frees both the list entry and its hash element, so the entry passed in is gone on
// return. The hash is needed because an entry does not know which list holds it.
void Scheduler::removeUpdateFromHash(ListEntry* entry)
{
    HashUpdateEntry* element = findUpdateEntry(entry->target);
    if (element == nullptr)
        return;
    // The element leads to the list and the entry, so it is freed last.
    DL_DELETE(*element->list, element->entry);
    HASH_DEL(_hashForUpdates, element);
    delete element->entry;
    delete element;
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (target == nullptr)
        return;
    HashUpdateEntry* element = findUpdateEntry(target);
    if (element == nullptr)
        return;
    // During a frame the walk in runUpdates already holds a pointer to the following entry, which
    // may be this one; freeing it now would leave that pointer dangling.
    if (_updateHashLocked)
        element->entry->markedForDeletion = true;
    else
        removeUpdateFromHash(element->entry);
}

// The head is passed by value: removals change the scheduler's own head through the hash element,
// while this walk goes on by the link saved beforehand. With a minimum of 5, priorities 5 and 9 go
// and 1 stays.
void Scheduler::unscheduleUpdatesFrom(ListEntry* list, int minPriority)
{
    ListEntry* entry = nullptr;
    ListEntry* next = nullptr;
    DL_FOREACH_SAFE(list, entry, next)
    {
        if (entry->priority >= minPriority)
            unscheduleUpdate(entry->target);
    }
}

// ---- bulk and state

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (target == nullptr)
        return;
    // Script timers carry no target and are left alone.
    if (HashTimerEntry* element = findTimerEntry(target))
        removeAllTimersOf(element);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    // Timers have no priority: all go. A target's per-frame update goes only by its own priority.
    for (HashTimerEntry* element = _hashForTimers; element != nullptr;)
    {
        // Read first, as removing the timers usually frees the element.
        auto* next = static_cast<HashTimerEntry*>(element->hh.next);
        removeAllTimersOf(element);
        element = next;
    }

    // A list is skipped when none of its priorities can reach the minimum: with 0, the negative
    // updates stay while those of priority 0 and above go.
    if (minPriority < 0)
        unscheduleUpdatesFrom(_updatesNegList, minPriority);
    if (minPriority <= 0)
        unscheduleUpdatesFrom(_updates0List, minPriority);
    unscheduleUpdatesFrom(_updatesPosList, minPriority);

    if (_runningScriptTimers)
    {
        // The script timers are being walked; the walk erases marked entries itself.
        for (SchedulerScriptHandlerEntry* entry : _scriptHandlerEntries)
            entry->markForDeletion();
    }
    else
    {
        _scriptHandlerEntries.clear();
    }
}

void Scheduler::pauseTarget(void* target)
{
    if (target == nullptr)
        return;
    // Only existing entries are flagged. Pausing a target with nothing scheduled is not remembered
    // for what it schedules later.
    if (HashTimerEntry* element = findTimerEntry(target))
        element->paused = true;
    if (HashUpdateEntry* element = findUpdateEntry(target))
        element->entry->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (target == nullptr)
        return;
    if (HashTimerEntry* element = findTimerEntry(target))
        element->paused = false;
    if (HashUpdateEntry* element = findUpdateEntry(target))
        element->entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const
{
    // The timers' flag decides when the target has both kinds of entry. The two can differ, since
    // each starts from the flag of the call that made it.
    if (const HashTimerEntry* element = findTimerEntry(target))
        return element->paused;
    if (const HashUpdateEntry* element = findUpdateEntry(target))
        return element->entry->paused;
    return false;
}

// ---- script timers

unsigned int Scheduler::scheduleScriptFunc(int handler, float interval, bool paused)
{
    SchedulerScriptHandlerEntry* entry = SchedulerScriptHandlerEntry::create(handler, interval, paused);
    _scriptHandlerEntries.pushBack(entry);
    // The id is what unscheduleScriptEntry takes to find this entry again.
    return static_cast<unsigned int>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID)
{
    // Marks the entry without erasing it, at any time; the next pass of runScriptTimers that
    // reaches it erases it instead of running it. An unknown id does nothing.
    for (auto it = _scriptHandlerEntries.rbegin(); it != _scriptHandlerEntries.rend(); ++it)
    {
        if (static_cast<unsigned int>((*it)->getEntryId()) == scheduleScriptEntryID)
        {
            (*it)->markForDeletion();
            return;
        }
    }
}

// ---- other threads

void Scheduler::performFunctionInMainThread(const std::function<void()>& function)
{
    std::lock_guard<std::mutex> lock(_performMutex);
    // Runs on the thread that calls update, at the end of the current frame if the queue has not
    // been taken yet, otherwise in the next.
    _functionsToPerform.push_back(function);
}

// ---- the frame

void Scheduler::setTimeScale(float timeScale)
{
    // A factor that is not accepted leaves the previous scale in force.
    if (TimeFactor::accept(timeScale, "Scheduler::setTimeScale"))
        _timeScale = timeScale;
}

void Scheduler::update(float dt)
{
    // From here until the marked entries are freed, unscheduleUpdate only marks, so no callback
    // can free an entry of the lists being walked.
    _updateHashLocked = true;
    // Scales everything below, script timers included: at 0.5, a frame of 0.02 counts as 0.01.
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    runUpdates(_updatesNegList, dt);
    runUpdates(_updates0List, dt);
    runUpdates(_updatesPosList, dt);

    runTimers(dt);

    // Waits for the timers too, as their callbacks may also mark updates.
    removeMarkedUpdates(_updatesNegList);
    removeMarkedUpdates(_updates0List);
    removeMarkedUpdates(_updatesPosList);

    _updateHashLocked = false;
    // Left set, it would make a later removal for this target flag the entry for a walk that is
    // over instead of freeing it. Script callbacks, which run next, may remove timers.
    _currentTarget = nullptr;

    runScriptTimers(dt);
    runFunctionsFromOtherThreads();
}

void Scheduler::runUpdates(ListEntry* list, float dt)
{
    ListEntry* entry = nullptr;
    ListEntry* next = nullptr;
    // The following entry is read before the callback runs, so an update inserted directly behind
    // the running one has its first turn in the next frame.
    DL_FOREACH_SAFE(list, entry, next)
    {
        if (!entry->paused && !entry->markedForDeletion)
            entry->callback(dt);
    }
}

void Scheduler::removeMarkedUpdates(ListEntry* list)
{
    ListEntry* entry = nullptr;
    ListEntry* next = nullptr;
    DL_FOREACH_SAFE(list, entry, next)
    {
        if (entry->markedForDeletion)
            removeUpdateFromHash(entry);
    }
}

// Walks the targets and, within each, its timers, keeping the position in members so that
// removeTimerAt and removeAllTimersOf can correct it from inside a callback.
void Scheduler::runTimers(float dt)
{
    for (HashTimerEntry* element = _hashForTimers; element != nullptr;)
    {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused)
        {
            // The count is read again after every timer: timers may come and go meanwhile.
            for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex)
            {
                element->currentTimer = static_cast<Timer*>(element->timers->items[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Drops the reference added at removal, which may delete the timer, so nothing
                // touches it after this.
                if (element->currentTimerSalvaged)
                    element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }

        // Read after the timers ran, since a callback may have removed the following target, and
        // before this element may be freed.
        auto* next = static_cast<HashTimerEntry*>(element->hh.next);
        // The count is checked as well because a callback may remove the last timer and then
        // schedule another; the entry is then in use again and stays.
        if (_currentTargetSalvaged && element->timers->count == 0)
            removeTimerEntry(element);
        element = next;
    }
}

void Scheduler::runScriptTimers(float dt)
{
    // By index, last to first: a script may schedule new timers (appended behind the
    // walk) while one runs; removals during the walk only mark.
    _runningScriptTimers = true;
    for (size_t i = _scriptHandlerEntries.size(); i-- > 0;)
    {
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        // Going down, an erase shifts only entries already passed. If the entry at 3 marks the one
        // at 1, that one is erased in this pass; if the one at 1 marks the one at 3, it goes in
        // the next.
        if (entry->isMarkedForDeletion())
            _scriptHandlerEntries.erase(i);
        else if (!entry->isPaused())
            entry->getTimer()->update(dt);
    }
    _runningScriptTimers = false;
}

void Scheduler::runFunctionsFromOtherThreads()
{
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        if (_functionsToPerform.empty())
            return;
        // The vector swapped in is empty, thanks to the clear at the end of the last run, so the
        // queue starts afresh and the lock is held only briefly.
        _functionsToPerform.swap(_functionsBeingPerformed);
    }
    // Outside the lock: a function may queue more, which then run in the next frame.
    for (const std::function<void()>& function : _functionsBeingPerformed)
        function();
    _functionsBeingPerformed.clear();
}

} // namespace tesmo
