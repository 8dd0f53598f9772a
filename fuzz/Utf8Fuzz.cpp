// Feeds arbitrary bytes to the text conversions: as UTF-8 into UTF-16 and UTF-32, and as
// UTF-16 units back into UTF-8. Beyond memory errors it checks that the conversions agree.
#include "FuzzRequire.h"
#include "core/StringUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using tesmo::fuzz::require;

namespace su = tesmo::StringUtils;

namespace
{

std::u16string toUtf16(const std::u32string& codePoints)
{
    std::u16string units;
    for (char32_t codePoint : codePoints)
    {
        require(codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF));
        if (codePoint < 0x10000)
        {
            units += static_cast<char16_t>(codePoint);
            continue;
        }
        units += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
    return units;
}

void checkUtf8(const std::string& input)
{
    std::u16string utf16 = u"untouched";
    std::u32string utf32 = U"untouched";
    const bool ok16 = su::UTF8ToUTF16(input, utf16);
    const bool ok32 = su::UTF8ToUTF32(input, utf32);
    require(ok16 == ok32);
    if (!ok16)
    {
        require(utf16 == u"untouched" && utf32 == U"untouched");
        return;
    }

    const std::string beforeNul = input.substr(0, input.find('\0'));
    const std::u16string fromUtf32 = toUtf16(utf32);
    require(utf16 == fromUtf32.substr(0, fromUtf32.find(u'\0')));

    // A leading U+FEFF or U+FFFE is read back as a byte-order mark, so only other texts round-trip.
    // Behind U+FFFE the rest is read byte-swapped, which can leave it ill-formed.
    std::string back = "untouched";
    const bool readBack = su::UTF16ToUTF8(utf16, back);
    const char16_t first = utf16.empty() ? u'\0' : utf16.front();
    if (first == 0xFFFE)
        require(readBack || back.empty());
    else
        require(readBack);
    if (first != 0xFEFF && first != 0xFFFE)
        require(back == beforeNul);
}

void checkUtf16(const uint8_t* data, size_t size)
{
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    std::string utf8 = "untouched";
    if (!su::UTF16ToUTF8(units, utf8))
    {
        require(utf8.empty());
        return;
    }
    std::u16string back;
    require(su::UTF8ToUTF16(utf8, back));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkUtf8(std::string(reinterpret_cast<const char*>(data), size));
    checkUtf16(data, size);
    return 0;
}
