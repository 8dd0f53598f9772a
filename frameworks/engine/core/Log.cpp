#include "core/Log.h"

#include "core/Console.h"
#include "core/LogText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace tesmo
{

namespace
{

// Each character takes at most four bytes and shows as at least one, so this much of a longer
// text is always enough for printableLogText to cut, and mark, before a character the
// formatting split.
constexpr std::size_t kFormattedBytes = 4 * (kMaxLogLength + 1) + 1;

std::string logLineText(const char* format, va_list args)
{
    char formatted[kFormattedBytes + 1];
    const int length = std::vsnprintf(formatted, sizeof formatted, format, args);
    const std::size_t kept = length < 0 ? 0 : std::min(static_cast<std::size_t>(length), kFormattedBytes);
    return printableLogText(std::string_view(formatted, kept), kMaxLogLength);
}

void writeLine(std::FILE* stream, const std::string& text)
{
    std::string line;
    line.reserve(kLogPrefix.size() + text.size() + 1);
    line.append(kLogPrefix).append(text).push_back('\n');
    // One write, so lines of other threads never land inside it.
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void logLine(const std::string& text)
{
    writeLine(stdout, text);
    Console::logToActiveConsole(text.c_str());
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = logLineText(format, args);
    va_end(args);
    logLine(text);
}

void logToStandardError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = logLineText(format, args);
    va_end(args);
    writeLine(stderr, text);
}

void logEachLine(std::string_view report)
{
    while (!report.empty())
    {
        const std::size_t end = report.find('\n');
        std::string_view line = report.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            logLine(printableLogText(line, kMaxLogLength));
        report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
    }
}

} // namespace tesmo
