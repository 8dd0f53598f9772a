/*
 * Manages a heap byte buffer with its length: copies duplicate the bytes, while moves take over
 * the pointer and leave the source empty.
 */
#include "core/Data.h"

#include "core/Log.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tesmo
{

const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0))
{
}

Data::~Data()
{
    std::free(_bytes);
}

Data& Data::operator=(const Data& other)
{
    if (this != &other)
        copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer must go before its pointer is overwritten; the self-move check keeps this
        // from freeing the bytes being moved.
        std::free(_bytes);
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int32_t size)
{
    // The copy is made before the old buffer goes, so copying from inside it is safe.
    unsigned char* fresh = nullptr;
    if (bytes != nullptr && size > 0)
    {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh == nullptr)
            log("Data: cannot allocate %d bytes", static_cast<int>(size));
        else
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    std::free(_bytes);
    _bytes = fresh;
    // Size follows the allocation, so a failed malloc, null bytes or a size of zero or less all
    // leave an empty object.
    _size = fresh != nullptr ? size : 0;
}

// Takes ownership without copying. The bytes must come from malloc, since they are later released
// with free.
void Data::fastSet(unsigned char* bytes, int32_t size)
{
    _bytes = bytes;
    _size = size > 0 ? size : 0;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace tesmo
