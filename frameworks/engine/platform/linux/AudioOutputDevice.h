#pragma once

#include <AL/alc.h>

#include <string>

namespace tesmo
{

// The one output every audio client of the process plays into, as on the device, where effects and
// the music player share the hardware: the effects' OpenAL context and each music player's context
// are created on this device. It opens with its first user and closes with its last.
class AudioOutputDevice
{
public:
    // The device, or null when no output device opens. Each success needs one release. A device
    // that does not open is named in the log once ("audio: no sound device (<reason>); sound is
    // off") and not asked for again until a device is named: the sound stays off meanwhile.
    static ALCdevice* acquire();
    static void release(ALCdevice* device);

    // The OpenAL device the next opening asks for; empty (the default) means the system's default.
    // The next opening tries again, even after a failure.
    static void setDeviceName(const std::string& name);
};

} // namespace tesmo
