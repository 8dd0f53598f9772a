#pragma once

#include "platform/ApplicationProtocol.h"

namespace tesmo
{

// The one application object of the process: starts the frame clock once the game's launch code
// agrees, forwards the frame rate to it and answers questions about the device. The game derives
// from it. Main thread only.
class Application : public ApplicationProtocol
{
public:
    // Longest language code reported: ISO 639 codes have two or three letters.
    static constexpr int kMaxLanguageCodeLength = 3;

    // The latest application made and not yet destroyed; null before the game's exists.
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the launch code; when it answers true, starts the frame clock. Returns 0 in every case
    // and does not wait.
    int run();

    // Forwards to the frame clock, which starts at once with the new interval.
    void setAnimationInterval(double interval) override;
    LanguageType getCurrentLanguage() override;
    // Points to one buffer that every call overwrites.
    const char* getCurrentLanguageCode() override;
    // OS_IPAD on a tablet, else OS_IPHONE.
    TargetPlatform getTargetPlatform() override;

    // Called after the screen turned, with the view's new size in pixels; nothing to do here.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The language a lower-case code stands for; ENGLISH for codes not listed.
    static LanguageType languageOfCode(const char* code);
};

} // namespace tesmo
