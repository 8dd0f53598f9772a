/*
 * Turns environment variables into typed values. The typed readers all fetch their text through
 * readSetting, so an empty variable looks unset to each of them, and they log a value they cannot
 * use before falling back.
 */
#include "platform/linux/EnvironmentSettings.h"

#include "core/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tesmo::platform
{

namespace
{

std::string lowercase(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 0x7F may be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<std::string> readSetting(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

std::optional<long> readIntegerSetting(const char* name)
{
    std::optional<std::string> text = readSetting(name);
    if (!text)
        return std::nullopt;
    // strtol reports overflow through errno but leaves it alone on success, so an older error
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    // An end at the start means no digits were found; a character left at the end rejects values
    // such as "12px".
    if (errno != 0 || end == text->c_str() || *end != '\0')
    {
        log("%s=%s is not a whole number; ignored", name, text->c_str());
        return std::nullopt;
    }
    return value;
}

std::optional<double> readNumberSetting(const char* name)
{
    std::optional<std::string> text = readSetting(name);
    if (!text)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    // strtod parses "inf" and "nan" without an error, so isfinite has to reject them.
    if (errno != 0 || end == text->c_str() || *end != '\0' || !std::isfinite(value))
    {
        log("%s=%s is not a number; ignored", name, text->c_str());
        return std::nullopt;
    }
    return value;
}

bool readFlagSetting(const char* name, bool fallback)
{
    std::optional<std::string> text = readSetting(name);
    if (!text)
        return fallback;
    std::string value = lowercase(*text);
    if (value == "1" || value == "true" || value == "yes" || value == "on")
        return true;
    if (value == "0" || value == "false" || value == "no" || value == "off")
        return false;
    log("%s=%s is neither on nor off; using %s", name, text->c_str(), fallback ? "on" : "off");
    return fallback;
}

} // namespace tesmo::platform
