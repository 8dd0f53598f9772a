/*
 * Packs Lua values into byte strings and reads them back, as two functions added to Lua's string
 * table. Both walk the format letter by letter, read the count behind each letter, and then either
 * switch the byte order or convert items. The order is local to one call and holds for the letters
 * after the mark. Packing appends to a std::string, while unpacking moves a Reader over the bytes
 * and stops where an item does not fit. Both directions take their sizes from the same letter
 * helpers, so what one writes the other can read.
 */
#include "scripting/lua-bindings/manual/LuaPack.h"

#include "core/NumericConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

enum class ByteOrder
{
    Little,
    Big,
};

constexpr ByteOrder kNativeOrder =
    std::endian::native == std::endian::little ? ByteOrder::Little : ByteOrder::Big;

// The size is in bytes. Signedness matters just for reading, since packing writes the same low
// bits either way.
struct IntegerCode
{
    size_t size;
    bool isSigned;
};

// The integer letters and their sizes on the 32-bit target.
bool integerCode(char code, IntegerCode& out)
{
    switch (code)
    {
    case 'c':
        out = {1, true};
        return true;
    case 'b':
        out = {1, false};
        return true;
    case 'h':
        out = {2, true};
        return true;
    case 'H':
        out = {2, false};
        return true;
    case 'i':
    case 'l':
        out = {4, true};
        return true;
    case 'I':
    case 'L':
        out = {4, false};
        return true;
    default:
        return false;
    }
}

// Size of the length prefix of the prefixed string letters; 0 for other letters.
size_t prefixSize(char code)
{
    switch (code)
    {
    case 'p':
        return 1;
    case 'P':
        return 2;
    case 'a':
        return 4;
    default:
        return 0;
    }
}

bool isEndianMark(char code)
{
    return code == '<' || code == '>' || code == '=';
}

ByteOrder orderOf(char mark)
{
    // '=' falls through to the native order, so it also undoes an earlier '<' or '>'.
    return mark == '<' ? ByteOrder::Little : mark == '>' ? ByteOrder::Big : kNativeOrder;
}

[[noreturn]] void badCode(lua_State* L, char code)
{
    // luaL_error unwinds and does not come back, but its declaration returns int, so the compiler
    // has to be told.
    luaL_error(L, "bad code '%c'", code);
    __builtin_unreachable();
}

// Reads the repeat count after a letter; 1 when there is none.
int readCount(lua_State* L, const char*& format)
{
    if (!std::isdigit(static_cast<unsigned char>(*format)))
        return 1;
    long long count = 0;
    while (std::isdigit(static_cast<unsigned char>(*format)))
    {
        // The count is at most INT_MAX before each step, so ten times it plus a digit fits in long
        // long. A written count of 0 is accepted, and the letter then handles no items.
        count = count * 10 + (*format++ - '0');
        if (count > INT_MAX)
            luaL_error(L, "repeat count too large in format");
    }
    return static_cast<int>(count);
}

void appendUnsigned(std::string& out, uint64_t value, size_t size, ByteOrder order)
{
    for (size_t i = 0; i < size; ++i)
    {
        // The shift picks which byte of the value goes out next. For 0x0102 in two bytes, little
        // endian takes shifts 0 and 1 and writes 02 01, and big endian takes 1 and 0 and writes 01
        // 02.
        const size_t shift = order == ByteOrder::Little ? i : size - 1 - i;
        out.push_back(static_cast<char>((value >> (8 * shift)) & 0xFF));
    }
}

uint64_t readUnsigned(const unsigned char* bytes, size_t size, ByteOrder order)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // The same shift rule as in appendUnsigned, so the bytes go back to the places they came
        // from.
        const size_t shift = order == ByteOrder::Little ? i : size - 1 - i;
        value |= static_cast<uint64_t>(bytes[i]) << (8 * shift);
    }
    return value;
}

// Truncates toward zero, saturating at the 64-bit range; the caller keeps the low bits.
uint64_t integerBits(lua_Number number)
{
    // Converting a NaN to an integer is undefined in C++, so it gets a fixed value.
    if (std::isnan(number))
        return 0;
    // This literal rounds to 2^63 as a double, so the test catches each value too large for the
    // cast below.
    if (number >= 9223372036854775807.0)
        return static_cast<uint64_t>(INT64_MAX);
    if (number <= -9223372036854775808.0)
        return static_cast<uint64_t>(INT64_MIN);
    // The caller writes just the low bytes: 300 is 0x12C, so 'b' stores 0x2C, which reads back as
    // 44, and -1 under 'H' stores FF FF.
    return static_cast<uint64_t>(static_cast<int64_t>(number));
}

