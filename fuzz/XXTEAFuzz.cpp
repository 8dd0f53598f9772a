#include "scripting/lua-bindings/manual/xxtea.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Input: one byte giving the key length (0 to 31), the key, then the ciphered body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLength = data[0] % 32 < size - 1 ? data[0] % 32 : size - 1;
    const uint8_t* key = data + 1;
    const uint8_t* body = key + keyLength;
    const size_t bodyLength = size - 1 - keyLength;

    size_t plainLength = 1;
    unsigned char* plain = xxtea_decrypt(body, bodyLength, key, keyLength, &plainLength);
    if (plain == nullptr)
    {
        if (plainLength != 0)
            __builtin_trap();
        return 0;
    }
    // The plain text fits in the body less its length word, and is terminated.
    if (plainLength + 4 > bodyLength + 3 || plain[plainLength] != 0)
        __builtin_trap();
    std::free(plain);
    return 0;
}
