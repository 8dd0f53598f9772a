#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tesmo
{

// What a picture library says while it decodes one file, kept instead of printed: its own output
// would bypass the client's log and carry whatever a damaged file put in a chunk name. The first
// few messages are kept whole (each bounded), the rest counted, so a file that warns on every row
// costs one short text.
class DecoderMessages
{
public:
    static constexpr std::size_t kMaxKept = 3;
    static constexpr std::size_t kMaxMessageLength = 200;

    explicit DecoderMessages(const char* library) : _library(library) {}

    void add(const char* message);
    void addFormatted(const char* format, va_list arguments);
    bool empty() const { return _count == 0; }
    // "<library>: <first>; <second>; <third> (and N more)", or empty when it said nothing.
    std::string text() const;

private:
    const char* _library;
    std::string _kept;
    std::size_t _count = 0;
};

} // namespace tesmo
