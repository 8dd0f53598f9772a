/*
 * Paces frames on a clock: runUntil sleeps to the next tick time, poll fires the tick when it is
 * due, and a tick moves the schedule on, pumps input and then calls the callback. The clock, pump
 * and accelerometer are borrowed, so they must outlive their use here; invalidate lets go of the
 * last two.
 */
#include "platform/linux/FrameDriver.h"

#include "platform/linux/Accelerometer.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace tesmo::platform
{

namespace
{

// Clocks stepped by sums of 1/60 land a rounding error short of a tick time.
constexpr double kTickTolerance = 1e-7;

} // namespace

FrameDriver::FrameDriver(FrameClock& clock) : clock_(clock) {}

int FrameDriver::frameIntervalForSeconds(double seconds)
{
    double refreshes = seconds * 60.0;
    if (!(refreshes >= 1.0)) // also catches NaN
        return 1;
    // Compared before the cast, since a huge or infinite value does not fit an int. Below the cap,
    // 0.04 s gives 2.4 refreshes, cut to 2.
    if (refreshes >= kMaxFrameInterval)
        return kMaxFrameInterval;
    return static_cast<int>(refreshes);
}

void FrameDriver::setTickCallback(TickCallback callback)
{
    callback_ = std::move(callback);
}

void FrameDriver::setEventPump(EventPump* pump)
{
    pump_ = pump;
}

void FrameDriver::setAccelerometer(Accelerometer* accelerometer)
{
    accelerometer_ = accelerometer;
}

void FrameDriver::setAnimationInterval(double seconds)
{
    stop();
    frameInterval_ = frameIntervalForSeconds(seconds);
    start();
}

void FrameDriver::setFrameInterval(int refreshes)
{
    // At least 1, so the frame period is never zero and advancePastNow can divide by it.
    frameInterval_ = std::clamp(refreshes, 1, kMaxFrameInterval);
}

void FrameDriver::start()
{
    stop();
    running_ = true;
    nextTick_ = clock_.now() + framePeriod();
}

void FrameDriver::stop()
{
    running_ = false;
}

void FrameDriver::invalidate()
{
    stop();
    callback_ = nullptr;
    pump_ = nullptr;
    accelerometer_ = nullptr;
}

double FrameDriver::framePeriod() const
{
    return frameInterval_ * kRefreshPeriod;
}

void FrameDriver::advancePastNow(double now)
{
    double period = framePeriod();
    double behind = now - nextTick_;
    // Steps by whole periods, so late ticks stay on the same grid. With a period of 1/60 s, a tick
    // due at 1.0 and now at 1.04, the delay is 2.4 periods: 2 + 1 periods are added and the next
    // tick is due at 1.05.
    nextTick_ += (std::floor(behind / period + kTickTolerance) + 1.0) * period;
}

void FrameDriver::pumpInput()
{
    if (pump_ != nullptr)
        pump_->pump();
    // Tested only after the pump has run, as a handler called from it may have invalidated the
    // driver.
    if (accelerometer_ != nullptr)
        accelerometer_->poll(clock_.now());
}

bool FrameDriver::poll()
{
    double now = clock_.now();
    if (!running_ || now + kTickTolerance < nextTick_)
        return false;
    // Moved on before the callback runs, so a restart from inside it stands.
    advancePastNow(now);
    ++tickCount_;
    pumpInput();
    // A copy, because the callback may invalidate the driver (shutdown does).
    TickCallback callback = callback_;
    if (callback)
        callback();
    return true;
}

void FrameDriver::runUntil(const std::function<bool()>& shouldStop)
{
    while (!shouldStop())
    {
        if (running_)
        {
            clock_.sleepUntil(nextTick_);
            poll();
        }
        else
        {
            clock_.sleepUntil(clock_.now() + kRefreshPeriod);
            pumpInput();
        }
    }
}

} // namespace tesmo::platform
