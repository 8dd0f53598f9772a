#pragma once

#include "core/Data.h"
#include "core/Ref.h"
#include "platform/DecodedImage.h"
#include "renderer/Texture2D.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace tesmo
{

struct sImageTGA;

// One mipmap level inside an image's pixel data.
typedef struct _MipmapInfo
{
    unsigned char* address = nullptr;
    int len = 0;
} MipmapInfo;

// One decoded picture: its pixel bytes in a texture pixel format, the file format they came
// from, an optional mipmap chain and whether the colours are premultiplied by alpha. Filled once
// by one of the init functions, which all return false for data they cannot take.
class Image : public Ref
{
public:
    // The numbers are exchanged with scripts; keep them.
    enum class Format
    {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9, // never set by the image itself
        UNKNOWN = 10,
    };

    static constexpr int MIPMAP_MAX = 16;
    static const unsigned char PNG_SIGNATURE[8];

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Resolves the name through FileUtils, keeps the full path and decodes the whole file; false
    // for a missing or empty file. A file a reader refused saying why (getFailure) is named once,
    // "Image: "<path>" <why>; it is not tried again until it changes", and refused unread after.
    bool initWithImageFile(const std::string& path);
    // The same for a path already resolved (the texture loader thread resolves on the main
    // thread); the path is kept and read as it is, and a refusal is left to the caller to name.
    // Either names a file that decodes despite its library's warnings once (WarnedFiles).
    bool initWithImageFileThreadSafe(const std::string& fullpath);

    // Unwraps CCZ and gzip envelopes, recognises the format by its first bytes and decodes it;
    // bytes of no known format are tried as TGA. The bytes are copied, not kept.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);

    // Copies width × height RGBA8888 pixels; false for an empty size or when dataLen is shorter
    // than the pixels. bitsPerComponent is not used.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    // Writes a PNG when the lower-cased name contains ".png" anywhere, else a JPEG (quality 100).
    // A PNG keeps alpha unless isToRGB is set or the format has none; premultiplied colours are
    // written straight. Only RGBA8888 and RGB888 images can be saved. True when the whole file
    // was written.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    MipmapInfo* getMipmaps() { return _mipmaps; }
    // Whether the colours are multiplied by alpha; meaningful only when hasPremultipliedAlpha.
    bool isPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // False when the file did not say (version-2 PVR); the texture then decides.
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlphaInfo; }
    const std::string& getFilePath() const { return _filePath; }
    // Why the last init refused its bytes, when the reader could say (a length field past the
    // bytes there, a picture past the pixel cap, an envelope that does not unpack, what the
    // picture library said); empty otherwise.
    const std::string& getFailure() const { return _failure; }

    // Look-ups in the texture pixel-format table by the render format. A format without a row
    // answers 0 and no alpha; the block-compressed ones still count as compressed.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    static Format detectFormat(const unsigned char* data, ssize_t dataLen);
    static bool isPng(const unsigned char* data, ssize_t dataLen);
    static bool isJpg(const unsigned char* data, ssize_t dataLen);
    static bool isTiff(const unsigned char* data, ssize_t dataLen);
    static bool isWebp(const unsigned char* data, ssize_t dataLen);

    // The decoders behind initWithImageData, one per format; each replaces what the image held.
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes the pixels of a successful TGA parse; the record keeps no pixels afterwards either
    // way, and is still the caller's to destroy.
    bool initWithTGAData(sImageTGA* tgaData);

    // Multiplies the colours of RGBA8888 data by their alpha and marks the image premultiplied.
    void premultipliedAlpha();

private:
    // Takes over a reader's result; false, keeping nothing, for none.
    bool adopt(std::optional<DecodedImage> decoded);
    void releasePixels();
    bool initWithFileBytes(const Data& data);
    bool decodeByFormat(const unsigned char* data, ssize_t dataLen);
    bool initWithUnknownData(const unsigned char* data, ssize_t dataLen);

    unsigned char* _data = nullptr; // from the C allocator
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    bool _hasPremultipliedAlpha = false;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlphaInfo = true;
    std::string _filePath;
    std::string _failure;
    // What the decoder's library warned of for the picture held; named once per file.
    std::string _warnings;
};

} // namespace tesmo
