/*
 * Turns a preference map into one byte string and back. The layout is the magic, a u32 version, a
 * u32 entry count, the entries, and a CRC-32 of all that precedes it; an entry is a kind byte, a
 * counted key and a counted value, with numbers in little-endian order. Decoding verifies the
 * checksum before it parses, and yields either the complete map or nothing.
 */
#include "platform/linux/PreferencesFile.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace tesmo
{
namespace PreferencesFile
{

namespace
{

constexpr std::string_view kMagic = "TESMOPRF";
constexpr uint32_t kVersion = 1;

// These numbers are written to files, so changing one would make existing files unreadable or
// misread. A new kind needs a branch in both encodedValue and decodedValue.
enum class Kind : uint8_t
{
    BOOLEAN = 1,
    INTEGER = 2,
    FLOAT = 3,
    DOUBLE = 4,
    STRING = 5,
    BYTES = 6,
};

uint32_t checksumOf(const unsigned char* bytes, size_t size)
{
    // The inner call, with a null buffer, returns zlib's starting value. The _z variant takes a
    // size_t length, so large sizes are not cut.
    return static_cast<uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), bytes, size));
}

// ---- writing ----

template<typename Unsigned>
void appendLittleEndian(std::string& out, Unsigned number)
{
    // Shifting makes the bytes independent of the host's own order: the 32-bit number 0x0102
    // becomes 02 01 00 00.
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        out += static_cast<char>((number >> (8 * i)) & 0xff);
}

template<typename Unsigned, typename Number>
Unsigned bitsOf(Number number)
{
    static_assert(sizeof(Unsigned) == sizeof(Number));
    Unsigned bits;
    // Copying the bit pattern keeps negative zero and NaN exactly, where a numeric conversion
    // would change the value.
    std::memcpy(&bits, &number, sizeof(bits));
    return bits;
}

// The kind byte and the value's bytes.
std::pair<Kind, std::string> encodedValue(const PreferenceValue& value)
{
    std::string bytes;
    if (const bool* flag = std::get_if<bool>(&value))
        return {Kind::BOOLEAN, std::string(1, *flag ? '\1' : '\0')};
    if (const int32_t* integer = std::get_if<int32_t>(&value))
    {
        appendLittleEndian(bytes, static_cast<uint32_t>(*integer));
        return {Kind::INTEGER, bytes};
    }
    if (const float* single = std::get_if<float>(&value))
    {
        appendLittleEndian(bytes, bitsOf<uint32_t>(*single));
        return {Kind::FLOAT, bytes};
    }
    if (const double* real = std::get_if<double>(&value))
    {
        appendLittleEndian(bytes, bitsOf<uint64_t>(*real));
        return {Kind::DOUBLE, bytes};
    }
    if (const std::string* text = std::get_if<std::string>(&value))
        return {Kind::STRING, *text};
    // Only bytes are left here. A type added to PreferenceValue without a branch above would make
    // this std::get throw.
    const auto& raw = std::get<PreferenceBytes>(value).bytes;
    return {Kind::BYTES, std::string(raw.begin(), raw.end())};
}

bool fitsLength(size_t size)
{
    return size <= std::numeric_limits<uint32_t>::max();
}

// ---- reading ----

template<typename Unsigned>
Unsigned littleEndianAt(std::string_view bytes)
{
    // Callers must pass at least sizeof(Unsigned) bytes. Each goes through unsigned char first,
    // because a negative char would sign-extend and set the higher bits of the number.
    Unsigned number = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        number |= static_cast<Unsigned>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return number;
}

// A cursor over bytes it does not own: the views it hands out point into the caller's buffer and
// are valid only as long as that is. A take that fails leaves the cursor where it was.
class Reader
{
public:
    Reader(const unsigned char* bytes, size_t size) : _cursor(bytes), _left(size) {}

    bool atEnd() const { return _left == 0; }

    template<typename Unsigned>
    bool number(Unsigned& out)
    {
        std::string_view bytes;
        if (!take(sizeof(Unsigned), bytes))
            return false;
        out = littleEndianAt<Unsigned>(bytes);
        return true;
    }

    bool take(size_t count, std::string_view& out)
    {
        // Comparing with what is left, before moving the pointer, means that a damaged length such
        // as 0xFFFFFFFF cannot carry the cursor past the end.
        if (count > _left)
            return false;
        out = std::string_view(reinterpret_cast<const char*>(_cursor), count);
        _cursor += count;
        _left -= count;
        return true;
    }

    // A u32 length followed by that many bytes.
    bool counted(std::string_view& out)
    {
        uint32_t length = 0;
        return number(length) && take(length, out);
    }

private:
    const unsigned char* _cursor;
    size_t _left;
};

template<typename Number, typename Unsigned>
Number numberFromBits(Unsigned bits)
{
    static_assert(sizeof(Unsigned) == sizeof(Number));
    Number number;
    std::memcpy(&number, &bits, sizeof(number));
    return number;
}

