#pragma once

namespace tesmo
{

// The presets' built-in dot, a PNG made at build time: 32 x 32 RGBA, white, alpha 239 on the
// four centre texels falling smoothly to 0 at the edge.
extern const unsigned char particle_dot_png[];
// Its length in bytes.
unsigned int particle_dot_len();

} // namespace tesmo
