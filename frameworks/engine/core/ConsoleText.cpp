/*
 * Splits, trims, formats and parses the text of console commands and replies. The splitting and
 * trimming functions return views into the caller's text, which must outlive them; formatReply
 * returns its own string.
 */
#include "core/ConsoleText.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace tesmo
{
namespace ConsoleText
{

namespace
{

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr size_t kMaxReplyLength = 16385;

} // namespace

std::vector<std::string_view> splitAtSpaces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t space = text.find(' ', start);
        if (space == std::string_view::npos)
        {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, space - start));
        // For "a " this makes start 2, the text's size, so the loop ends without an empty last
        // piece.
        start = space + 1;
    }
    return pieces;
}

std::string_view trimWhiteSpace(std::string_view text)
{
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::string formatReply(const char* format, ...)
{
    char buffer[kMaxReplyLength + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0)
        return {};
    // vsnprintf returns the untruncated length: for 20000 the buffer holds only 16385 characters
    // and the zero byte, so the length is capped.
    return std::string(buffer, std::min(static_cast<size_t>(length), kMaxReplyLength));
}

bool isFloat(std::string_view text, double* value)
{
    // A stream read accepts a leading plus sign; from_chars does not.
    if (!text.empty() && text.front() == '+')
    {
        // Once the plus is gone, "+-1" would parse as -1, so a minus here is refused.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Parsing must reach the end: "1.5x" stops at the x and fails, leaving *value untouched.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    *value = parsed;
    return true;
}

} // namespace ConsoleText
} // namespace tesmo