std::optional<PreferenceValue> decodedValue(uint8_t kind, std::string_view bytes)
{
    // The enum has a fixed underlying type, so any byte may be cast to it; an unknown kind matches
    // no case and ends in nullopt.
    switch (static_cast<Kind>(kind))
    {
    case Kind::BOOLEAN:
        // Only 0 and 1 are accepted, the two bytes that encodedValue writes.
        if (bytes.size() != 1 || static_cast<unsigned char>(bytes[0]) > 1)
            return std::nullopt;
        return PreferenceValue(bytes[0] == '\1');
    case Kind::INTEGER:
        if (bytes.size() != 4)
            return std::nullopt;
        return PreferenceValue(static_cast<int32_t>(littleEndianAt<uint32_t>(bytes)));
    case Kind::FLOAT:
        if (bytes.size() != 4)
            return std::nullopt;
        return PreferenceValue(numberFromBits<float>(littleEndianAt<uint32_t>(bytes)));
    case Kind::DOUBLE:
        if (bytes.size() != 8)
            return std::nullopt;
        return PreferenceValue(numberFromBits<double>(littleEndianAt<uint64_t>(bytes)));
    case Kind::STRING:
        return PreferenceValue(std::string(bytes));
    case Kind::BYTES:
        return PreferenceValue(PreferenceBytes{std::vector<unsigned char>(bytes.begin(), bytes.end())});
    }
    return std::nullopt;
}

// The entries between the header and the checksum.
std::optional<PreferenceMap> decodeEntries(Reader& reader, uint32_t count)
{
    PreferenceMap preferences;
    // No memory is reserved from count, since it comes from the file; a count that is too high
    // fails as soon as the reader runs out.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t kind = 0;
        std::string_view key;
        std::string_view bytes;
        if (!reader.number(kind) || !reader.counted(key) || !reader.counted(bytes))
            return std::nullopt;
        // Increasing order is what encode writes; anything else, repeats included, is damage.
        if (!preferences.empty() && !(preferences.rbegin()->first < key))
            return std::nullopt;
        std::optional<PreferenceValue> value = decodedValue(kind, bytes);
        if (!value)
            return std::nullopt;
        // The order check above proves that the key belongs at the end, so the hint is exact and
        // the insertion needs no search.
        preferences.emplace_hint(preferences.end(), std::string(key), std::move(*value));
    }
    return preferences;
}

} // namespace

std::optional<std::string> encode(const PreferenceMap& preferences)
{
    if (!fitsLength(preferences.size()))
        return std::nullopt;
    std::string out(kMagic);
    appendLittleEndian(out, kVersion);
    appendLittleEndian(out, static_cast<uint32_t>(preferences.size()));
    for (const auto& [key, value] : preferences)
    {
        auto [kind, bytes] = encodedValue(value);
        // Checked before appending, so the sum below cannot overflow.
        if (!fitsLength(key.size()) || !fitsLength(bytes.size()) ||
            key.size() + bytes.size() > kMaxFileSize - out.size())
            return std::nullopt;
        out += static_cast<char>(kind);
        appendLittleEndian(out, static_cast<uint32_t>(key.size()));
        out += key;
        appendLittleEndian(out, static_cast<uint32_t>(bytes.size()));
        out += bytes;
    }
    // The sum is taken before its own four bytes are appended, so it covers the header and the
    // entries, just as decode recomputes it.
    appendLittleEndian(out, checksumOf(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    // The check in the loop counts only key and value, not the nine bytes of kind and lengths per
    // entry, nor the checksum, so the finished size is tested as well.
    if (out.size() > kMaxFileSize)
        return std::nullopt;
    return out;
}

std::optional<PreferenceMap> decode(const unsigned char* bytes, size_t size)
{
    constexpr size_t checksumSize = sizeof(uint32_t);
    // The lower bound of 8 + 4 = 12 bytes keeps the subtraction below from wrapping. An encoded
    // empty map takes 20 bytes, with version and count.
    if (bytes == nullptr || size > kMaxFileSize || size < kMagic.size() + checksumSize)
        return std::nullopt;
    const size_t bodySize = size - checksumSize;
    Reader checksum(bytes + bodySize, checksumSize);
    uint32_t stored = 0;
    if (!checksum.number(stored) || stored != checksumOf(bytes, bodySize))
        return std::nullopt;

    // Limited to the body, so that a damaged length cannot make an entry swallow the checksum.
    Reader reader(bytes, bodySize);
    std::string_view magic;
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader.take(kMagic.size(), magic) || magic != kMagic || !reader.number(version) ||
        version != kVersion || !reader.number(count))
        return std::nullopt;
    std::optional<PreferenceMap> preferences = decodeEntries(reader, count);
    // Bytes left after the last counted entry mean that count and content disagree, so the whole
    // file is refused.
    if (!preferences || !reader.atEnd())
        return std::nullopt;
    return preferences;
}

} // namespace PreferencesFile
} // namespace tesmo
