#pragma once

#include "core/Acceleration.h"
#include "core/Event.h"

namespace tesmo
{

// Carries its own copy of the sample; listeners get a pointer to that copy.
class EventAcceleration : public Event
{
public:
    explicit EventAcceleration(const Acceleration& acceleration);
    ~EventAcceleration() override;

    Acceleration* getAcceleration() { return &_acceleration; }
    const Acceleration* getAcceleration() const { return &_acceleration; }

private:
    Acceleration _acceleration;
};

} // namespace tesmo
