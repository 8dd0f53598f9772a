/*
 * Turns a ciphered byte body back into plain bytes. The bytes are packed into 32-bit words, the
 * words are deciphered in place with a four-word key, and the last word then says how many of the
 * bytes before it are plain text. Body and key go through the same little-endian reader, so the
 * result does not depend on the machine's byte order.
 */
#include "scripting/lua-bindings/manual/xxtea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t readWordLE(const unsigned char* bytes, size_t available)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && i < available; ++i)
        word |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return word;
}

void loadKey(const unsigned char* key, size_t keyLength, uint32_t (&k)[4])
{
    unsigned char padded[16] = {};
    if (key != nullptr)
        std::memcpy(padded, key, keyLength < sizeof(padded) ? keyLength : sizeof(padded));
    for (size_t i = 0; i < 4; ++i)
        k[i] = readWordLE(padded + 4 * i, 4);
    // A plain memset just before the array goes out of scope could be dropped as a dead store.
    explicit_bzero(padded, sizeof(padded));
}

uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t (&k)[4])
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void decipherWords(std::vector<uint32_t>& v, const uint32_t (&k)[4])
{
    const size_t n = v.size();
    // Short bodies get more rounds: 2 words give 6 + 26 = 32, 53 or more give 6. The caller's
    // two-word minimum keeps n from being 0.
    const uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    while (sum != 0)
    {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p)
        {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, k);
        }
        // The words form a ring, so the first word's neighbour is the last one, already changed in
        // this round.
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(sum, y, z, 0, e, k);
        sum -= kDelta;
    }
}

} // namespace

unsigned char* xxtea_decrypt(const unsigned char* data, size_t dataLength, const unsigned char* key,
                             size_t keyLength, size_t* resultLength)
{
    *resultLength = 0;
    if (data == nullptr)
        return nullptr;
    const size_t n = dataLength / 4 + (dataLength % 4 != 0 ? 1 : 0);
    if (n < 2)
        return nullptr;

    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = readWordLE(data + 4 * i, dataLength - 4 * i);

    uint32_t k[4];
    loadKey(key, keyLength, k);
    decipherWords(v, k);
    explicit_bzero(k, sizeof(k));

    // The plain text fills all but the length word, leaving 0 to 3 bytes of padding.
    const uint64_t plainLength = v[n - 1];
    const uint64_t capacity = 4 * static_cast<uint64_t>(n - 1);
    // With 4 words the capacity is 12, so only lengths 9 to 12 pass.
    if (plainLength + 3 < capacity || plainLength > capacity)
        return nullptr;

    auto* plain = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(plainLength) + 1));
    if (plain == nullptr)
        return nullptr;
    for (size_t i = 0; i < plainLength; ++i)
        plain[i] = static_cast<unsigned char>(v[i / 4] >> (8 * (i % 4)));
    plain[plainLength] = 0;
    *resultLength = static_cast<size_t>(plainLength);
    return plain;
}
