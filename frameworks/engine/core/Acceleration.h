#pragma once

#include "core/Ref.h"

namespace tesmo
{

// One accelerometer sample, along the device's axes.
class Acceleration : public Ref
{
public:
    Acceleration() = default;
    Acceleration(double xx, double yy, double zz, double time) : x(xx), y(yy), z(zz), timestamp(time) {}
    Acceleration(const Acceleration& other) = default;
    Acceleration& operator=(const Acceleration& other) = default;
    ~Acceleration() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Seconds.
    double timestamp = 0.0;
};

} // namespace tesmo
