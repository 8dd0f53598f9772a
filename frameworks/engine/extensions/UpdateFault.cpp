/*
 * Turns a short text into one stopping point and kills the process when an update reaches it. The
 * text is parsed once into a point and a count; each hook then compares its own point and does
 * nothing for the others. Without TESMO_UPDATE_FAULTS, parse still works but stopHere is empty, so
 * the hooks return.
 */
#include "extensions/UpdateFault.h"

#include <charconv>
#include <cstdlib>
#include <csignal>
#include <unistd.h>

namespace tesmo::extension
{

namespace
{

// The whole text must be a decimal number: "12x" stops at the x and is refused, as are an empty
// text, a sign and a value beyond 64 bits.
bool parseCount(std::string_view text, uint64_t& count)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

UpdateFault UpdateFault::fromEnvironment()
{
#ifdef TESMO_UPDATE_FAULTS
    const char* text = std::getenv("TESMO_UPDATE_FAULT");
    return text != nullptr ? parse(text) : UpdateFault();
#else
    return UpdateFault();
#endif
}

bool UpdateFault::isCompiledIn()
{
#ifdef TESMO_UPDATE_FAULTS
    return true;
#else
    return false;
#endif
}

UpdateFault UpdateFault::parse(std::string_view text)
{
    uint64_t count = 0;
    if (text.starts_with("download:") && parseCount(text.substr(9), count))
        return {Point::Download, count};
    if (text.starts_with("entry:") && parseCount(text.substr(6), count))
        return {Point::Entry, count};
    if (text == "before-swap")
        return {Point::BeforeSwap, 0};
    if (text == "after-swap")
        return {Point::AfterSwap, 0};
    if (text == "exchange-einval")
        return {Point::ExchangeEinval, 0};
    return {};
}

size_t UpdateFault::downloadBytesAllowed(uint64_t written, size_t incoming) const
{
    if (_point != Point::Download)
        return incoming;
    if (written >= _count)
        return 0;
    // With a count of 100, 90 written and 30 incoming, this allows 10. The check above keeps the
    // subtraction from wrapping.
    return _count - written < incoming ? static_cast<size_t>(_count - written) : incoming;
}

void UpdateFault::atDownloaded(uint64_t written) const
{
    if (_point == Point::Download && written >= _count)
        stopHere();
}

void UpdateFault::atEntry(uint64_t index) const
{
    if (_point == Point::Entry && index == _count)
        stopHere();
}

void UpdateFault::beforeSwap() const
{
    if (_point == Point::BeforeSwap)
        stopHere();
}

void UpdateFault::afterSwap() const
{
    if (_point == Point::AfterSwap)
        stopHere();
}

void UpdateFault::stopHere()
{
#ifdef TESMO_UPDATE_FAULTS
    // As a crash or a power cut would: no clean-up, no destructors, no buffered writes.
    ::kill(::getpid(), SIGKILL);
#endif
}

} // namespace tesmo::extension
