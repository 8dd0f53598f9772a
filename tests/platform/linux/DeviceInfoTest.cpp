/*
 * Checks how language, idiom, scale, DPI and interface orientation are derived from environment
 * variables. Each test sets or unsets the variables it depends on and then calls the static
 * getters. These read the environment anew, so a change made halfway through a test shows in the
 * next call. Values that make no sense give a default instead of an error.
 */
#include "platform/linux/DeviceInfo.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::platform::DeviceInfo;
using tesmo::test::ScopedEnvironment;

TEST(DeviceInfo, LanguageIsTheLocalesLanguageSubtag)
{
    // The subtag ends at "_", "-", "." or "@" and is put in lower case. Two or three letters pass
    // ("fil"); "x", "1234" and "english" do not and give "en", as do "C" and "POSIX".
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh"}, {"sv_SE", "sv"}, {"C", "en"},     {"POSIX", "en"},     {"C.UTF-8", "en"},
        {"pt_BR@euro", "pt"},  {"de", "de"},    {"EN_us", "en"}, {"fil_PH", "fil"},   {"zh-Hans", "zh"},
        {"x", "en"},           {"1234", "en"},  {"_US", "en"},   {"english_US", "en"}};
    for (auto [locale, code] : cases)
    {
        ScopedEnvironment environment;
        // Both of these rank above LANG and would hide the case.
        environment.unset("LC_ALL").unset("LC_MESSAGES").set("LANG", locale);
        EXPECT_EQ(DeviceInfo::getLanguageCode(), code) << locale;
    }
}

TEST(DeviceInfo, LanguageVariablesFollowPosixPrecedence)
{
    ScopedEnvironment environment;
    // Each step below takes away the strongest variable left: LC_ALL, then LC_MESSAGES, then LANG.
    environment.set("LC_ALL", "ja_JP.UTF-8").set("LC_MESSAGES", "fr_FR").set("LANG", "ko_KR");
    EXPECT_EQ(DeviceInfo::getLanguageCode(), "ja");
    environment.set("LC_ALL", ""); // empty counts as unset
    EXPECT_EQ(DeviceInfo::getLanguageCode(), "fr");
    environment.unset("LC_MESSAGES");
    EXPECT_EQ(DeviceInfo::getLanguageCode(), "ko");
    environment.unset("LANG");
    EXPECT_EQ(DeviceInfo::getLanguageCode(), "en");
}

TEST(DeviceInfo, DefaultsAreThoseOfAPlainPhone)
{
    ScopedEnvironment environment;
    // The machine running the tests may have these set.
    environment.unset("TESMO_DEVICE_IDIOM").unset("TESMO_CONTENT_SCALE_FACTOR").unset("TESMO_DPI");
    EXPECT_EQ(DeviceInfo::getIdiom(), DeviceInfo::Idiom::Phone);
    EXPECT_FLOAT_EQ(DeviceInfo::getContentScaleFactor(), 1.0f);
    EXPECT_EQ(DeviceInfo::getDpi(), 163);
}

TEST(DeviceInfo, DpiFollowsScaleAndIdiomUnlessSet)
{
    struct Case
    {
        const char* idiom;
        const char* scale;
        const char* dpi;
        int expected;
    };
    // Without a usable TESMO_DPI the result is a base for the idiom times the scale: phone 163 x 2
    // = 326, tablet 132 x 2 = 264, idiom 2 160 x 1. A positive setting wins (401), -5 is ignored.
    // Scales "0" and "abc" count as 1, and the unknown "watch" counts as a phone.
    const Case cases[] = {
        {"phone", "2", "", 326}, {"tablet", "2", "", 264},   {"tablet", "1", "", 132},
        {"2", "1", "", 160},     {"phone", "2", "401", 401}, {"phone", "1", "-5", 163},
        {"phone", "0", "", 163}, {"phone", "abc", "", 163},  {"watch", "2", "", 326},
    };
    for (const Case& c : cases)
    {
        ScopedEnvironment environment;
        environment.set("TESMO_DEVICE_IDIOM", c.idiom)
            .set("TESMO_CONTENT_SCALE_FACTOR", c.scale)
            .set("TESMO_DPI", c.dpi);
        EXPECT_EQ(DeviceInfo::getDpi(), c.expected) << c.idiom << " x" << c.scale << " dpi " << c.dpi;
    }
}

TEST(DeviceInfo, IdiomAndScaleSettings)
{
    ScopedEnvironment environment;
    environment.set("TESMO_DEVICE_IDIOM", "tablet").set("TESMO_CONTENT_SCALE_FACTOR", "1.5");
    EXPECT_EQ(DeviceInfo::getIdiom(), DeviceInfo::Idiom::Tablet);
    EXPECT_FLOAT_EQ(DeviceInfo::getContentScaleFactor(), 1.5f);
    // A numeric idiom is passed on as that number; a scale that is not finite falls back to 1.
    environment.set("TESMO_DEVICE_IDIOM", "3").set("TESMO_CONTENT_SCALE_FACTOR", "inf");
    EXPECT_EQ(static_cast<int>(DeviceInfo::getIdiom()), 3);
    EXPECT_FLOAT_EQ(DeviceInfo::getContentScaleFactor(), 1.0f);
}

TEST(DeviceInfo, InterfaceOrientationByNameOrNumber)
{
    using Orientation = DeviceInfo::InterfaceOrientation;
    // Names and numbers are both accepted. An unknown name and the out-of-range "5" give Portrait.
    const std::pair<const char*, Orientation> cases[] = {
        {"", Orientation::Portrait},         {"landscape-left", Orientation::LandscapeLeft},
        {"3", Orientation::LandscapeRight},  {"portrait-upside-down", Orientation::PortraitUpsideDown},
        {"sideways", Orientation::Portrait}, {"5", Orientation::Portrait},
    };
    for (auto [text, orientation] : cases)
    {
        ScopedEnvironment environment;
        environment.set("TESMO_INTERFACE_ORIENTATION", text);
        EXPECT_EQ(DeviceInfo::getInterfaceOrientation(), orientation) << text;
    }
}

} // namespace
