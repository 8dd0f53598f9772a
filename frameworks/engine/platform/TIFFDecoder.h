#pragma once

#include "platform/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tesmo
{

// A TIFF file held in memory, read through libtiff's client procedures.
class TiffMemoryStream
{
public:
    static constexpr std::uint64_t kSeekFailed = ~std::uint64_t(0);

    TiffMemoryStream(const unsigned char* bytes, std::size_t size) : _bytes(bytes), _size(size) {}

    // Copies count bytes from the position and advances; a request that would pass the end
    // copies nothing and returns 0.
    std::size_t read(void* out, std::size_t count);

    // Moves to offset from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END;
    // offset is then normally negative); an unknown origin counts from the start. The new
    // position must lie in 0 … size, the size itself included; otherwise returns kSeekFailed and
    // the position stays.
    std::uint64_t seek(std::int64_t offset, int origin);

    const unsigned char* bytes() const { return _bytes; }
    std::size_t size() const { return _size; }
    std::size_t position() const { return _position; }

private:
    const unsigned char* _bytes;
    std::size_t _size;
    std::size_t _position = 0;
};

// Decodes a TIFF file with libtiff's RGBA interface to premultiplied RGBA8888, rows top first as
// its Orientation tag says the picture is seen (5 to 8 swap width and height), whatever its kind of
// samples. Nothing when the file cannot be opened, is past the pixel cap, holds too few bytes of
// strips or tiles for its size at its compression's best, or its pixels cannot be read, and why in
// failure (when given): the bound's reason or what libtiff said; its warnings on a file that still
// decodes come in the picture's warnings. libtiff itself prints nothing for it.
std::optional<DecodedImage> decodeTiff(const unsigned char* bytes, std::size_t length,
                                       std::string* failure = nullptr);

} // namespace tesmo
