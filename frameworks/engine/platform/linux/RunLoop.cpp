/*
 * Drives display links and timers from one clock. runUntil sleeps until the earliest link tick and
 * calls runOnce, which drains queued work, polls the timers and then polls the links; with no
 * running link it pumps the input sources itself. Links and timers are held by shared pointer but
 * found by raw address, and the loop's current input sources are passed on to each link it holds.
 */
#include "platform/linux/RunLoop.h"

#include "platform/linux/Accelerometer.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/FrameDriver.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/RunLoopTimer.h"
#include "platform/linux/SteadyFrameClock.h"

#include <algorithm>

namespace tesmo::platform
{

// Links are made with this clock and keep it for life; it passes every call on
// to the clock set now.
class RunLoop::ForwardingClock : public FrameClock
{
public:
    explicit ForwardingClock(FrameClock* target) : target_(target) {}

    double now() const override { return target_->now(); }
    void sleepUntil(double time) override { target_->sleepUntil(time); }
    void setTarget(FrameClock* target) { target_ = target; }

private:
    FrameClock* target_;
};

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

// clock_ takes its first target from steadyClock_, so steadyClock_ must stay declared before
// clock_ in the class.
RunLoop::RunLoop()
    : steadyClock_(std::make_unique<SteadyFrameClock>()),
      clock_(std::make_unique<ForwardingClock>(steadyClock_.get()))
{
}

RunLoop::~RunLoop() = default;

FrameClock& RunLoop::getClock()
{
    return *clock_;
}

void RunLoop::setClock(FrameClock* clock)
{
    // Only the target changes, so references handed out by getClock() stay valid. An injected
    // clock must outlive its use here, or be replaced by passing null first.
    clock_->setTarget(clock != nullptr ? clock : steadyClock_.get());
}

void RunLoop::addDisplayLink(std::shared_ptr<FrameDriver> link)
{
    if (link == nullptr || hasDisplayLink(link.get()))
        return;
    // A link added after setEventPump or setAccelerometer gets the current sources here; links
    // already attached get them from those setters.
    applySources(*link);
    links_.push_back(std::move(link));
}

void RunLoop::removeDisplayLink(const FrameDriver* link)
{
    std::erase_if(links_, [link](const std::shared_ptr<FrameDriver>& held) { return held.get() == link; });
}

bool RunLoop::hasDisplayLink(const FrameDriver* link) const
{
    return std::any_of(links_.begin(), links_.end(),
                       [link](const std::shared_ptr<FrameDriver>& held) { return held.get() == link; });
}

void RunLoop::addTimer(std::shared_ptr<RunLoopTimer> timer)
{
    if (timer == nullptr || hasTimer(timer.get()))
        return;
    timers_.push_back(std::move(timer));
}

void RunLoop::removeTimer(const RunLoopTimer* timer)
{
    std::erase_if(timers_,
                  [timer](const std::shared_ptr<RunLoopTimer>& held) { return held.get() == timer; });
}

bool RunLoop::hasTimer(const RunLoopTimer* timer) const
{
    return std::any_of(timers_.begin(), timers_.end(),
                       [timer](const std::shared_ptr<RunLoopTimer>& held) { return held.get() == timer; });
}

void RunLoop::setEventPump(EventPump* pump)
{
    pump_ = pump;
    for (const std::shared_ptr<FrameDriver>& link : links_)
        applySources(*link);
}

void RunLoop::setAccelerometer(Accelerometer* accelerometer)
{
    accelerometer_ = accelerometer;
    for (const std::shared_ptr<FrameDriver>& link : links_)
        applySources(*link);
}

void RunLoop::applySources(FrameDriver& link) const
{
    link.setEventPump(pump_);
    link.setAccelerometer(accelerometer_);
}

void RunLoop::runQueuedWorkAndTimers()
{
    // Work other threads handed over (audio notices, network answers) runs here, as on the
    // device's main loop.
    MainThreadQueue::getInstance().drain();
    // A callback may add or remove timers, which would upset iteration over timers_ itself. The
    // copy also keeps a removed timer alive, the hasTimer test stops it firing later in this pass,
    // and a timer added now waits for the next pass.
    const std::vector<std::shared_ptr<RunLoopTimer>> timers = timers_;
    for (const std::shared_ptr<RunLoopTimer>& timer : timers)
    {
        if (hasTimer(timer.get()))
            timer->poll();
    }
}

int RunLoop::runOnce()
{
    // This comes before the links are copied, so a link attached by queued work or a timer can
    // already fire in this pass.
    runQueuedWorkAndTimers();
    // A copy: ticks add and drop links, and the copy keeps each one alive while it fires.
    std::vector<std::shared_ptr<FrameDriver>> links = links_;
    int fired = 0;
    for (const std::shared_ptr<FrameDriver>& link : links)
    {
        // One dropped by an earlier tick of this pass no longer fires.
        if (hasDisplayLink(link.get()) && link->poll())
            ++fired;
    }
    return fired;
}

bool RunLoop::nextTickTime(double& time) const
{
    bool found = false;
    for (const std::shared_ptr<FrameDriver>& link : links_)
    {
        if (!link->isRunning())
            continue;
        // The first running link sets the time and later ones can only lower it: ticks at 2.5 and
        // 2.1 give 2.1. With no running link the caller's value is left untouched.
        time = found ? std::min(time, link->getNextTickTime()) : link->getNextTickTime();
        found = true;
    }
    return found;
}

void RunLoop::pumpInputSources()
{
    if (pump_ != nullptr)
        pump_->pump();
    if (accelerometer_ != nullptr)
        accelerometer_->poll(clock_->now());
}

void RunLoop::runUntil(const std::function<bool()>& shouldStop)
{
    // The stop test runs only between passes, so a request made during a tick takes effect once
    // that whole pass is done.
    while (!shouldStop())
    {
        double tickTime = 0.0;
        if (nextTickTime(tickTime))
        {
            // Only links decide when to wake. A timer that falls due during this sleep fires in
            // the pass that follows it.
            clock_->sleepUntil(tickTime);
            runOnce();
        }
        else
        {
            // No link will pump the sources here, so the loop wakes after one refresh period and
            // does it. Without this, input that should stop the loop would not be read.
            clock_->sleepUntil(clock_->now() + FrameDriver::kRefreshPeriod);
            pumpInputSources();
            runQueuedWorkAndTimers();
        }
    }
}

} // namespace tesmo::platform
