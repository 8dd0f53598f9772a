#pragma once

#include <functional>
#include <optional>

struct _SDL_Sensor;

namespace tesmo::platform
{

// One reading in units of gravity, axes as on a phone held upright in portrait
// (x right, y up, z out of the screen; at rest the reading points down: y = -1
// upright, z = -1 lying face up); timestamp in seconds.
struct AccelerationSample
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

// Stand-in for the motion manager: while enabled, hands the newest reading to the
// handler at most once per update interval. Readings come from pushSample (tests,
// other sources) and from SDL's first accelerometer sensor when the machine has
// one. Main thread only; the frame driver polls it on every tick.
class Accelerometer
{
public:
    static constexpr double kDefaultInterval = 1.0 / 60.0;
    static constexpr double kMinInterval = 0.01;
    static constexpr double kMaxInterval = 1.0;

    using Handler = std::function<void(const AccelerationSample&)>;

    Accelerometer() = default;
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    void setHandler(Handler handler);

    // Enabling starts the updates (again: the next reading goes out at once);
    // disabling stops them and drops a reading not yet handed out.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Seconds between readings, kept within kMinInterval..kMaxInterval; a value that
    // is not a positive number is ignored.
    void setInterval(double seconds);
    double getInterval() const { return interval_; }

    // A new reading; the newest one not yet handed out wins. Ignored while disabled.
    void pushSample(const AccelerationSample& sample);

    // Reads the sensor, then hands out the pending reading when the interval has
    // passed since the last one.
    void poll(double now);

    bool hasSensor() const { return sensor_ != nullptr; }

private:
    void openSensor();
    void closeSensor();
    void readSensor(double now);

    Handler handler_;
    bool enabled_ = false;
    double interval_ = kDefaultInterval;
    std::optional<AccelerationSample> pending_;
    std::optional<double> lastDelivery_;
    _SDL_Sensor* sensor_ = nullptr;
    bool sensorSystemStarted_ = false;
};

} // namespace tesmo::platform
