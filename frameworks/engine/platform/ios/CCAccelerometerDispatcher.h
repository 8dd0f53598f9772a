#pragma once

#include <memory>

namespace tesmo
{

class Acceleration;

namespace platform
{
class Accelerometer;
struct AccelerationSample;
} // namespace platform

// Owns the motion manager and turns each of its samples into an EventAcceleration, turned to the
// user interface's orientation, dispatched through the Director's EventDispatcher. Main thread only.
class CCAccelerometerDispatcher
{
public:
    // The shared dispatcher, created on first use (the name is spelled this way).
    static CCAccelerometerDispatcher* sharedAccelerometerDispather();
    // Ends the shared dispatcher: its updates stop; the next use makes a fresh one.
    static void destroyInstance();

    ~CCAccelerometerDispatcher();
    CCAccelerometerDispatcher(const CCAccelerometerDispatcher&) = delete;
    CCAccelerometerDispatcher& operator=(const CCAccelerometerDispatcher&) = delete;

    // True (re)starts the updates, false stops them.
    void setAccelerometerEnabled(bool enabled);
    // Seconds between samples; until set, the motion manager's default applies.
    void setAccelerometerInterval(float interval);

    // One sample from the motion manager: reoriented and dispatched at once.
    void accelerometer(const platform::AccelerationSample& sample);

    // The last sample as dispatched.
    const Acceleration& getAcceleration() const { return *_acceleration; }
    platform::Accelerometer& getMotionManager() { return *_motionManager; }

private:
    CCAccelerometerDispatcher();

    std::unique_ptr<Acceleration> _acceleration;
    std::unique_ptr<platform::Accelerometer> _motionManager;
};

} // namespace tesmo
