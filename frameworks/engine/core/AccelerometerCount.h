#pragma once

namespace tesmo
{

// Counts a request for the device accelerometer (enabled) or the end of one: the device runs
// while any layer or input delegate has asked for it, and stops with the last one's end.
void countAccelerometerLayer(bool enabled);

} // namespace tesmo
