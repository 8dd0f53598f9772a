#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fixed-width fields of binary file headers; the caller has checked that the bytes are there.
namespace tesmo::binary
{

inline std::uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline std::uint16_t readLittleEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t readBigEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

inline std::uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

inline std::uint64_t readLittleEndian64(const unsigned char* bytes)
{
    return std::uint64_t(readLittleEndian32(bytes)) | std::uint64_t(readLittleEndian32(bytes + 4)) << 32;
}

// Whether the bytes at offset spell tag (without its terminating zero); false when they would
// lie past length.
inline bool hasTag(const unsigned char* bytes, std::size_t length, std::size_t offset, const char* tag)
{
    const std::size_t tagLength = std::strlen(tag);
    return offset <= length && length - offset >= tagLength &&
           std::memcmp(bytes + offset, tag, tagLength) == 0;
}

} // namespace tesmo::binary
