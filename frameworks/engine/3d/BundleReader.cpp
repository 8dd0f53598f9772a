/*
 * Walks a cursor through a block of memory that init borrows and the caller must keep alive while
 * reading. Each read goes through the untyped read, which trims its request to what remaining
 * reports and moves the position; seek keeps the position between 0 and the length.
 */
#include "3d/BundleReader.h"

#include <cstring>

namespace tesmo
{

void BundleReader::init(char* buffer, ssize_t length)
{
    _position = 0;
    _buffer = buffer;
    _length = length < 0 ? 0 : length;
}

size_t BundleReader::remaining() const
{
    if (_buffer == nullptr || _position >= _length)
        return 0;
    return static_cast<size_t>(_length - _position);
}

ssize_t BundleReader::read(void* ptr, ssize_t size, ssize_t count)
{
    if (size <= 0 || count <= 0)
        return 0;
    const size_t left = remaining();
    // Dividing, rather than multiplying size by count, cannot overflow: with 10 bytes left, 4-byte
    // elements give 2, and 2 bytes stay unread.
    const size_t wholeElements = left / static_cast<size_t>(size);
    const size_t elements = wholeElements < static_cast<size_t>(count) ? wholeElements : static_cast<size_t>(count);
    const size_t bytes = elements * static_cast<size_t>(size);
    if (bytes != 0)
        std::memcpy(ptr, _buffer + _position, bytes);
    _position += static_cast<ssize_t>(bytes);
    return static_cast<ssize_t>(elements);
}

bool BundleReader::seek(long int offset, int origin)
{
    if (_buffer == nullptr)
        return false;
    long long base = 0;
    if (origin == 1)
        base = _position;
    else if (origin == 2)
        base = _length;
    else if (origin != 0)
        return false;
    const long long target = base + offset;
    if (target < 0 || target > _length)
        return false;
    _position = static_cast<ssize_t>(target);
    return true;
}

std::string BundleReader::readString()
{
    uint32_t length = 0;
    // The prefix is checked before the string is allocated, so a damaged length cannot ask for
    // gigabytes.
    if (!read(&length) || length > remaining())
        return {};
    std::string text(length, '\0');
    if (length != 0 && read(text.data(), 1, length) != static_cast<ssize_t>(length))
        return {};
    return text;
}

bool BundleReader::readMatrix(float* m)
{
    return read(m, 4, 16) == 16;
}

} // namespace tesmo
