#pragma once

#include <AL/al.h>

#include <cstddef>
#include <string>

// Decoders from audio files to the PCM the sound engine hands to OpenAL. Each returns the bytes,
// allocated with the C allocator and freed by the caller with free(), or null; on success the size
// in bytes, the OpenAL format (mono/stereo, 8/16-bit) and the sample rate are stored in the outputs.
namespace audio::native
{

// The most PCM bytes a whole-file load hands over (about 3 minutes of 16-bit 44.1 kHz stereo): an
// effect is decoded whole on the caller's thread and kept, so a file of silence that decodes to
// gigabytes is refused, with a log line naming it, before that; long sounds are played as music,
// which streams.
constexpr size_t kMaxEffectBytes = size_t(32) << 20;

// The file's extension chooses: "wav" (in any case) or none reads the wave loader, anything else the
// extended loader. On failure, why (when given) says what keeps the file from playing where there
// is more to say than that it does not decode (ExtendedAudioFile::openPlayable), else it is empty.
void* CDGetOpenALAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat,
                           ALsizei* outFrequency, std::string* why = nullptr);
// Each loader refuses a file past kMaxEffectBytes.
// Wave files: one or two channels of 8 or 16 bits, little-endian, are handed over as they are;
// every other encoding music reads (24 and 32 bits, float, u-law, A-law, ADPCM, big-endian
// "RIFX") through the extended loader.
void* CDloadWaveAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outFrequency,
                          std::string* why = nullptr);
// Whatever the platform decodes, with one or two channels, as 16-bit samples.
void* CDloadCafAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outFrequency,
                         std::string* why = nullptr);

// Asks the platform mixer for an output rate where the OpenAL implementation offers the extension;
// elsewhere it does nothing.
void alcMacOSXMixerOutputRateProc(ALdouble rate);

} // namespace audio::native
