/*
 * Builds a GL texture from images, raw pixels, mipmap levels or rendered text, then updates,
 * configures and draws it. The init methods all end in initWithMipmaps, which checks the input,
 * replaces the GL name, uploads the levels and resets size, texture coordinates, premultiplied
 * flag and shader program; its callers therefore set their own content size and alpha flag after
 * it returns. The format table supplies the GL enums and bits per pixel behind the size checks,
 * row alignment and uploads. A zero _name means there is no GL texture, and updates and draws then
 * do nothing.
 */
#include "renderer/Texture2D.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/PixelFormatConversion.h"

#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <limits>

namespace tesmo
{

namespace
{

constexpr GLenum kNoGLEnum = static_cast<GLenum>(-1);

using Info = Texture2D::PixelFormatInfo;
using Format = Texture2D::PixelFormat;

// Shared by all textures: read by initWithImage when no format is given and by initWithString.
// Changing it affects later inits, not textures already made.
Format s_defaultAlphaPixelFormat = Format::AUTO;
bool s_PVRHaveAlphaPremultiplied = false;

// Bytes of a tightly packed width × height rectangle; false when it does not fit in size_t.
bool bytesOfPixels(int width, int height, int bitsPerPixel, size_t* bytes)
{
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    const auto bpp = static_cast<size_t>(bitsPerPixel);
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    // Dividing the limit tests the product without computing it, so the test itself cannot
    // overflow. The w != 0 part guards the division.
    if (w != 0 && h > kMax / w)
        return false;
    const size_t pixels = w * h;
    // The second product is in bits, so it needs its own check: 3 × 5 pixels at 16 bits are 240
    // bits, or 30 bytes.
    if (bpp != 0 && pixels > kMax / bpp)
        return false;
    *bytes = pixels * bpp / 8;
    return true;
}

// The largest of 8, 4, 2 and 1 that divides the row, so GL reads the rows tightly packed.
GLint unpackAlignmentForRow(size_t bytesPerRow)
{
    // Goes from large to small so the first hit is the largest: a 12-byte row gives 4, a 6-byte
    // row 2, and three RGB888 pixels (9 bytes) fall through to 1.
    for (const GLint alignment : {8, 4, 2})
    {
        if (bytesPerRow % static_cast<size_t>(alignment) == 0)
            return alignment;
    }
    return 1;
}

int nextLevelSide(int side)
{
    // Each side halves on its own and stops at 1, so 8 × 2 goes to 4 × 1, 2 × 1 and 1 × 1.
    return side > 1 ? side / 2 : 1;
}

bool compressedUploadSupported()
{
    // One supported family is enough here. Whether the GPU takes the exact format shows in the GL
    // error that uploadLevels checks.
    const Configuration* configuration = Configuration::getInstance();
    return configuration->supportsPVRTC() || configuration->supportsETC() || configuration->supportsS3TC() ||
           configuration->supportsATITC();
}

// Every level of uncompressed data must cover its pixels, or GL would read past it.
bool levelsCoverTheirPixels(const MipmapInfo* mipmaps, int mipmapsNum, int bitsPerPixel, int width,
                            int height)
{
    for (int level = 0; level < mipmapsNum; ++level)
    {
        // A 4 × 4 texture at 32 bits needs 64, 16 and 4 bytes for its three levels. Longer levels
        // pass; a null address or a negative length fails, and the sign is tested before the cast
        // to size_t would turn it into a huge number.
        size_t needed = 0;
        if (mipmaps[level].address == nullptr || mipmaps[level].len < 0 ||
            !bytesOfPixels(width, height, bitsPerPixel, &needed) ||
            static_cast<size_t>(mipmaps[level].len) < needed)
        {
            return false;
        }
        // Must shrink the sides exactly as uploadLevels does, or the sizes checked here would not
        // be the sizes GL reads.
        width = nextLevelSide(width);
        height = nextLevelSide(height);
    }
    return true;
}

// The platform's alignment code: low nibble horizontal (1 left, 2 right, 3 centre), high
// nibble vertical (1 top, 2 bottom, 3 centre); 0 for an alignment that has none.
uint8_t platformTextAlign(TextHAlignment horizontal, TextVAlignment vertical)
{
    // TOP with CENTER gives 0x10 | 0x3 = 0x13. A valid code has both nibbles set, which leaves 0
    // free to mean failure.
    uint8_t code = 0;
    switch (vertical)
    {
    case TextVAlignment::TOP:
        code = 0x10;
        break;
    case TextVAlignment::CENTER:
        code = 0x30;
        break;
    case TextVAlignment::BOTTOM:
        code = 0x20;
        break;
    default:
        return 0;
    }
    switch (horizontal)
    {
    case TextHAlignment::LEFT:
        return code | 0x1;
    case TextHAlignment::CENTER:
        return code | 0x3;
    case TextHAlignment::RIGHT:
        return code | 0x2;
    default:
        return 0;
    }
}

} // namespace

// In each row: internal format, format, type, bits per pixel, compressed, alpha. The uncompressed
// rows repeat the same enum because OpenGL ES 2.0 wants internal format and format equal in
// glTexImage2D. A format without a row is refused by initWithMipmaps and updateWithData, so a new
// format starts here.
const Texture2D::PixelFormatInfoMap Texture2D::_pixelFormatInfoTables = {
    {Format::BGRA8888, Info{GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
    {Format::RGBA8888, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
    {Format::RGBA4444, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
    {Format::RGB5A1, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
    {Format::RGB565, Info{GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
    {Format::RGB888, Info{GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
    {Format::A8, Info{GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
    {Format::I8, Info{GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
    {Format::AI88, Info{GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
    {Format::PVRTC2, Info{GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, false}},
    {Format::PVRTC2A, Info{GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, true}},
    {Format::PVRTC4, Info{GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, false}},
    {Format::PVRTC4A, Info{GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, true}},
};

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    return _pixelFormatInfoTables;
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto row = _pixelFormatInfoTables.find(format);
    return row == _pixelFormatInfoTables.end() ? 0 : row->second.bpp;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen)
{
    // Used when a new buffer was made. When the output is the input itself, the caller's dataLen
    // is handed back unchanged, even a negative one, which initWithData then refuses.
    size_t converted = 0;
    const PixelFormat produced = convertPixelData(data, dataLen > 0 ? static_cast<size_t>(dataLen) : 0,
                                                  originFormat, format, outData, &converted);
    *outDataLen = *outData == data ? dataLen : static_cast<ssize_t>(converted);
    return produced;
}

Texture2D::Texture2D() = default;

// Gives back the program reference taken in setGLProgram and deletes the GL name, so the last
// release of a texture must also happen with the GL context current.
Texture2D::~Texture2D()
{
    if (_shaderProgram != nullptr)
        _shaderProgram->release();
    releaseGLTexture();
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& contentSize)
{
    // MipmapInfo carries its length as an int, so a longer buffer is refused before the cast below
    // could cut it short.
    if (dataLen < 0 || dataLen > std::numeric_limits<int>::max())
        return false;
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    // Has to run before the content size is set, because it resets _contentSize, _maxS and _maxT
    // to the whole texture.
    if (!initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh))
        return false;
    // A texture padded to a power of two shows only its content: a render texture's sprite or a
    // grid's cells must not reach into the padding. A size that does not fit keeps the whole texture.
    const bool contentFits = contentSize.width > 0.0f && contentSize.height > 0.0f &&
                             contentSize.width <= static_cast<float>(pixelsWide) &&
                             contentSize.height <= static_cast<float>(pixelsHigh);
    if (contentFits)
    {
        // A 96 × 50 content in a 128 × 64 texture gives _maxS 0.75 and _maxT 0.78125, the far edge
        // of the part drawn.
        _contentSize = contentSize;
        _maxS = contentSize.width / static_cast<float>(pixelsWide);
        _maxT = contentSize.height / static_cast<float>(pixelsHigh);
    }
    return true;
}

bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    const auto row = _pixelFormatInfoTables.find(pixelFormat);
    // The checks down to the size test run before releaseGLTexture, so input refused by them
    // leaves an earlier GL texture and its fields as they were.
    if (mipmaps == nullptr || mipmapsNum < 1 || row == _pixelFormatInfoTables.end() || pixelsWide < 1 ||
        pixelsHigh < 1)
    {
        return false;
    }
    const PixelFormatInfo& info = row->second;
    if (info.compressed && !compressedUploadSupported())
        return false;
    if (!info.compressed && !levelsCoverTheirPixels(mipmaps, mipmapsNum, info.bpp, pixelsWide, pixelsHigh))
        return false;

    // One alignment serves the whole upload. With several levels the row length changes from level
    // to level, so it stays at 1, which fits tightly packed rows of any length. Compressed data
    // does not use it.
    GLint alignment = 1;
    if (!info.compressed && mipmapsNum == 1)
        alignment =
            unpackAlignmentForRow(static_cast<size_t>(pixelsWide) * static_cast<size_t>(info.bpp) / 8);
    GL::preparePixelUnpack(alignment);

    releaseGLTexture();
    glCalls.genTextures(1, &_name);
    GL::bindTexture2D(_name);
    // Set before applyFilters, which reads it to choose the minifying filter. A mipmap filter on a
    // texture with a single level would leave the texture incomplete, and it would sample as
    // black.
    _hasMipmaps = mipmapsNum > 1;
    applyFilters();
    // OpenGL ES 2.0 samples textures whose sides are not powers of two only with clamped edges, so
    // clamping is the setting that works for any size.
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (!uploadLevels(mipmaps, mipmapsNum, info, pixelsWide, pixelsHigh))
        return false;

    // Reached after GL has accepted every level, so size and format describe pixels that were
    // really uploaded.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw levels do not say whether they are premultiplied. initWithImage and initWithString set
    // the flag after this returns.
    _hasPremultipliedAlpha = false;
    // Replaces any program set before, so a custom program has to be set again after each init.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

// Sends the levels from largest to smallest and stops at the first GL error. The loop that clears
// old errors gives up after 16 reads, so a getError that keeps reporting an error cannot hang the
// upload.
bool Texture2D::uploadLevels(MipmapInfo* mipmaps, int mipmapsNum, const PixelFormatInfo& info, int width,
                             int height)
{
    // Only the upload's own error counts: one left by earlier, unrelated calls must not fail it.
    for (int pending = 0; pending < 16 && glCalls.getError() != GL_NO_ERROR; ++pending)
    {
    }
    for (int level = 0; level < mipmapsNum; ++level)
    {
        const unsigned char* bytes = mipmaps[level].address;
        // The compressed call takes the byte length, while the plain one derives it from the sides
        // and format. That is why initWithMipmaps checks the lengths of uncompressed levels
        // beforehand.
        if (info.compressed)
        {
            glCalls.compressedTexImage2D(GL_TEXTURE_2D, level, info.internalFormat, width, height, 0,
                                         mipmaps[level].len, bytes);
        }
        else
        {
            glCalls.texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info.internalFormat), width, height,
                               0, info.format, info.type, bytes);
        }
        if (glCalls.getError() != GL_NO_ERROR)
            return false;
        width = nextLevelSide(width);
        height = nextLevelSide(height);
    }
    return true;
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, PixelFormat::NONE);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr)
        return false;
    // An unprobed GPU (size 0) is not taken to refuse everything; GL itself has the last word.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (maxTextureSize > 0 && (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize))
        return false;

    const PixelFormat renderFormat = image->getRenderFormat();
    bool uploaded = false;
    // Images with several levels and compressed images are uploaded in the format they come in;
    // the requested format counts only in the last branch, which converts on the CPU.
    if (image->getNumberOfMipmaps() > 1)
    {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat,
                                   image->getWidth(), image->getHeight());
    }
    else if (image->isCompressed())
    {
        uploaded = initWithData(image->getData(), image->getDataLen(), renderFormat, image->getWidth(),
                                image->getHeight(), Size());
    }
    else
    {
        // NONE means the caller did not choose, so the shared default applies. AUTO is a choice of
        // its own: it keeps the image's format.
        const PixelFormat wanted = format == PixelFormat::NONE ? s_defaultAlphaPixelFormat : format;
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        const PixelFormat produced = convertDataToFormat(image->getData(), image->getDataLen(), renderFormat,
                                                         wanted, &converted, &convertedLen);
        uploaded =
            initWithData(converted, convertedLen, produced, image->getWidth(), image->getHeight(), Size());
        // The conversion may hand back the image's own pixels, which belong to the image. A
        // separate buffer is freed whether or not the upload worked, as GL has copied the pixels
        // by then.
        if (converted != image->getData())
            std::free(converted);
    }
    if (!uploaded)
        return false;

    // Comes after the upload because initWithMipmaps clears the flag. An image that knows the
    // answer decides for itself; for the others the shared PVR setting applies, and just to PVR
    // files.
    if (image->hasPremultipliedAlpha())
        _hasPremultipliedAlpha = image->isPremultipliedAlpha();
    else
        _hasPremultipliedAlpha = image->getFileType() == Image::Format::PVR && s_PVRHaveAlphaPremultiplied;
    return true;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Packs the loose arguments into a definition for the overload below. Fields not set here keep
    // FontDefinition's defaults.
    FontDefinition definition;
    definition._fontName = fontName;
    definition._fontSize = truncateToInt(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    const uint8_t align = platformTextAlign(textDefinition._alignment, textDefinition._vertAlignment);
    if (align == 0)
        return false;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Works on a copy, so the caller's definition stays in points. At scale 2, dimensions of 100 ×
    // 40 become 200 × 80 pixels and a stroke of 1.5 becomes 3. The shadow is switched off in the
    // copy.
    FontDefinition scaled = textDefinition;
    scaled._shadow._shadowEnabled = false;
    scaled._fontSize = truncateToInt(static_cast<float>(scaled._fontSize) * scale);
    scaled._dimensions = Size(scaled._dimensions.width * scale, scaled._dimensions.height * scale);
    scaled._stroke._strokeSize *= scale;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const Data pixels = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width,
                                                      height, premultiplied);
    if (pixels.isNull())
        return false;

    const PixelFormat wanted = s_defaultAlphaPixelFormat;
    // Stays null when the rendered RGBA8888 pixels can be used as they are; the null check below
    // then points it at them.
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const PixelFormat produced =
        wanted == PixelFormat::AUTO || wanted == PixelFormat::RGBA8888
            ? PixelFormat::RGBA8888
            : convertDataToFormat(pixels.getBytes(), pixels.getSize(), PixelFormat::RGBA8888, wanted,
                                  &converted, &convertedLen);
    if (converted == nullptr)
    {
        converted = pixels.getBytes();
        convertedLen = pixels.getSize();
    }
    const bool uploaded = initWithData(converted, convertedLen, produced, width, height, Size());
    // The rendered bytes belong to pixels and go with it, so only a buffer made by the conversion
    // is freed.
    if (converted != pixels.getBytes())
        std::free(converted);
    // Set after the upload, which clears the flag; a failed upload leaves it alone.
    if (uploaded)
        _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

// Takes no data length: the caller must supply width × height tightly packed pixels in the
// texture's format. Other mipmap levels keep their old pixels until generateMipmap runs.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    const auto row = _pixelFormatInfoTables.find(_pixelFormat);
    if (_name == 0 || data == nullptr || row == _pixelFormatInfoTables.end() || row->second.compressed)
        return false;
    // The offsets are known to be non-negative before they are subtracted, and comparing with the
    // remaining space avoids the overflow that offset + width could cause. In a texture 128 wide,
    // offset 100 takes a width of 28 but not 29.
    if (offsetX < 0 || offsetY < 0 || width < 0 || height < 0 || width > _pixelsWide - offsetX ||
        height > _pixelsHigh - offsetY)
    {
        return false;
    }
    const PixelFormatInfo& info = row->second;
    GL::bindTexture2D(_name);
    // The row length is that of the rectangle, not of the texture, so the alignment is worked out
    // anew for each update.
    GL::preparePixelUnpack(unpackAlignmentForRow(static_cast<size_t>(width) * static_cast<size_t>(info.bpp) / 8));
    glCalls.texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info.format, info.type, data);
    return true;
}

Size Texture2D::getContentSize() const
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // The new program is retained before the old one is released, so setting the same program
    // again cannot drop its last reference. Null clears the program, and drawQuad then draws
    // nothing.
    if (program != nullptr)
        program->retain();
    if (_shaderProgram != nullptr)
        _shaderProgram->release();
    _shaderProgram = program;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const
{
    return static_cast<unsigned int>(getBitsPerPixelForFormat(_pixelFormat));
}

const char* Texture2D::getStringForFormat() const
{
    switch (_pixelFormat)
    {
    case PixelFormat::RGBA8888:
        return "RGBA8888";
    case PixelFormat::RGB888:
        return "RGB888";
    case PixelFormat::RGB565:
        return "RGB565";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::I8:
        return "I8";
    case PixelFormat::AI88:
        return "AI88";
    case PixelFormat::RGBA4444:
        return "RGBA4444";
    case PixelFormat::RGB5A1:
        return "RGB5A1";
    case PixelFormat::PVRTC4:
        return "PVRTC4";
    case PixelFormat::PVRTC2:
        return "PVRTC2";
    default:
        return nullptr;
    }
}

void Texture2D::setTexParameters(const TexParams& texParams)
{
    // The values go straight to GL and are not remembered. The next init, or a switch between the
    // alias modes, puts back the filters chosen by applyFilters. A mipmap filter needs a texture
    // that has its levels.
    GL::bindTexture2D(_name);
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    // Recorded even without a GL texture, so that a later init applies the choice through
    // applyFilters.
    _antialiasEnabled = true;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    applyFilters();
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    // Also recorded first, for the same later use. The early return above skips GL calls when the
    // mode does not change.
    _antialiasEnabled = false;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    applyFilters();
}

// For the texture bound on the active unit.
void Texture2D::applyFilters()
{
    GLint minFilter = 0;
    // Both mipmap variants read from the single nearest level; antialiasing changes the sampling
    // within that level. The magnifying filter has no mipmap variants, so it depends on
    // _antialiasEnabled alone.
    if (_hasMipmaps)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glCalls.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

// OpenGL ES 2.0 needs power-of-two sides and an uncompressed format for this. The minifying filter
// stays as it was; the mipmap variant comes in when applyFilters next runs.
void Texture2D::generateMipmap()
{
    GL::bindTexture2D(_name);
    glCalls.generateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

void Texture2D::releaseGLTexture()
{
    if (_name != 0)
        GL::deleteTexture(_name);
    // Zero marks the texture as gone, so a second call does nothing. Size, format and program stay
    // as they were.
    _name = 0;
}

void Texture2D::drawAtPoint(const Vec2& point)
{
    // Gives the size of the part shown, in pixels: _maxS 0.75 of 128 is 96. The padding is left
    // out.
    const GLfloat width = _maxS * static_cast<GLfloat>(_pixelsWide);
    const GLfloat height = _maxT * static_cast<GLfloat>(_pixelsHigh);
    const GLfloat vertices[] = {point.x, point.y,          point.x + width, point.y,
                                point.x, point.y + height, point.x + width, point.y + height};
    drawQuad(vertices);
}

void Texture2D::drawInRect(const Rect& rect)
{
    const float left = rect.origin.x;
    const float bottom = rect.origin.y;
    const float right = left + rect.size.width;
    const float top = bottom + rect.size.height;
    // Corner order is bottom left, bottom right, top left, top right, as drawQuad's coordinates
    // and triangle strip expect. The shown part is stretched to fill the rectangle.
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    drawQuad(vertices);
}

void Texture2D::drawQuad(const GLfloat* vertices)
{
    if (_shaderProgram == nullptr || _name == 0)
        return;
    // The first row of pixels is the top of the picture and sits at coordinate 0, so the two
    // bottom corners take _maxT and the two top ones 0. Swapping them would draw the picture
    // upside down.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Uniforms go to the program in use, so this has to come before they are set.
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::bindTexture2D(_name);
    // Client-memory arrays: no vertex buffer may be bound.
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    // GL reads the two arrays during this call, so they may live on the stack, but they must still
    // exist here. Four vertices in a strip make the two triangles of the quad.
    glCalls.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string Texture2D::getDescription() const
{
    // The casts make the arguments match %ld and %.2f, since a format string does not convert
    // them.
    return StringUtils::format(
        "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
        static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), static_cast<double>(_maxS),
        static_cast<double>(_maxT));
}

} // namespace tesmo
