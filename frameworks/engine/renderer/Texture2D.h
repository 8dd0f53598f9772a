#pragma once

#include <GLES2/gl2.h>

#include <map>

namespace tesmo
{

class Texture2D
{
public:
    // Pixel layouts of texture data; the numbers are stored and exchanged, keep them.
    enum class PixelFormat
    {
        AUTO = 0, // keep the source's format
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,   // intensity
        AI88 = 7, // intensity and alpha
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
        NONE = -1,
    };

    // How one pixel format is handed to GL; format and type are -1 for compressed data.
    struct PixelFormatInfo
    {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };

    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // The formats a texture can be made in. ETC, S3TC and ATC have no row: such data is decoded
    // to RGBA8888 before it gets here.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Bits per pixel of a format of the table; 0 for NONE and for formats without a row.
    static int getBitsPerPixelForFormat(PixelFormat format);

private:
    // Built while the program loads; static initialisers elsewhere must not read it.
    static const PixelFormatInfoMap _pixelFormatInfoTables;
};

} // namespace tesmo
