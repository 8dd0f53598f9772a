/*
 * Collects a decoder's messages into one bounded text, which text() prefixes with the library
 * name.
 */
#include "platform/DecoderMessages.h"

#include <cstdio>

namespace tesmo
{

void DecoderMessages::add(const char* message)
{
    // Counts dropped messages too, so five messages keep three and text() ends with "(and 2
    // more)".
    if (_count++ >= kMaxKept)
        return;
    if (!_kept.empty())
        _kept += "; ";
    const std::string text = message != nullptr ? message : "";
    _kept += text.substr(0, kMaxMessageLength);
}

void DecoderMessages::addFormatted(const char* format, va_list arguments)
{
    // One extra byte holds the terminator; longer output is cut.
    char message[kMaxMessageLength + 1];
    std::vsnprintf(message, sizeof message, format != nullptr ? format : "", arguments);
    add(message);
}

std::string DecoderMessages::text() const
{
    if (_count == 0)
        return {};
    std::string text = std::string(_library) + ": " + _kept;
    if (_count > kMaxKept)
        text += " (and " + std::to_string(_count - kMaxKept) + " more)";
    return text;
}

} // namespace tesmo
