#pragma once

// The enciphering half of XXTEA, which the client never needs: the tests make their own
// ciphered scripts with it.

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{

// Standard XXTEA encryption of the text followed by its length word, as ciphered scripts
// carry it; the result has no sign in front.
inline std::string xxteaEncrypt(const std::string& plain, const std::string& key)
{
    std::vector<uint32_t> v((plain.size() + 3) / 4 + 1, 0);
    for (size_t i = 0; i < plain.size(); ++i)
        v[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(plain[i])) << (8 * (i % 4));
    v.back() = static_cast<uint32_t>(plain.size());

    uint32_t k[4] = {};
    for (size_t i = 0; i < key.size() && i < 16; ++i)
        k[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));

    const size_t n = v.size();
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    const auto mix = [&](uint32_t y, size_t p, uint32_t e)
    { return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)); };
    while (rounds-- > 0)
    {
        sum += 0x9E3779B9u;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p)
            z = v[p] += mix(v[p + 1], p, e);
        z = v[n - 1] += mix(v[0], p, e);
    }

    std::string out(n * 4, '\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(v[i / 4] >> (8 * (i % 4)));
    return out;
}

} // namespace tesmo::test
