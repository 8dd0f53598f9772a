/*
 * Takes read-only, zero-filled memory straight from the system as an anonymous mapping and unmaps
 * it on destruction.
 */
#include "renderer/ZeroedPixels.h"

#include <sys/mman.h>

namespace tesmo
{

ZeroedPixels::ZeroedPixels(size_t bytes)
{
    // mmap rejects a length of zero.
    if (bytes == 0)
        return;
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    _data = mapped;
    _size = bytes;
}

ZeroedPixels::~ZeroedPixels()
{
    if (_data != nullptr)
        ::munmap(_data, _size);
}

} // namespace tesmo
