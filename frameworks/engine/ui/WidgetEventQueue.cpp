#include "ui/WidgetEventQueue.h"

#include "core/Director.h"
#include "core/ReentryGuard.h"
#include "core/Scheduler.h"
#include "ui/Widget.h"

#include <utility>
#include <vector>

namespace tesmo::ui
{

namespace
{

struct HeldEvent
{
    Widget* sender; // retained while held
    std::function<void()> event;
};

int s_visitDepth = 0;
std::vector<HeldEvent> s_held;
bool s_flushScheduled = false;
Director* s_hookedDirector = nullptr;
// The scheduler's key for the flush; its address is all that counts.
int s_flushTarget = 0;

void scheduleFlush()
{
    if (s_flushScheduled)
        return;
    Director* director = Director::getInstance();
    if (s_hookedDirector != director)
    {
        s_hookedDirector = director;
        director->addShutdownHook(
            []
            {
                WidgetEventQueue::clear();
                s_hookedDirector = nullptr;
            });
    }
    // Before every other per-frame update but the actions: the held events are the oldest news.
    director->getScheduler()->schedulePerFrame([](float) { WidgetEventQueue::flush(); }, &s_flushTarget,
                                               Scheduler::PRIORITY_NON_SYSTEM_MIN, false);
    s_flushScheduled = true;
}

// A handler making its own widget raise an event again (a text field's update, a page view's
// turning) is not called inside itself; what it set stays.
void deliver(Widget* sender, const std::function<void()>& event)
{
    ReentryGuard guard(sender, "Widget events", "Widget: an event");
    if (guard.entered())
        event();
}

void unscheduleFlush()
{
    if (!s_flushScheduled)
        return;
    s_flushScheduled = false;
    if (Director* director = Director::getInstanceIfCreated())
        director->getScheduler()->unscheduleUpdate(&s_flushTarget);
}

} // namespace

WidgetEventQueue::VisitScope::VisitScope()
{
    ++s_visitDepth;
}

WidgetEventQueue::VisitScope::~VisitScope()
{
    --s_visitDepth;
}

bool WidgetEventQueue::isVisitRunning()
{
    return s_visitDepth > 0;
}

void WidgetEventQueue::send(Widget* sender, std::function<void()> event)
{
    if (sender == nullptr || !event)
        return;
    if (isVisitRunning())
    {
        sender->retain();
        s_held.push_back(HeldEvent{sender, std::move(event)});
        scheduleFlush();
        return;
    }
    sender->retain();
    deliver(sender, event);
    sender->release();
}

std::size_t WidgetEventQueue::getHeldCount()
{
    return s_held.size();
}

void WidgetEventQueue::flush()
{
    unscheduleFlush();
    // Events held by a visit that a handler runs wait for the next update.
    std::vector<HeldEvent> due;
    due.swap(s_held);
    for (HeldEvent& held : due)
    {
        if (held.sender->isRunning())
            deliver(held.sender, held.event);
        held.event = nullptr;
        held.sender->release();
        held.sender = nullptr;
    }
}

void WidgetEventQueue::clear()
{
    unscheduleFlush();
    std::vector<HeldEvent> dropped;
    dropped.swap(s_held);
    for (HeldEvent& held : dropped)
    {
        held.event = nullptr;
        held.sender->release();
    }
}

} // namespace tesmo::ui
