#pragma once

#include "core/Data.h"
#include "renderer/FontDefinition.h"

#include <cstdint>

namespace tesmo
{

// The one road from textures to the platform's system-font renderer. align is the platform's
// text-alignment code (low nibble horizontal: 1 left, 2 right, 3 centre; high nibble vertical:
// 1 top, 2 bottom, 3 centre). On success: width × height × 4 bytes of RGBA8888, rows from the
// top, and whether the colours are premultiplied. On failure: null Data, outputs untouched.
//
// No platform renderer is wired in yet, so every request fails for now.
Data renderSystemFontText(const char* text, const FontDefinition& definition, uint8_t align, int* width,
                          int* height, bool* hasPremultipliedAlpha);

} // namespace tesmo
