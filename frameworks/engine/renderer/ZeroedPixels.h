#pragma once

#include <cstddef>

namespace tesmo
{

// A zeroed buffer for the first upload of a texture that is drawn into (a render texture's, a
// grid's), mapped from the system and given back to it whole. Taken from the allocator, a block of
// several MiB freed at once makes it serve later blocks of that size from its heap, where they
// leave holes the next ones do not reuse. Its untouched pages are never made resident.
class ZeroedPixels
{
public:
    explicit ZeroedPixels(size_t bytes);
    ~ZeroedPixels();
    ZeroedPixels(const ZeroedPixels&) = delete;
    ZeroedPixels& operator=(const ZeroedPixels&) = delete;

    // Null when the system gave no memory.
    const void* data() const { return _data; }
    size_t size() const { return _size; }

private:
    void* _data = nullptr;
    size_t _size = 0;
};

} // namespace tesmo
