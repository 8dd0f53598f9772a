#pragma once

namespace tesmo
{

// Longest text one log line carries; the rest is cut.
constexpr int kMaxLogLength = 16 * 1024 - 4;

// The engine's one logging function: printf-style, one line to standard output
// behind the "tesmo: " prefix, and the line (without the prefix) to the console the
// Director has published, whose clients may have asked for it. Any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tesmo