lua_Number integerValue(uint64_t bits, const IntegerCode& code)
{
    if (!code.isSigned)
        return static_cast<lua_Number>(bits);
    // Two's complement by hand: for one byte the sign bit is 0x80, so 0xFF becomes 255 - 256 = -1,
    // while 0x7F stays 127. Sizes go up to 4 bytes, so doubling the sign bit cannot overflow.
    const uint64_t signBit = uint64_t{1} << (8 * code.size - 1);
    const int64_t value = (bits & signBit) != 0
                              ? static_cast<int64_t>(bits) - static_cast<int64_t>(signBit << 1)
                              : static_cast<int64_t>(bits);
    return static_cast<lua_Number>(value);
}

void packNumber(lua_State* L, int arg, char code, ByteOrder order, std::string& out)
{
    const lua_Number number = luaL_checknumber(L, arg);
    IntegerCode integer{};
    if (integerCode(code, integer))
    {
        appendUnsigned(out, integerBits(number), integer.size, order);
        return;
    }
    if (code == 'f')
    {
        appendUnsigned(out, std::bit_cast<uint32_t>(tesmo::narrowToFloat(number)), 4, order);
        return;
    }
    // The letters left are 'd' and 'n', because l_pack sends just number letters here.
    appendUnsigned(out, std::bit_cast<uint64_t>(static_cast<double>(number)), 8, order);
}

void packString(lua_State* L, int arg, char code, ByteOrder order, std::string& out)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, arg, &length);
    if (code == 'z')
    {
        // Unpacking ends a 'z' string at its first zero byte, so one inside the text would cut it
        // short and shift the items after it.
        if (std::memchr(text, '\0', length) != nullptr)
            luaL_argerror(L, arg, "string holds a zero byte");
        out.append(text, length).push_back('\0');
        return;
    }
    if (const size_t prefix = prefixSize(code); prefix != 0)
    {
        // Any bits left above the prefix mean the length does not fit: under 'p' a length of 255
        // passes, while 256 >> 8 is 1 and raises the error.
        if (prefix < 8 && length >> (8 * prefix) != 0)
            luaL_argerror(L, arg, "string too long for its length prefix");
        appendUnsigned(out, length, prefix, order);
    }
    // 'A' has no prefix, so its bytes go out alone and the reader has to know their length.
    out.append(text, length);
}

bool isNumberCode(char code)
{
    IntegerCode unused{};
    return integerCode(code, unused) || code == 'f' || code == 'd' || code == 'n';
}

bool isStringCode(char code)
{
    return code == 'z' || code == 'A' || prefixSize(code) != 0;
}

