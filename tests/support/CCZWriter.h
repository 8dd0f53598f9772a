#pragma once

// Writes CCZ containers as the engine reads them: "CCZ!" plain, or "CCZp" enciphered with a
// four-part key, its key stream made here after the published XXTEA algorithm.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace tesmo::test
{

using CCZKeyParts = std::array<uint32_t, 4>;

// XXTEA over 1024 zero words with the key.
inline std::array<uint32_t, 1024> cczKeyStream(const CCZKeyParts& key)
{
    std::array<uint32_t, 1024> v{};
    const unsigned n = 1024;
    unsigned rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    unsigned e = 0;
    auto mx = [&](unsigned p)
    { return (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z))); };
    do
    {
        sum += 0x9e3779b9;
        e = (sum >> 2) & 3;
        unsigned p = 0;
        for (; p < n - 1; p++)
        {
            y = v[p + 1];
            z = v[p] += mx(p);
        }
        y = v[0];
        z = v[n - 1] += mx(p);
    } while (--rounds);
    return v;
}

// The bytes in a CCZ container of version 0 (the enciphered form) or 2, zlib-compressed.
inline std::string cczContainer(const std::string& plain, bool enciphered, const CCZKeyParts& key = {})
{
    uLongf packedLength = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(plain.data()),
             static_cast<uLong>(plain.size()));
    packed.resize(packedLength);
    std::string ccz(enciphered ? "CCZp" : "CCZ!");
    const auto putBigEndian = [&ccz](uint32_t value, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            ccz.push_back(static_cast<char>(value >> (8 * i)));
    };
    putBigEndian(0, 2);                     // zlib
    putBigEndian(enciphered ? 0 : 2, 2);    // version
    putBigEndian(0, 4);                     // reserved
    putBigEndian(static_cast<uint32_t>(plain.size()), 4);
    ccz += packed;
    if (!enciphered)
        return ccz;
    // Words from byte 12 on: the first 512 each, then every 64th, the key stream running on.
    const auto stream = cczKeyStream(key);
    const size_t words = (ccz.size() - 12) / 4;
    size_t keyIndex = 0;
    const auto xorWord = [&](size_t word)
    {
        for (int i = 0; i < 4; ++i)
            ccz[12 + word * 4 + i] = static_cast<char>(ccz[12 + word * 4 + i] ^ (stream[keyIndex] >> (8 * i)));
        keyIndex = (keyIndex + 1) % 1024;
    };
    for (size_t word = 0; word < words && word < 512; ++word)
        xorWord(word);
    for (size_t word = 512; word < words; word += 64)
        xorWord(word);
    return ccz;
}

} // namespace tesmo::test
