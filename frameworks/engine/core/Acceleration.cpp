/*
 * Defines the accelerometer sample's destructor out of line, in one place.
 */
#include "core/Acceleration.h"

namespace tesmo
{

Acceleration::~Acceleration() = default;

} // namespace tesmo
