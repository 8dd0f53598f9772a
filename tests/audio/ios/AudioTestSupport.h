#pragma once

#include "audio/ios/SimpleAudioEngine.h"
#include "audio/ios/native/CDAudioManager.h"
#include "audio/ios/native/CDUtilities.h"
#include "platform/linux/AudioOutputDevice.h"
#include "platform/linux/AudioSession.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/NotificationCenter.h"
#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace audio::test
{

// Every audio test starts from nothing: no facade, a fresh session with no other audio, the default
// output device, a bundle folder of its own, and real sleeping for the activation retries.
class AudioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tesmo::test::useHeadlessAudio();
        resetPlatform();
        native::CDUtilities::setBundleResourcePath(folder.path(""));
    }

    void TearDown() override
    {
        audio::SimpleAudioEngine::end();
        tesmo::MainThreadQueue::getInstance().drain();
        resetPlatform();
    }

    static void resetPlatform()
    {
        tesmo::AudioSession::sharedInstance().reset();
        tesmo::AudioOutputDevice::setDeviceName("");
        native::CDAudioManager::setRetrySleep(nullptr);
    }

    // Counts the posts of one notification while the test runs.
    class NotificationCounter
    {
    public:
        explicit NotificationCounter(const char* name)
        {
            tesmo::NotificationCenter::getInstance().addObserver(this, name, [this] { ++count; });
        }
        ~NotificationCounter() { tesmo::NotificationCenter::getInstance().removeObserver(this); }
        int count = 0;
    };

    tesmo::test::TempFolder folder;
};

} // namespace audio::test
