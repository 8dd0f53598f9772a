#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmo
{

// A cursor over the bytes of a ".c3b" bundle; the bytes stay their owner's.
class BundleReader : public Ref
{
public:
    BundleReader() = default;
    ~BundleReader() override = default;

    void init(char* buffer, ssize_t length);

    // Copies up to `count` whole elements of `size` bytes and returns how many; a last element
    // cut short by the end of the buffer is not read.
    ssize_t read(void* ptr, ssize_t size, ssize_t count);
    // Origin 0 (SEEK_SET), 1 (SEEK_CUR) or 2 (SEEK_END); false, leaving the position, for a
    // position outside the buffer.
    bool seek(long int offset, int origin);
    // A length-prefixed string; empty when it cannot be read in full.
    std::string readString();
    bool readMatrix(float* m);

    // Reads one value of a plain type; false at the end of the buffer.
    template <typename T>
    bool read(T* value)
    {
        return read(value, sizeof(T), 1) == 1;
    }

    // The bytes between the position and the end.
    size_t remaining() const;
    ssize_t tell() const { return _position; }
    ssize_t length() const { return _length; }

private:
    ssize_t _position = 0;
    ssize_t _length = 0;
    char* _buffer = nullptr;
};

} // namespace tesmo