int l_pack(lua_State* L)
{
    const char* format = luaL_checkstring(L, 1);
    int arg = 2;
    ByteOrder order = kNativeOrder;
    std::string out;
    while (*format != '\0')
    {
        const char code = *format++;
        // Read after each letter, so a count behind a mark or a blank is consumed and has no
        // effect. With "h3" the next three arguments are packed, and a missing one raises Lua's
        // argument error.
        const int count = readCount(L, format);
        if (isEndianMark(code))
            order = orderOf(code);
        else if (isNumberCode(code))
            for (int i = 0; i < count; ++i)
                packNumber(L, arg++, code, order, out);
        else if (isStringCode(code))
            for (int i = 0; i < count; ++i)
                packString(L, arg++, code, order, out);
        else if (code != ' ' && code != ',')
            badCode(L, code);
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Walks the bytes for unpack; every read checks that the bytes hold the whole item.
class Reader
{
public:
    Reader(const unsigned char* bytes, size_t length, size_t position)
        : _bytes(bytes), _length(length), _position(position)
    {
    }

    size_t position() const { return _position; }
    // Compares with the bytes that remain instead of adding count to the position, a sum that
    // could wrap for a huge count.
    bool has(size_t count) const { return _position <= _length && count <= _length - _position; }
    const unsigned char* peek() const { return _bytes + _position; }
    // Moves on without a check of its own, so has() or terminatedLength() must have succeeded
    // first.
    const unsigned char* take(size_t count)
    {
        const unsigned char* start = _bytes + _position;
        _position += count;
        return start;
    }
    // Length of the zero-terminated text at the position, or false when it has no terminator.
    bool terminatedLength(size_t& length) const
    {
        if (_position >= _length)
            return false;
        const void* zero = std::memchr(_bytes + _position, '\0', _length - _position);
        if (zero == nullptr)
            return false;
        length = static_cast<size_t>(static_cast<const unsigned char*>(zero) - (_bytes + _position));
        return true;
    }

private:
    const unsigned char* _bytes;
    size_t _length;
    size_t _position;
};

// Pushes nothing itself: it makes room for the value about to be pushed, since a repeat count can
// ask for more values than the stack has free slots.
void pushResult(lua_State* L)
{
    luaL_checkstack(L, 2, "too many results to unpack");
}

// Reads one item of a number or prefixed-string letter; false when the bytes run out.
bool unpackOne(lua_State* L, Reader& reader, char code, ByteOrder order)
{
    IntegerCode integer{};
    if (integerCode(code, integer))
    {
        if (!reader.has(integer.size))
            return false;
        pushResult(L);
        lua_pushnumber(L,
                       integerValue(readUnsigned(reader.take(integer.size), integer.size, order), integer));
        return true;
    }
    if (code == 'f')
    {
        if (!reader.has(4))
            return false;
        pushResult(L);
        lua_pushnumber(L,
                       std::bit_cast<float>(static_cast<uint32_t>(readUnsigned(reader.take(4), 4, order))));
        return true;
    }
    if (code == 'd' || code == 'n')
    {
        if (!reader.has(8))
            return false;
        pushResult(L);
        lua_pushnumber(L, std::bit_cast<double>(readUnsigned(reader.take(8), 8, order)));
        return true;
    }
    if (code == 'z')
    {
        size_t length = 0;
        if (!reader.terminatedLength(length))
            return false;
        pushResult(L);
        // Takes the terminator along so that the next item starts behind it, but leaves it out of
        // the pushed string.
        lua_pushlstring(L, reinterpret_cast<const char*>(reader.take(length + 1)), length);
        return true;
    }
    const size_t prefix = prefixSize(code);
    if (!reader.has(prefix))
        return false;
    // The prefix is only peeked at, so when the string is cut off the position stays in front of
    // the whole item. With the bytes 05 'a' 'b' and 'p', six bytes are needed and three are there,
    // and unpack reports position 1.
    const uint64_t length = readUnsigned(reader.peek(), prefix, order);
    if (!reader.has(prefix + length))
        return false;
    reader.take(prefix);
    pushResult(L);
    lua_pushlstring(L, reinterpret_cast<const char*>(reader.take(length)), length);
    return true;
}

int l_unpack(lua_State* L)
{
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &length));
    const char* format = luaL_checkstring(L, 2);
    const lua_Number init = luaL_optnumber(L, 3, 1);
    luaL_argcheck(L, init >= 1, 3, "initial position out of range");
    // A start beyond the end becomes the position just behind the last byte: for 4 bytes and init
    // 9 it is 5, and the Reader starts with nothing left. The comparison comes before the cast, so
    // a huge init is never converted.
    const size_t start = init > static_cast<lua_Number>(length) ? length + 1 : static_cast<size_t>(init);
    Reader reader(bytes, length, start - 1);

    // Fixes the stack at three entries whether or not init was given, so the placeholder is at
    // slot 4 and the values follow it.
    lua_settop(L, 3);
    lua_pushnil(L); // replaced by the next position
    int results = 0;
    ByteOrder order = kNativeOrder;
    bool complete = true;
    while (*format != '\0' && complete)
    {
        const char code = *format++;
        const int count = readCount(L, format);
        if (isEndianMark(code))
            order = orderOf(code);
        else if (code == 'A')
        {
            // The count is the string's length.
            complete = reader.has(static_cast<size_t>(count));
            if (complete)
            {
                pushResult(L);
                lua_pushlstring(L, reinterpret_cast<const char*>(reader.take(count)), count);
                ++results;
            }
        }
        else if (isNumberCode(code) || isStringCode(code))
        {
            for (int i = 0; i < count && complete; ++i)
            {
                complete = unpackOne(L, reader, code, order);
                results += complete ? 1 : 0;
            }
        }
        else if (code != ' ' && code != ',')
            badCode(L, code);
    }
    // Counted from 1, so a script can pass it as init to go on reading. Unpacking "h2" from 5
    // bytes returns 5 and two numbers.
    lua_pushnumber(L, static_cast<lua_Number>(reader.position() + 1));
    lua_replace(L, 4);
    return results + 1;
}

} // namespace

int luaopen_pack(lua_State* L)
{
    using tesmo::bindings::guarded;
    static const luaL_Reg functions[] = {{"pack", guarded<l_pack>}, {"unpack", guarded<l_unpack>}, {nullptr, nullptr}};
    // Given the name of an existing library, luaL_register adds to that table and leaves it on the
    // stack, so the other string functions stay in place.
    luaL_register(L, LUA_STRLIBNAME, functions);
    return 1;
}
