#pragma once

#include "core/Ref.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "renderer/FontDefinition.h"

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <map>
#include <string>

namespace tesmo
{

class GLProgram;
class Image;
struct _MipmapInfo;
typedef struct _MipmapInfo MipmapInfo;

// One GL 2D texture made from decoded pixels: an Image, raw pixels, pre-compressed mipmap
// levels or rendered text. Uncompressed pixels are converted to the requested format on the
// CPU before the upload. Main thread only, with the GL context current, except the pixel
// format table and convertDataToFormat.
class Texture2D : public Ref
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

    // Filters and wrap modes, GL enums.
    struct _TexParams
    {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };
    using TexParams = _TexParams;

    // The formats a texture can be made in. ETC, S3TC and ATC have no row: such data is decoded
    // to RGBA8888 before it gets here.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Bits per pixel of a format of the table; 0 for NONE and for formats without a row.
    static int getBitsPerPixelForFormat(PixelFormat format);

    // The format images are converted to when no format is asked for; AUTO keeps theirs.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Whether version-2 PVR files, which do not say, hold premultiplied colours.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Converts whole pixels of uncompressed data (see PixelFormatConversion.h) and returns the
    // format produced; *outData is data itself when nothing was converted, else a buffer from
    // the C allocator for the caller to free.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                           PixelFormat originFormat, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen);

    Texture2D();
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // One level of pixelsWide × pixelsHigh pixels; dataLen must cover them. The content size (in
    // pixels) is the part shown, when it fits in the pixels; otherwise it is the pixel size.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Uploads the levels, each half the size of the one before (never below 1). False, without
    // a log line, for no levels, a format without a table row, compressed data the GPU cannot
    // take, a level shorter than its pixels, or a GL error; the texture then holds no valid
    // content.
    bool initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // In the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE asks for the default alpha pixel format. False for no image, an image larger than
    // the GPU's maximum texture size, and a failed upload.
    bool initWithImage(Image* image, PixelFormat format);
    // Renders the text with the platform's system fonts. False for empty text, an unknown
    // vertical alignment, or when the platform renders nothing.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0),
                        TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);

    // Replaces a rectangle of level 0 with data in the texture's own format; false without a
    // GL texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    GLfloat getMaxS() const { return _maxS; }
    void setMaxS(GLfloat maxS) { _maxS = maxS; }
    GLfloat getMaxT() const { return _maxT; }
    void setMaxT(GLfloat maxT) { _maxT = maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points: the pixel size divided by the Director's content scale factor.
    Size getContentSize() const;

    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);

    // Of the texture's own format.
    unsigned int getBitsPerPixelForFormat() const;
    // The format's name; null for formats without one (BGRA8888 and PVRTC4A among them).
    const char* getStringForFormat() const;

    void setTexParameters(const TexParams& texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap();
    // Deletes the GL texture; the object stays and can be initialised again.
    void releaseGLTexture();

    // Immediate drawing with the texture's program and the Director's model-view matrix.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    virtual std::string getDescription() const;

private:
    bool uploadLevels(MipmapInfo* mipmaps, int mipmapsNum, const PixelFormatInfo& info, int pixelsWide,
                      int pixelsHigh);
    void applyFilters();
    void drawQuad(const GLfloat* vertices);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    GLfloat _maxS = 0.0f;
    GLfloat _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;

    // Built while the program loads; static initialisers elsewhere must not read it.
    static const PixelFormatInfoMap _pixelFormatInfoTables;
};

} // namespace tesmo
