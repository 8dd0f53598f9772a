/*
 * Loads pictures from files or memory into one malloc'd pixel buffer with its size, pixel format,
 * alpha flags and mipmap spans, and writes uncompressed pixels back as PNG or JPEG. File bytes are
 * unwrapped from CCZ or gzip if need be, told apart by their leading bytes, and handed to the
 * decoder for that format. The decoder's result ends in adopt, which drops the old picture and
 * takes over the new buffer. Reasons for refusal travel up in _failure and remarks on accepted
 * pictures in _warnings, so both are cleared before a decode and read after it.
 */
#include "platform/Image.h"

#include "core/Log.h"
#include "core/ZipUtils.h"
#include "platform/DDSFormat.h"
#include "platform/FileUtils.h"
#include "platform/ImageBufferSize.h"
#include "platform/ImageGpuSupport.h"
#include "platform/JPEGCodec.h"
#include "platform/KTXFormat.h"
#include "platform/MissingFileLog.h"
#include "platform/PKMFormat.h"
#include "platform/PNGCodec.h"
#include "platform/PVRFormat.h"
#include "platform/PixelConversions.h"
#include "platform/TGALoader.h"
#include "platform/TIFFDecoder.h"
#include "platform/WarnedFiles.h"
#include "platform/WebPDecoder.h"
#include "platform/WrappedImageBound.h"
#include "platform/linux/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tesmo
{

namespace
{

// Refusals are looked up and reported under this same reader in initWithImageFile, and warnings
// are named under it too.
const FileReader kImageReader("Image");

using PixelFormat = Texture2D::PixelFormat;

// adopt refuses pictures by MIPMAP_MAX, so raising only one of the two limits must fail to build.
static_assert(Image::MIPMAP_MAX == kMaxMipmapLevels);

constexpr int kJpegQuality = 100;
constexpr std::size_t kRgbaBytes = 4;
constexpr std::size_t kRgbBytes = 3;

std::size_t lengthOf(ssize_t dataLen)
{
    // A negative length must become 0 here: cast directly, -1 would turn into the largest size_t
    // and pass every length test.
    return dataLen > 0 ? static_cast<std::size_t>(dataLen) : 0;
}

bool startsWith(const unsigned char* data, std::size_t length, std::initializer_list<unsigned char> prefix)
{
    // The length is compared first, so std::equal never reads past the end of a short buffer.
    return length >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data);
}

// Used by isCompressed for a format that has no row in the pixel format table.
bool isBlockCompressed(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::ETC:
    case PixelFormat::S3TC_DXT1:
    case PixelFormat::S3TC_DXT3:
    case PixelFormat::S3TC_DXT5:
    case PixelFormat::ATC_RGB:
    case PixelFormat::ATC_EXPLICIT_ALPHA:
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
        return true;
    default:
        return false;
    }
}

// Null when the table has no row for the format, so callers must test the result before reading
// it.
const Texture2D::PixelFormatInfo* pixelFormatInfo(PixelFormat format)
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    const auto row = table.find(format);
    return row == table.end() ? nullptr : &row->second;
}

// The test ignores case and accepts the extension anywhere in the name, so "Shot.PNG" counts as
// PNG; saveToFile writes JPEG for a name without it.
bool nameAsksForPng(const std::string& filename)
{
    std::string lower = filename;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".png") != std::string::npos;
}

} // namespace

const unsigned char Image::PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

Image::Image() = default;

Image::~Image()
{
    releasePixels();
}

// The mipmap entries point into _data and own nothing, so they are cleared together with it;
// otherwise they would dangle. Width, height and format stay as they are, and adopt resets those
// itself.
void Image::releasePixels()
{
    std::free(_data);
    _data = nullptr;
    _dataLen = 0;
    _numberOfMipmaps = 0;
    std::fill(std::begin(_mipmaps), std::end(_mipmaps), MipmapInfo{});
}

