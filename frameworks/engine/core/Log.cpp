#include "core/Log.h"

#include "core/Console.h"

#include <cstdarg>
#include <cstdio>

namespace tesmo
{

void log(const char* format, ...)
{
    char buffer[kMaxLogLength + 4];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, kMaxLogLength + 1, format, args);
    va_end(args);
    if (length < 0)
        length = 0;
    if (length > kMaxLogLength)
        length = kMaxLogLength;
    buffer[length] = '\n';
    buffer[length + 1] = '\0';

    std::fputs("tesmo: ", stdout);
    std::fwrite(buffer, 1, static_cast<size_t>(length) + 1, stdout);
    std::fflush(stdout);

    Console::logToActiveConsole(buffer);
}

} // namespace tesmo
