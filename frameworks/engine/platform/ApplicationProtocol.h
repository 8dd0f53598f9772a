#pragma once

#include <cstdint>

namespace tesmo
{

// Languages the application reports; the numbers are exchanged with scripts, keep them.
enum class LanguageType : int32_t
{
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

// The kinds of device a program runs on; the numbers are exchanged with scripts, keep them.
enum class TargetPlatform : int32_t
{
    OS_WINDOWS = 0,
    OS_LINUX = 1,
    OS_MAC = 2,
    OS_ANDROID = 3,
    OS_IPHONE = 4,
    OS_IPAD = 5,
};

// The running program as the engine sees it; the game's application class supplies the life-cycle
// operations.
class ApplicationProtocol
{
public:
    virtual ~ApplicationProtocol() = default;

    // The game's launch code; true lets the frame loop start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds per frame asked of the frame clock.
    virtual void setAnimationInterval(double interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    // The language's code, lower case ("zh", "en").
    virtual const char* getCurrentLanguageCode() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
};

} // namespace tesmo