// Takes ownership of a decoded picture. The old pixels go first whatever the outcome, so passing
// std::nullopt is how callers empty the image and return false in one step.
bool Image::adopt(std::optional<DecodedImage> decoded)
{
    releasePixels();
    _width = 0;
    _height = 0;
    _renderFormat = PixelFormat::NONE;
    _hasPremultipliedAlpha = false;
    _hasPremultipliedAlphaInfo = true;
    // The level count is tested before anything is taken over, because the loop below writes one
    // _mipmaps entry per level without a further check.
    if (!decoded || !decoded->data || decoded->levels.size() > MIPMAP_MAX)
    {
        return false;
    }
    _warnings = std::move(decoded->warnings);
    _data = decoded->data.release();
    _dataLen = static_cast<ssize_t>(decoded->length);
    _width = decoded->width;
    _height = decoded->height;
    _renderFormat = decoded->renderFormat;
    _hasPremultipliedAlpha = decoded->premultiplied;
    _hasPremultipliedAlphaInfo = decoded->premultipliedKnown;
    for (const LevelSpan& level : decoded->levels)
    {
        // Level offsets count from the start of the buffer, so _data must be set before this: a
        // level at offset 4096 becomes _data + 4096.
        _mipmaps[_numberOfMipmaps++] = MipmapInfo{_data + level.offset, static_cast<int>(level.length)};
    }
    return true;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
    {
        return false;
    }
    // The name is resolved before the refusal lookup, so that different spellings of one file
    // share one refusal.
    _filePath = files->fullPathForFilename(path);
    // A file refused with a reason costs one decode and one line, however often a script asks.
    if (MissingFileLog::refusedAsItIs(_filePath, kImageReader))
    {
        // An earlier picture must not survive a refused load, even though no decoder runs here.
        adopt(std::nullopt);
        return false;
    }
    const Data bytes = files->getDataFromFile(_filePath);
    if (initWithFileBytes(bytes))
    {
        return true;
    }
    // An empty file or a folder gives no bytes at all, which no script means to decode.
    const std::string failure = bytes.isNull() ? std::string("is empty or cannot be read") : _failure;
    // A decode that failed without giving a reason is not reported here.
    if (!failure.empty())
    {
        MissingFileLog::reportUndecodable(_filePath, kImageReader, failure);
    }
    return false;
}

// Takes the path as already resolved and neither consults nor feeds MissingFileLog; a reason for
// failure just stays in _failure. Warnings are still named through initWithFileBytes.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
    {
        return false;
    }
    _filePath = fullpath;
    return initWithFileBytes(files->getDataFromFile(_filePath));
}

bool Image::initWithFileBytes(const Data& data)
{
    // Null data skips initWithImageData, which would otherwise do the clearing, and a reason left
    // from an earlier file would then be taken for this one.
    _failure.clear();
    const bool decoded = !data.isNull() && initWithImageData(data.getBytes(), data.getSize());
    // Warnings count only after a successful decode: with null data the list may still hold those
    // of an earlier picture.
    if (decoded && !_warnings.empty())
        WarnedFiles::name(_filePath, kImageReader, _warnings);
    return decoded;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    _failure.clear();
    _warnings.clear();
    if (data == nullptr || dataLen < 1)
    {
        return false;
    }
    const bool ccz = ZipUtils::isCCZBuffer(data, dataLen);
    if (!ccz && !ZipUtils::isGZipBuffer(data, dataLen))
    {
        return decodeByFormat(data, dataLen);
    }
    // Remains 0 when unpacking fails before a limit is asked for, and then no reason is recorded.
    size_t bound = 0;
    // Works out the allowed size from the first unpacked bytes and keeps it in bound for the
    // message below, so a small wrapped file cannot unpack without limit.
    const auto limitOf = [&bound](const unsigned char* prefix, size_t length)
    { return bound = WrappedImageBound::bytesFor(prefix, length); };
    unsigned char* unpacked = nullptr;
    const ssize_t unpackedLen = ccz ? ZipUtils::inflateCCZBufferWithLimitOf(
                                          data, dataLen, &unpacked, WrappedImageBound::kPeekBytes, limitOf)
                                    : ZipUtils::inflateMemoryWithLimitOf(
                                          data, dataLen, &unpacked, WrappedImageBound::kPeekBytes, limitOf);
    // The unwrapped copy lives only while it is decoded.
    const MallocBytes owned(unpacked);
    if (unpacked == nullptr || unpackedLen < 1)
    {
        // Named by whoever asked for the file, once until it changes.
        if (bound > 0)
            _failure =
                "is damaged or unpacks past the " + std::to_string(bound) + " bytes its picture may take";
        return false;
    }
    // Only one wrapper is removed: the unpacked bytes go straight to format detection, not back
    // through initWithImageData.
    return decodeByFormat(unpacked, unpackedLen);
}

bool Image::decodeByFormat(const unsigned char* data, ssize_t dataLen)
{
    // Set before decoding, so it names the detected format even when the decoder then refuses the
    // data.
    _fileType = detectFormat(data, dataLen);
    switch (_fileType)
    {
    case Format::PNG:
        return initWithPngData(data, dataLen);
    case Format::JPG:
        return initWithJpgData(data, dataLen);
    case Format::TIFF:
        return initWithTiffData(data, dataLen);
    case Format::WEBP:
        return initWithWebpData(data, dataLen);
    case Format::PVR:
        return initWithPVRData(data, dataLen);
    case Format::ETC:
        return initWithETCData(data, dataLen);
    case Format::S3TC:
        return initWithS3TCData(data, dataLen);
    case Format::ATITC:
        return initWithATITCData(data, dataLen);
    default:
        return initWithUnknownData(data, dataLen);
    }
}

