/*
 * Keeps one heap copy of a secret and zeroes the old buffer whenever it is replaced or dropped.
 */
#include "scripting/lua-bindings/manual/SecretBytes.h"

#include <cstring>

namespace tesmo
{

void SecretBytes::assign(const unsigned char* bytes, size_t length)
{
    wipe();
    if (bytes == nullptr || length == 0)
        return;
    _bytes = std::make_unique<unsigned char[]>(length);
    std::memcpy(_bytes.get(), bytes, length);
    _size = length;
}

void SecretBytes::wipe()
{
    // Unlike memset, explicit_bzero is not optimised away before the free.
    if (_bytes != nullptr)
        explicit_bzero(_bytes.get(), _size);
    _bytes.reset();
    _size = 0;
}

} // namespace tesmo
