#pragma once

#include "platform/linux/FrameClock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tesmo::platform
{

class Accelerometer;
class EventPump;
class FrameDriver;
class RunLoopTimer;

// The main thread's run loop: fires the display links attached to it and feeds
// them the input sources (the event pump and the accelerometer) that every tick
// pumps first. Links are held while they fire, so a link may be dropped, even
// destroyed by its owner, from inside its own tick. Main thread only.
class RunLoop
{
public:
    static RunLoop& main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The clock every link of this loop runs on. Links keep running on whatever
    // clock is set later, so tests may inject one at any time; null puts the
    // steady clock back. The injected clock is not owned.
    FrameClock& getClock();
    void setClock(FrameClock* clock);

    // Attaches a link (once) and gives it the loop's input sources.
    void addDisplayLink(std::shared_ptr<FrameDriver> link);
    // Detaches a link; the caller stops it.
    void removeDisplayLink(const FrameDriver* link);
    std::size_t getDisplayLinkCount() const { return links_.size(); }
    bool hasDisplayLink(const FrameDriver* link) const;

    // Attaches a timer (once); every pass fires it when it is due. Held while it fires, like links.
    void addTimer(std::shared_ptr<RunLoopTimer> timer);
    void removeTimer(const RunLoopTimer* timer);
    bool hasTimer(const RunLoopTimer* timer) const;

    // The sources every attached link, now and later, pumps on its ticks; null
    // detaches. Neither is owned.
    void setEventPump(EventPump* pump);
    EventPump* getEventPump() const { return pump_; }
    void setAccelerometer(Accelerometer* accelerometer);
    Accelerometer* getAccelerometer() const { return accelerometer_; }

    // Runs the work other threads queued on the MainThreadQueue, fires the timers
    // that are due, then every attached link that is due; returns how many links fired.
    int runOnce();

    // Runs until `shouldStop` says so, sleeping on the clock until the next tick.
    // With no running link the input sources are still pumped once per refresh,
    // and queued work and timers still run, so the background keeps working and
    // quitting always works.
    void runUntil(const std::function<bool()>& shouldStop);

private:
    class ForwardingClock;

    void pumpInputSources();
    void runQueuedWorkAndTimers();
    bool nextTickTime(double& time) const;
    void applySources(FrameDriver& link) const;

    std::unique_ptr<FrameClock> steadyClock_;
    std::unique_ptr<ForwardingClock> clock_;
    std::vector<std::shared_ptr<FrameDriver>> links_;
    std::vector<std::shared_ptr<RunLoopTimer>> timers_;
    EventPump* pump_ = nullptr;
    Accelerometer* accelerometer_ = nullptr;
};

} // namespace tesmo::platform
