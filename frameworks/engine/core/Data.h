#pragma once

#include <cstdint>

namespace tesmo
{

// An owned byte buffer with its size. The buffer always comes from malloc and goes with free,
// so buffers from C libraries can be handed over without copying.
class Data
{
public:
    static const Data Null;

    constexpr Data() noexcept = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    int32_t getSize() const { return _size; }
    bool isNull() const { return _bytes == nullptr || _size == 0; }

    // Replaces the contents with a copy of size bytes; a size below 1 (or no bytes) leaves
    // the Data empty.
    void copy(const unsigned char* bytes, int32_t size);

    // Takes ownership of a malloc'd buffer without copying. The buffer held so far is not
    // freed, so call it on an empty Data; fastSet(nullptr, 0) gives up the held buffer to
    // a caller that has taken the pointer over.
    void fastSet(unsigned char* bytes, int32_t size);

    // Frees the buffer and becomes empty.
    void clear();

private:
    unsigned char* _bytes = nullptr;
    int32_t _size = 0;
};

} // namespace tesmo
