/*
 * Builds one text line per call and appends it to a list guarded by a mutex. The line is put
 * together before the lock is taken, which keeps the locked part short, and readers get a copy.
 */
#include "platform/linux/SdkCallRecorder.h"

#include <charconv>

namespace tesmo::platform
{

void SdkCallRecorder::record(const std::string& receiver, const std::string& selector,
                             std::initializer_list<std::string> arguments)
{
    std::string line = receiver + " " + selector;
    // A space precedes the first argument and a comma the later ones; with no arguments the line
    // ends at the selector.
    const char* separator = " ";
    for (const std::string& argument : arguments)
    {
        line += separator;
        line += argument;
        separator = ", ";
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(std::move(line));
}

std::vector<std::string> SdkCallRecorder::getCalls() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
}

void SdkCallRecorder::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.clear();
}

std::string SdkCallRecorder::numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace tesmo::platform
