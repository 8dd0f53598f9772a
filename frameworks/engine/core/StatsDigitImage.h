#pragma once

namespace tesmo
{

// The statistics overlay's digit image, a PNG made at build time: 999 x 128 RGBA
// pixels of 12 x 32 cells from "." on, glyphs in the first row only.
extern const unsigned char cc_fps_images_png[];
// Its length in bytes.
unsigned int cc_fps_images_len();

} // namespace tesmo
