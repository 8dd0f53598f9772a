#pragma once

#include <string>

namespace tesmo::platform
{

// What the device says about itself. On this platform the answers come from run
// settings (environment variables), each with the value a plain phone gives:
//   TESMO_DEVICE_IDIOM          "phone" (0, default), "tablet" (1) or a whole number
//   TESMO_CONTENT_SCALE_FACTOR  screen pixels per point, default 1
//   TESMO_DPI                   dots per inch; default scale x (132 tablet, 160 other
//                               non-zero idioms, 163 phone), truncated
//   TESMO_INTERFACE_ORIENTATION "portrait" (1, default), "portrait-upside-down" (2),
//                               "landscape-right" (3), "landscape-left" (4)
// The language comes from the POSIX locale variables LC_ALL, LC_MESSAGES, LANG.
// Every call reads the environment again; callers cache what must not change.
class DeviceInfo
{
public:
    enum class Idiom : int
    {
        Phone = 0,
        Tablet = 1,
    };

    // How the user interface is turned on the screen, in the numbering keyboard
    // frames and accelerometer readings are reoriented by.
    enum class InterfaceOrientation : int
    {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4,
    };

    // Lower-case language subtag of the first set locale variable ("zh" for
    // "zh_CN.UTF-8"); "en" for "C", "POSIX", no locale, or one that is not a name.
    static std::string getLanguageCode();

    // The user-interface idiom; values other than the two named ones pass through.
    static Idiom getIdiom();

    static float getContentScaleFactor();

    static int getDpi();

    static InterfaceOrientation getInterfaceOrientation();

    // Language subtag of one locale string, as getLanguageCode reads it.
    static std::string languageCodeOfLocale(const std::string& locale);
};

} // namespace tesmo::platform
