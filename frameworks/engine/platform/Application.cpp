/*
 * Ties the game's application object to the platform: the frame clock is reached through
 * CCDirectorCaller, and questions about the device through platform::DeviceInfo. Constructing the
 * object registers it for getInstance, and destroying it takes it back. run calls the derived
 * class's launch code first and starts the main loop only if that returns true.
 */
#include "platform/Application.h"

#include "platform/ios/CCDirectorCaller.h"
#include "platform/linux/DeviceInfo.h"

#include <cstring>
#include <string>
#include <utility>

namespace tesmo
{

namespace
{

// Not owned; whoever creates the application also destroys it.
Application* s_sharedApplication = nullptr;

// Matched in this order; the first equal code decides.
constexpr std::pair<const char*, LanguageType> kLanguageCodes[] = {
    {"zh", LanguageType::CHINESE},  {"en", LanguageType::ENGLISH},   {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},  {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},    {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE}, {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},   {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
};

} // namespace

Application* Application::getInstance()
{
    return s_sharedApplication;
}

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    // A newer object may have registered since, and destroying the older one must not clear it.
    if (s_sharedApplication == this)
        s_sharedApplication = nullptr;
}

int Application::run()
{
    if (applicationDidFinishLaunching())
        CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(double interval)
{
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType Application::languageOfCode(const char* code)
{
    if (code == nullptr)
        return LanguageType::ENGLISH;
    // Whole codes are compared, case included, so "ZH" or "zh-Hans" matches nothing and falls back
    // to ENGLISH.
    for (auto [listed, language] : kLanguageCodes)
    {
        if (std::strcmp(code, listed) == 0)
            return language;
    }
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage()
{
    // A temporary string lives until the full expression ends, so the pointer lasts through the
    // call, and languageOfCode does not keep it.
    return languageOfCode(platform::DeviceInfo::getLanguageCode().c_str());
}

const char* Application::getCurrentLanguageCode()
{
    static char code[kMaxLanguageCodeLength + 1];
    // Whole three-letter codes: cutting "fil" to "fi" would name another language.
    std::string language = platform::DeviceInfo::getLanguageCode().substr(0, kMaxLanguageCodeLength);
    // The cut above leaves at most three characters, so with the terminating zero at most four
    // bytes go into the four-byte buffer. A shorter code brings its own zero, which hides what an
    // earlier call left behind.
    std::memcpy(code, language.c_str(), language.size() + 1);
    return code;
}

TargetPlatform Application::getTargetPlatform()
{
    if (platform::DeviceInfo::getIdiom() == platform::DeviceInfo::Idiom::Tablet)
        return TargetPlatform::OS_IPAD;
    return TargetPlatform::OS_IPHONE;
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

} // namespace tesmo
