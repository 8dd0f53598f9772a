#include "platform/linux/AudioOutputDevice.h"

#include "core/Log.h"

#include <cstdlib>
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
    // The asked-for device did not open: not asked again until another is named, since every
    // attempt makes OpenAL (and the system's sound library below it) write its errors again.
    bool failed = false;
};

SharedDevice& shared()
{
    static SharedDevice state;
    return state;
}

// Why no device opened, as far as the process can tell: OpenAL's own error codes say little
// (a missing sound card reads as out of memory), the device asked for and the drivers chosen say more.
std::string reasonNoDeviceOpened(const std::string& name)
{
    std::string reason = name.empty() ? "OpenAL could not open the default output device"
                                      : "OpenAL could not open the output device \"" + name + "\"";
    if (const char* drivers = std::getenv("ALSOFT_DRIVERS"); drivers != nullptr && *drivers != '\0')
        reason += std::string(" with ALSOFT_DRIVERS=") + drivers;
    return reason;
}

} // namespace

ALCdevice* AudioOutputDevice::acquire()
{
    SharedDevice& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.users == 0)
    {
        if (state.failed)
            return nullptr;
        state.device = alcOpenDevice(state.name.empty() ? nullptr : state.name.c_str());
        if (!state.device)
        {
            state.failed = true;
            log("audio: no sound device (%s); sound is off", reasonNoDeviceOpened(state.name).c_str());
            return nullptr;
        }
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
    state.failed = false;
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
