#pragma once

#include "core/Data.h"
#include "renderer/FontDefinition.h"

#include <cstdint>

namespace tesmo
{

// What the engine asks of the device: the screen's dots per inch, the accelerometer, and system-font
// text rasterised into a bitmap. Main thread only.
class Device
{
public:
    // Low four bits horizontal (1 left, 2 right, 3 centre), high four bits vertical (1 top, 2 bottom,
    // 3 centre).
    enum class TextAlign : uint8_t
    {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    Device() = delete;

    // Computed once per process.
    static int getDPI();

    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between samples.
    static void setAccelerometerInterval(float interval);

    // The text drawn in the definition's font, size, dimensions (0 on a side: unconstrained), fill
    // colour and stroke, word-wrapped and aligned by align: width x height x 4 bytes of RGBA8888 with
    // premultiplied alpha, rows from the top, and the flag set. A stroke pads every side by its size
    // rounded up. Null Data, outputs untouched, for a null or empty text, an unusable font or a
    // bitmap too large to make.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

} // namespace tesmo
