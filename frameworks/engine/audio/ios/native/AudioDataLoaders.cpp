/*
 * Loads a whole sound file into one block of PCM samples and reports its size, format and rate in
 * OpenAL's terms. The extension decides whether the wave reader is tried first; a file it cannot
 * open or play directly goes on to the general decoder, which yields 16-bit samples. The block
 * comes from calloc and passes to the caller, who must release it with free. On failure the result
 * is null and the three outputs are 0; why is only handed to openPlayable, so other failures leave
 * it untouched.
 */
#include "audio/ios/native/AudioDataLoaders.h"

#include "core/Log.h"
#include "platform/linux/ExtendedAudioFile.h"
#include "platform/linux/WaveFile.h"

#include <AL/alc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace audio::native
{

namespace
{

constexpr ALenum kFormatMono8 = AL_FORMAT_MONO8; // 0x1100; +2 for stereo, +1 for 16 bits
// Keeps the casts of byte counts to ALsizei below from overflowing.
static_assert(kMaxEffectBytes <= static_cast<uint64_t>(std::numeric_limits<ALsizei>::max()),
              "OpenAL takes buffer sizes as ALsizei");
constexpr int64_t kDecodeStepFrames = 65536;

void clearOutputs(ALsizei* outSize, ALenum* outFormat, ALsizei* outFrequency)
{
    *outSize = 0;
    *outFormat = 0;
    *outFrequency = 0;
}

bool hasWaveExtension(const std::string& path)
{
    // The directory is cut off first, so that a dot in it is not taken for the start of an
    // extension: "a.b/click" has none.
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A name without an extension, or ending in a dot, is tried as a wave file; if it is not one,
    // the wave loader falls back to the decoder.
    if (dot == std::string::npos || dot + 1 == name.size())
        return true;
    std::string extension = name.substr(dot + 1);
    // The character goes in as unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "wav";
}

bool isPlayableWaveFormat(const tesmo::WaveFormat& format)
{
    return format.isLinearPcm() && !format.isFloat() && format.channels <= 2 &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16);
}

void logTooLong(const std::string& path)
{
    tesmo::log("SimpleAudioEngine: the sound \"%s\" decodes past %zu bytes; it is not loaded as an effect (play "
               "it as background music)",
               path.c_str(), kMaxEffectBytes);
}

// Decodes the whole file, growing as frames arrive rather than trusting the length the header
// announces; stops at the announced length when there is one. False past kMaxEffectBytes, found
// from the announced length before decoding, or else by decoding one frame more.
bool decodeAll(tesmo::ExtendedAudioFile& file, std::vector<int16_t>& samples, const std::string& path)
{
    const auto channels = static_cast<size_t>(file.channelCount());
    const uint64_t maxFrames = kMaxEffectBytes / static_cast<uint64_t>(file.bytesPerFrame());
    const bool announced = file.frameLength() != tesmo::ExtendedAudioFile::kUnknownLength;
    if (announced && static_cast<uint64_t>(file.frameLength()) > maxFrames)
    {
        logTooLong(path);
        return false;
    }
    // With no announced length, one frame past the limit is enough to prove the sound too long,
    // and decoding need not go further.
    const uint64_t wanted = announced ? static_cast<uint64_t>(file.frameLength()) : maxFrames + 1;
    uint64_t decoded = 0;
    while (decoded < wanted)
    {
        const int64_t step = static_cast<int64_t>(std::min<uint64_t>(kDecodeStepFrames, wanted - decoded));
        // The buffer grows before the pointer is taken, since resize may move it. Sizes and
        // offsets count samples, not frames: 65536 stereo frames take 131072 entries.
        samples.resize(static_cast<size_t>(decoded + static_cast<uint64_t>(step)) * channels);
        const int64_t got = file.readFrames(samples.data() + decoded * channels, step);
        if (got < 0)
            return false;
        decoded += static_cast<uint64_t>(got);
        // A short read means the end of the file, even if more frames were announced.
        if (got < step)
            break;
    }
    if (decoded > maxFrames)
    {
        logTooLong(path);
        return false;
    }
    // Drops the zeroed tail that the last, short step left behind.
    samples.resize(static_cast<size_t>(decoded) * channels);
    return true;
}

} // namespace

void* CDGetOpenALAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat,
                           ALsizei* outFrequency, std::string* why)
{
    if (hasWaveExtension(path))
        return CDloadWaveAudioData(path, outSize, outFormat, outFrequency, why);
    return CDloadCafAudioData(path, outSize, outFormat, outFrequency, why);
}

void* CDloadWaveAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outFrequency,
                          std::string* why)
{
    clearOutputs(outSize, outFormat, outFrequency);
    auto wave = tesmo::WaveFile::openFile(path);
    if (!wave || !isPlayableWaveFormat(wave->format()))
        return CDloadCafAudioData(path, outSize, outFormat, outFrequency, why);
    // The rate is handed over as ALsizei, which is signed.
    if (wave->format().sampleRate > static_cast<uint32_t>(INT_MAX))
        return nullptr;
    if (wave->dataByteCount() > kMaxEffectBytes)
    {
        logTooLong(path);
        return nullptr;
    }

    const auto byteCount = static_cast<size_t>(wave->dataByteCount());
    // calloc(1) for an empty file still gives bytes to hand over.
    void* data = std::calloc(std::max<size_t>(byteCount, 1), 1);
    if (!data)
        return nullptr;
    // The size reported is what readBytes returns, not the count the header announced. For 16-bit
    // stereo the format is 0x1100 + 2 + 1 = 0x1103, which is AL_FORMAT_STEREO16.
    const tesmo::WaveFormat& format = wave->format();
    *outSize = static_cast<ALsizei>(wave->readBytes(0, data, byteCount));
    *outFormat = kFormatMono8 + (format.channels == 2 ? 2 : 0) + (format.bitsPerSample == 16 ? 1 : 0);
    *outFrequency = static_cast<ALsizei>(format.sampleRate);
    return data;
}

void* CDloadCafAudioData(const std::string& path, ALsizei* outSize, ALenum* outFormat, ALsizei* outFrequency,
                         std::string* why)
{
    clearOutputs(outSize, outFormat, outFrequency);
    auto file = tesmo::ExtendedAudioFile::openPlayable(path, why);
    if (!file)
        return nullptr;

    std::vector<int16_t> samples;
    if (!decodeAll(*file, samples, path))
        return nullptr;
    const size_t byteCount = samples.size() * sizeof(int16_t);
    // The vector frees its memory on return, so the samples move to a block the caller can own. At
    // least one byte is asked for, because calloc may return null for 0 and an empty sound would
    // then look like a failure.
    void* data = std::calloc(std::max<size_t>(byteCount, 1), 1);
    if (!data)
        return nullptr;
    if (byteCount > 0)
        std::memcpy(data, samples.data(), byteCount);
    *outSize = static_cast<ALsizei>(byteCount);
    *outFormat = file->channelCount() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    *outFrequency = file->sampleRate();
    return data;
}

void alcMacOSXMixerOutputRateProc(ALdouble rate)
{
    using MixerOutputRate = ALvoid (*)(const ALdouble);
    // Looked up once and kept. Where OpenAL does not offer this function the pointer is null, and
    // the call does nothing.
    static const auto setRate =
        reinterpret_cast<MixerOutputRate>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    if (setRate)
        setRate(rate);
}

} // namespace audio::native
