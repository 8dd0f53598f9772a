/*
 * Gates a stream of gravity readings down to one handler call per interval. Readings reach a
 * single pending slot from pushSample or from an SDL sensor that poll reads first, and a newer one
 * overwrites an older one. poll is the only place that calls the handler, so nothing goes out
 * unless it is called regularly with a clock in seconds.
 */
#include "platform/linux/Accelerometer.h"

#include "core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace tesmo::platform
{

namespace
{

// Readings that fall a rounding error short of the interval still count.
constexpr double kIntervalTolerance = 1e-7;

} // namespace

Accelerometer::~Accelerometer()
{
    closeSensor();
}

void Accelerometer::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void Accelerometer::setEnabled(bool enabled)
{
    pending_.reset();
    lastDelivery_.reset();
    enabled_ = enabled;
    if (enabled)
        openSensor();
    else
        closeSensor();
}

void Accelerometer::setInterval(double seconds)
{
    // The negated test also catches NaN, which fails every comparison; infinity passes and is
    // clamped to kMaxInterval.
    if (!(seconds > 0.0))
    {
        log("Accelerometer interval %g is not a positive number; ignored", seconds);
        return;
    }
    interval_ = std::clamp(seconds, kMinInterval, kMaxInterval);
}

void Accelerometer::pushSample(const AccelerationSample& sample)
{
    if (enabled_)
        pending_ = sample;
}

void Accelerometer::poll(double now)
{
    if (!enabled_)
        return;
    readSensor(now);
    // The wait counts from the actual last delivery: with ticks of 1/60 s and an interval of 0.02,
    // 0.0167 is too early and 0.0333 delivers, so every second tick does.
    if (!pending_ || (lastDelivery_ && now - *lastDelivery_ + kIntervalTolerance < interval_))
        return;
    AccelerationSample sample = *pending_;
    pending_.reset();
    lastDelivery_ = now;
    // A copy, because the handler may replace itself.
    Handler handler = handler_;
    if (handler)
        handler(sample);
}

void Accelerometer::openSensor()
{
    if (sensor_ != nullptr)
        return;
    if (!sensorSystemStarted_)
    {
        sensorSystemStarted_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
        if (!sensorSystemStarted_)
            return; // no sensor support: pushed readings only
    }
    for (int index = 0; index < SDL_NumSensors(); ++index)
    {
        if (SDL_SensorGetDeviceType(index) != SDL_SENSOR_ACCEL)
            continue;
        sensor_ = SDL_SensorOpen(index);
        if (sensor_ == nullptr)
            log("Cannot open the accelerometer: %s", SDL_GetError());
        // The first accelerometer found settles the search, even when it fails to open.
        return;
    }
}

void Accelerometer::closeSensor()
{
    if (sensor_ != nullptr)
        SDL_SensorClose(sensor_);
    // Cleared so that the destructor can run this again after a disable.
    sensor_ = nullptr;
    if (sensorSystemStarted_)
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    sensorSystemStarted_ = false;
}

void Accelerometer::readSensor(double now)
{
    if (sensor_ == nullptr)
        return;
    SDL_SensorUpdate();
    float data[3] = {0.0f, 0.0f, 0.0f};
    if (SDL_SensorGetData(sensor_, data, 3) != 0)
        return;
    // SDL reports m/s^2 with gravity pointing up; readings here are in g pointing down.
    AccelerationSample sample;
    sample.x = -data[0] / SDL_STANDARD_GRAVITY;
    sample.y = -data[1] / SDL_STANDARD_GRAVITY;
    sample.z = -data[2] / SDL_STANDARD_GRAVITY;
    sample.timestamp = now;
    pending_ = sample;
}

} // namespace tesmo::platform
