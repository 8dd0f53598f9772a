/*
 * Answers questions about the device from environment settings and falls back to a phone-like
 * default when one is absent or unusable. Nothing is cached here. Without a usable setting of its
 * own, getDpi builds on the idiom and the scale factor, so changing either can change its answer.
 */
#include "platform/linux/DeviceInfo.h"

#include "core/Log.h"
#include "platform/linux/EnvironmentSettings.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

namespace tesmo::platform
{

namespace
{

constexpr const char* kDefaultLanguage = "en";
constexpr float kMaxContentScaleFactor = 16.0f;
constexpr int kMaxDpi = 10000;
constexpr long kMaxIdiom = 255;

// Base density that getDpi multiplies by the scale factor; the default branch takes numeric idioms
// such as 5, which have no enumerator.
int baseDpiForIdiom(DeviceInfo::Idiom idiom)
{
    switch (idiom)
    {
    case DeviceInfo::Idiom::Tablet:
        return 132;
    case DeviceInfo::Idiom::Phone:
        return 163;
    default:
        return 160;
    }
}

} // namespace

// "pt-BR" stops at the dash and gives "pt"; "e1" meets a non-letter and gives the default; an
// empty string fails the length check and does too.
std::string DeviceInfo::languageCodeOfLocale(const std::string& locale)
{
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return kDefaultLanguage;
    std::string code;
    for (char c : locale)
    {
        if (c == '_' || c == '.' || c == '@' || c == '-')
            break;
        // The cast matters: passing a negative char to isalpha or tolower is undefined.
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return kDefaultLanguage;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // ISO 639 codes have two or three letters.
    if (code.size() < 2 || code.size() > 3)
        return kDefaultLanguage;
    return code;
}

std::string DeviceInfo::getLanguageCode()
{
    // POSIX precedence for message language: the first set variable decides.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        // The first set variable ends the search even if it yields the default: LC_ALL=C with
        // LANG=de_DE gives "en".
        if (std::optional<std::string> locale = readSetting(name))
            return languageCodeOfLocale(*locale);
    }
    return kDefaultLanguage;
}

DeviceInfo::Idiom DeviceInfo::getIdiom()
{
    std::optional<std::string> text = readSetting("TESMO_DEVICE_IDIOM");
    if (!text || *text == "phone")
        return Idiom::Phone;
    if (*text == "tablet")
        return Idiom::Tablet;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    // The whole text must be a number from 0 to 255: without digits end stays at the start, "2x"
    // leaves it on the x, and an overflowing number comes back as the largest or smallest long,
    // which is out of range.
    if (end != text->c_str() && *end == '\0' && value >= 0 && value <= kMaxIdiom)
        return static_cast<Idiom>(value);
    log("TESMO_DEVICE_IDIOM=%s is not phone, tablet or an idiom number; using phone", text->c_str());
    return Idiom::Phone;
}

float DeviceInfo::getContentScaleFactor()
{
    std::optional<double> value = readNumberSetting("TESMO_CONTENT_SCALE_FACTOR");
    if (!value)
        return 1.0f;
    if (*value <= 0.0 || *value > kMaxContentScaleFactor)
    {
        log("TESMO_CONTENT_SCALE_FACTOR=%g is outside (0, %g]; using 1", *value,
            static_cast<double>(kMaxContentScaleFactor));
        return 1.0f;
    }
    return static_cast<float>(*value);
}

int DeviceInfo::getDpi()
{
    if (std::optional<long> value = readIntegerSetting("TESMO_DPI"))
    {
        if (*value > 0 && *value <= kMaxDpi)
            return static_cast<int>(*value);
        log("TESMO_DPI=%ld is outside 1..%d; computing it", *value, kMaxDpi);
    }
    // At scale 2 a phone gives 2 x 163 = 326; at 1.5 it gives 244.5, cut to 244.
    float dpi = getContentScaleFactor() * static_cast<float>(baseDpiForIdiom(getIdiom()));
    return static_cast<int>(dpi);
}

DeviceInfo::InterfaceOrientation DeviceInfo::getInterfaceOrientation()
{
    std::optional<std::string> text = readSetting("TESMO_INTERFACE_ORIENTATION");
    if (!text)
        return InterfaceOrientation::Portrait;
    const std::pair<const char*, InterfaceOrientation> names[] = {
        {"portrait", InterfaceOrientation::Portrait},
        {"portrait-upside-down", InterfaceOrientation::PortraitUpsideDown},
        {"landscape-right", InterfaceOrientation::LandscapeRight},
        {"landscape-left", InterfaceOrientation::LandscapeLeft},
    };
    for (auto [name, orientation] : names)
    {
        // The match is exact: "3" and "landscape-right" both select LandscapeRight, while "03"
        // matches nothing.
        if (*text == name || *text == std::to_string(static_cast<int>(orientation)))
            return orientation;
    }
    log("TESMO_INTERFACE_ORIENTATION=%s is not an orientation; using portrait", text->c_str());
    return InterfaceOrientation::Portrait;
}

} // namespace tesmo::platform
