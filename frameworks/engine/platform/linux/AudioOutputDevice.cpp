#include "platform/linux/AudioOutputDevice.h"

#include <mutex>

namespace tesmo
{

namespace
{

struct SharedDevice
{
    std::mutex mutex;
    ALCdevice* device = nullptr;
    int users = 0;
    std::string name;
};

SharedDevice& shared()
{
    static SharedDevice state;
    return state;
}

} // namespace

ALCdevice* AudioOutputDevice::acquire()
{
    SharedDevice& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.users == 0)
    {
        state.device = alcOpenDevice(state.name.empty() ? nullptr : state.name.c_str());
        if (!state.device)
            return nullptr;
    }
    ++state.users;
    return state.device;
}

void AudioOutputDevice::release(ALCdevice* device)
{
    SharedDevice& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!device || device != state.device || state.users == 0)
        return;
    if (--state.users == 0)
    {
        alcCloseDevice(state.device);
        state.device = nullptr;
    }
}

void AudioOutputDevice::setDeviceName(const std::string& name)
{
    SharedDevice& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.name = name;
}

} // namespace tesmo

#if defined(__SANITIZE_THREAD__)
#define TESMO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESMO_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESMO_THREAD_SANITIZER
// OpenAL Soft is not instrumented and hands data to its mixer thread through atomics that
// ThreadSanitizer cannot see, so its own accesses show up as races. Every program that plays sound
// links this file.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libopenal.so\n";
}
#endif