// TGA files have no signature at their start, so TGA is tried last, on whatever no other test
// recognised.
bool Image::initWithUnknownData(const unsigned char* data, ssize_t dataLen)
{
    sImageTGA* tga = tgaLoadPictureBuffer(data, lengthOf(dataLen));
    const bool taken = tga != nullptr && tga->status == kTGAStatusOk && initWithTGAData(tga);
    // Runs on success too: initWithTGAData has by then taken the pixels out of the struct, so they
    // are not freed with it.
    tgaDestroy(tga);
    return taken;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    const std::size_t length = lengthOf(dataLen);
    if (isPng(data, dataLen))
    {
        return Format::PNG;
    }
    if (isJpg(data, dataLen))
    {
        return Format::JPG;
    }
    if (isTiff(data, dataLen))
    {
        return Format::TIFF;
    }
    if (isWebp(data, dataLen))
    {
        return Format::WEBP;
    }
    if (isPvrData(data, length))
    {
        return Format::PVR;
    }
    if (isPkmData(data, length))
    {
        return Format::ETC;
    }
    if (isDdsData(data, length))
    {
        return Format::S3TC;
    }
    if (isKtxData(data, length))
    {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

bool Image::isPng(const unsigned char* data, ssize_t dataLen)
{
    // The length must exceed the 8 signature bytes, so a bare signature is not a PNG.
    return data != nullptr && dataLen > 8 && std::memcmp(data, PNG_SIGNATURE, sizeof(PNG_SIGNATURE)) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen)
{
    return data != nullptr && dataLen > 4 && startsWith(data, lengthOf(dataLen), {0xFF, 0xD8});
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen)
{
    const std::size_t length = lengthOf(dataLen);
    // The two byte orders of TIFF: "II" puts the low byte of the number 42 first, "MM" the high
    // byte.
    return data != nullptr && length > 4 &&
           (startsWith(data, length, {'I', 'I', 0x2A, 0x00}) ||
            startsWith(data, length, {'M', 'M', 0x00, 0x2A}));
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen)
{
    // Bytes 4 to 7 hold the RIFF chunk size, which varies and is therefore not compared.
    return data != nullptr && dataLen > 12 && std::memcmp(data, "RIFF", 4) == 0 &&
           std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    // RGBA comes premultiplied, as textures blend it.
    return adopt(decodePng(data, lengthOf(dataLen), &_failure));
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    return adopt(decodeJpeg(data, lengthOf(dataLen), &_failure));
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    return adopt(decodeTiff(data, lengthOf(dataLen), &_failure));
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    // No reason is collected from this decoder, so a WebP it refuses leaves _failure empty when
    // loaded through initWithImageData.
    return adopt(decodeWebp(data, lengthOf(dataLen)));
}

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    // The second reader runs only when the first fails; the failed try has already emptied the
    // image, and the second adopt fills it anew.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    return adopt(readPVRv2(data, lengthOf(dataLen), imageGpuSupport()));
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    return adopt(readPVRv3(data, lengthOf(dataLen), imageGpuSupport()));
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    return adopt(readPKM(data, lengthOf(dataLen), imageGpuSupport()));
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    return adopt(readDDS(data, lengthOf(dataLen), imageGpuSupport()));
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    return adopt(readKTX(data, lengthOf(dataLen), imageGpuSupport()));
}

// Moves the pixels out of tgaData, which the caller still has to destroy.
bool Image::initWithTGAData(sImageTGA* tgaData)
{
    if (tgaData == nullptr || tgaData->status != kTGAStatusOk || tgaData->imageData == nullptr)
    {
        return false;
    }
    DecodedImage decoded;
    decoded.data.reset(tgaData->imageData);
    // Without this both decoded and tgaDestroy would free the same buffer. From here on decoded
    // owns it, also on the refusal below.
    tgaData->imageData = nullptr;
    decoded.renderFormat = tgaPixelFormat(*tgaData);
    // Whole bytes per pixel: a 64 x 32 picture of depth 16 takes 64 * 32 * 2 = 4096 bytes. Sides
    // that are not positive give no size and are refused.
    const auto bytes = tgaData->width > 0 && tgaData->height > 0
                           ? checkedImageBytes(tgaData->width, tgaData->height, tgaData->pixelDepth / 8)
                           : std::nullopt;
    if (decoded.renderFormat == PixelFormat::NONE || !bytes)
    {
        return adopt(std::nullopt);
    }
    decoded.length = *bytes;
    decoded.width = tgaData->width;
    decoded.height = tgaData->height;
    // Replaces the UNKNOWN that detectFormat gave, and only once the picture's format and size are
    // accepted.
    _fileType = Format::TGA;
    return adopt(std::move(decoded));
}

// Takes four bytes per pixel whatever bitsPerComponent says: 10 x 10 needs 400 bytes, 399 are
// refused, and bytes beyond 400 are ignored. The caller keeps its buffer.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti)
{
    const auto bytes =
        width > 0 && height > 0 ? checkedImageBytes(width, height, kRgbaBytes) : std::optional<std::size_t>();
    DecodedImage decoded;
    // Allocation comes last in the chain, so refused input costs no memory.
    if (data == nullptr || !bytes || lengthOf(dataLen) < *bytes || !decoded.allocate(*bytes))
    {
        return adopt(std::nullopt);
    }
    // Copied before adopt frees the old pixels, so data may even point into this image's own
    // buffer.
    std::memcpy(decoded.data.get(), data, *bytes);
    decoded.width = width;
    decoded.height = height;
    decoded.renderFormat = PixelFormat::RGBA8888;
    decoded.premultiplied = preMulti;
    return adopt(std::move(decoded));
}

// Multiplies in place without testing _hasPremultipliedAlpha, so it is meant for straight alpha
// only: a second call would darken the colours again.
void Image::premultipliedAlpha()
{
    if (_renderFormat != PixelFormat::RGBA8888 || _data == nullptr)
    {
        return;
    }
    // The smaller count keeps the walk inside the buffer; pixels after the first width * height,
    // such as further mipmap levels, are not touched.
    const std::size_t pixels =
        std::min(std::size_t(_width) * std::size_t(_height), lengthOf(_dataLen) / kRgbaBytes);
    premultiplyRgba(_data, pixels);
    _hasPremultipliedAlpha = true;
}

int Image::getBitPerPixel() const
{
    const auto* info = pixelFormatInfo(_renderFormat);
    return info != nullptr ? info->bpp : 0;
}

bool Image::hasAlpha() const
{
    const auto* info = pixelFormatInfo(_renderFormat);
    return info != nullptr && info->alpha;
}

bool Image::isCompressed() const
{
    const auto* info = pixelFormatInfo(_renderFormat);
    // The table decides where it has a row; the fixed list answers only for formats without one.
    return info != nullptr ? info->compressed : isBlockCompressed(_renderFormat);
}

// Writes RGBA8888 or RGB888 pixels only. Alpha is kept just for a PNG name with isToRGB false;
// otherwise three bytes per pixel are written. The name goes to the file system as given, without
// the search paths.
bool Image::saveToFile(const std::string& filename, bool isToRGB)
{
    const bool rgba = _renderFormat == PixelFormat::RGBA8888;
    if ((!rgba && _renderFormat != PixelFormat::RGB888) || _data == nullptr || _width <= 0 || _height <= 0)
    {
        return false;
    }
    const std::size_t pixels = std::size_t(_width) * std::size_t(_height);
    // The encoders get no buffer length, so it is checked here: 100 x 50 in RGBA needs 20000
    // bytes.
    if (lengthOf(_dataLen) < pixels * (rgba ? kRgbaBytes : kRgbBytes))
    {
        return false;
    }
    const bool png = nameAsksForPng(filename);
    std::optional<EncodedBytes> encoded;
    if (png && !isToRGB && rgba)
    {
        // PNG stores straight alpha.
        const bool premultiplied = _hasPremultipliedAlphaInfo && _hasPremultipliedAlpha;
        std::vector<unsigned char> straight;
        if (premultiplied)
        {
            // Division by alpha is done on a copy, so the image in memory stays premultiplied and
            // matches its flag.
            straight.assign(_data, _data + pixels * kRgbaBytes);
            unpremultiplyRgba(straight.data(), pixels);
        }
        encoded = encodePng(premultiplied ? straight.data() : _data, _width, _height, true);
    }
    else
    {
        std::vector<unsigned char> packed;
        if (rgba)
        {
            packed.resize(pixels * kRgbBytes);
            dropAlpha(_data, pixels, packed.data());
        }
        // RGB888 pixels are already packed and are encoded without a copy; packed must outlive the
        // encoding, as rgb may point into it.
        const unsigned char* rgb = rgba ? packed.data() : _data;
        encoded =
            png ? encodePng(rgb, _width, _height, false) : encodeJpeg(rgb, _width, _height, kJpegQuality);
    }
    // When encoding fails, the write is skipped and an existing file of that name stays as it was.
    return encoded && FileSystem::writeFileAtomically(filename, encoded->data.get(), encoded->length);
}

} // namespace tesmo
