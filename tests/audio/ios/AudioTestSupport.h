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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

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

// OpenAL reads its settings once per process: a test that needs other ones runs itself again as a
// child process. The child gets this process's environment without its OpenAL settings (those
// starting "ALSOFT_") and without the variable the test marks its child by, then the given
// variables; what it writes goes to outputFile when one is named. Answers its exit status, or -1.
inline int runCurrentTestInChild(const std::string& childMark, const std::vector<std::string>& added,
                                 const std::string& outputFile = "")
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string variable = *entry;
        if (variable.rfind("ALSOFT_", 0) != 0 && variable.rfind(childMark + "=", 0) != 0)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string program = "/proc/self/exe";
    std::vector<char*> argv = {program.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace audio::test
