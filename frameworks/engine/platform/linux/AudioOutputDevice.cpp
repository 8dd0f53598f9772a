#include "platform/linux/AudioOutputDevice.h"

#include <mutex>

namespace tesmo {

namespace {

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
