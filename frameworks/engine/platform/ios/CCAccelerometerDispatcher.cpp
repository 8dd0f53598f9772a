/*
 * Carries accelerometer samples from the main run loop to the game's event listeners. The run loop
 * polls the motion manager, whose handler overwrites one reused Acceleration, turns it to the
 * interface's axes and dispatches it before returning. No sample arrives through this path until
 * updates are enabled, since enabling is what installs the handler.
 */
#include "platform/ios/CCAccelerometerDispatcher.h"

#include "core/Acceleration.h"
#include "core/Director.h"
#include "core/EventAcceleration.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "platform/linux/Accelerometer.h"
#include "platform/linux/DeviceInfo.h"
#include "platform/linux/RunLoop.h"

#include <utility>

namespace tesmo
{

namespace
{

CCAccelerometerDispatcher* s_sharedAccelerometerDispatcher = nullptr;

using Orientation = platform::DeviceInfo::InterfaceOrientation;

// Turns the device's x and y into the interface's, given the copied x0 and y0.
void reorient(Acceleration& acceleration, Orientation orientation)
{
    // Both are read before either is written, because a turned axis takes the other's old value.
    const double x0 = acceleration.x;
    const double y0 = acceleration.y;
    switch (orientation)
    {
    case Orientation::Portrait:
        break;
    case Orientation::PortraitUpsideDown:
        acceleration.x = -y0;
        acceleration.y = -x0;
        break;
    // For example, x 0.5 and y -1 become x 1 and y 0.5 here, and x -1 and y -0.5 in LandscapeLeft.
    case Orientation::LandscapeRight:
        acceleration.x = -y0;
        acceleration.y = x0;
        break;
    case Orientation::LandscapeLeft:
        acceleration.x = y0;
        acceleration.y = -x0;
        break;
    // The sample keeps the device's axes and is still dispatched.
    default:
        log("unknow orientation");
        break;
    }
}

} // namespace

CCAccelerometerDispatcher* CCAccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (s_sharedAccelerometerDispatcher == nullptr)
        s_sharedAccelerometerDispatcher = new CCAccelerometerDispatcher();
    return s_sharedAccelerometerDispatcher;
}

void CCAccelerometerDispatcher::destroyInstance()
{
    // The pointer is cleared before the destructor runs; deleting null does nothing when no
    // dispatcher exists.
    delete std::exchange(s_sharedAccelerometerDispatcher, nullptr);
}

CCAccelerometerDispatcher::CCAccelerometerDispatcher()
    : _acceleration(std::make_unique<Acceleration>()),
      _motionManager(std::make_unique<platform::Accelerometer>())
{
    // The run loop polls the motion manager on every tick, as the device's queue would deliver.
    platform::RunLoop::main().setAccelerometer(_motionManager.get());
}

CCAccelerometerDispatcher::~CCAccelerometerDispatcher()
{
    // The run loop was given a raw pointer, so it must be withdrawn before the motion manager is
    // destroyed, but only while it is still this one.
    platform::RunLoop& runLoop = platform::RunLoop::main();
    if (runLoop.getAccelerometer() == _motionManager.get())
        runLoop.setAccelerometer(nullptr);
    if (s_sharedAccelerometerDispatcher == this)
        s_sharedAccelerometerDispatcher = nullptr;
}

void CCAccelerometerDispatcher::setAccelerometerEnabled(bool enabled)
{
    if (enabled)
    {
        // The handler is set before the updates start, so the first sample finds it.
        _motionManager->setHandler([this](const platform::AccelerationSample& sample)
                                   { accelerometer(sample); });
        _motionManager->setEnabled(true);
    }
    else
    {
        _motionManager->setEnabled(false);
    }
}

void CCAccelerometerDispatcher::setAccelerometerInterval(float interval)
{
    _motionManager->setInterval(interval);
}

void CCAccelerometerDispatcher::accelerometer(const platform::AccelerationSample& sample)
{
    _acceleration->x = sample.x;
    _acceleration->y = sample.y;
    _acceleration->z = sample.z;
    _acceleration->timestamp = sample.timestamp;
    reorient(*_acceleration, platform::DeviceInfo::getInterfaceOrientation());

    // The event lives on the stack: listeners must not keep its address.
    EventAcceleration event(*_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace tesmo
