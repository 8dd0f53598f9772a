#pragma once

namespace tesmo::platform
{
class GLSurface;
}

namespace tesmo::bench
{

// The one offscreen GL surface (256 x 256) every GL benchmark of the program draws with, made
// current on each call since other benchmarks may have made their own views current meanwhile;
// null when no GL can be had (the benchmarks then skip).
platform::GLSurface* sharedSurface();

} // namespace tesmo::bench
