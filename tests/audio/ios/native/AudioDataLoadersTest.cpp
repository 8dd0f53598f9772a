/*
 * Exercises CDGetOpenALAudioData by writing real sound files into a temporary folder and comparing
 * the returned size, OpenAL format and sample rate with hand-computed values. Wave files are built
 * byte by byte so that odd encodings can be made, while the compressed formats are written through
 * the sound file fixtures. Every load goes through one helper that takes ownership of the returned
 * buffer. The tests cover the choice of loader, the trimming to whole frames and the refusal of
 * sounds that decode past the effect bound.
 */
#include "audio/ios/native/AudioDataLoaders.h"

#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

using audio::native::CDGetOpenALAudioData;
using namespace tesmo::test;

// Owns one decoded sound; the buffer is released with std::free, so the loader must hand out
// malloc memory. The numbers start at -1, a value no test expects, so a refusal passes only if the
// loader itself writes the zeros.
struct Decoded
{
    std::unique_ptr<void, decltype(&std::free)> data{nullptr, &std::free};
    ALsizei size = -1;
    ALenum format = -1;
    ALsizei frequency = -1;
};

Decoded decode(const std::string& path)
{
    Decoded out;
    out.data.reset(CDGetOpenALAudioData(path, &out.size, &out.format, &out.frequency));
    return out;
}

// Builds 100 frames of a constant byte plus one stray byte, so a loader that keeps incomplete
// frames gives a wrong size. For two channels of 8 bits that is 2 * 1 * 100 + 1 = 201 bytes, of
// which 200 may come back.
Bytes waveOf(uint16_t channels, uint16_t bits, uint16_t tag = 1)
{
    WaveSpec spec;
    spec.formatTag = tag;
    spec.channels = channels;
    spec.bitsPerSample = bits;
    spec.sampleRate = 16000;
    return waveBytes(spec, Bytes(static_cast<size_t>(channels) * ((bits + 7u) / 8u) * 100 + 1, 0x40));
}

// The same bytes are stored under different names, so a difference in the result can come only
// from the name. The 8-bit stereo wave stays 8-bit as .WAV, which also shows that case is ignored,
// but comes back as 16-bit stereo from .caf.
TEST(AudioDataLoaders, TheExtensionChoosesTheLoader)
{
    TempFolder folder;
    const Bytes stereo8 = waveOf(2, 8);
    const Bytes deep = waveOf(1, 24);
    const Bytes surround = waveOf(3, 16);
    writeBytes(folder.path("stereo8.WAV"), stereo8);
    writeBytes(folder.path("stereo8.caf"), stereo8); // wave bytes under another name: the extended loader
    writeBytes(folder.path("mono16"), waveOf(1, 16));
    writeBytes(folder.path("deep.wav"), deep);
    // Wave bytes named .mp3 must still decode, so the extended loader goes by content here and not
    // by the extension.
    writeBytes(folder.path("deep.mp3"), deep);
    writeBytes(folder.path("float.wav"), waveOf(1, 32, 3));
    writeBytes(folder.path("surround.wav"), surround);
    writeBytes(folder.path("surround.caf"), surround);
    const auto tone = sineSamples(1600, 2, 16000, 440.0);
    ASSERT_TRUE(writeSoundFile(folder.path("tone.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, 16000, tone));
    ASSERT_TRUE(writeSoundFile(folder.path("tone.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 16000, tone));
    ASSERT_TRUE(writeSoundFile(folder.path("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 16000, tone));
    ASSERT_TRUE(writeSoundFile(folder.path("mono.ogg"), SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000,
                               sineSamples(4800, 1, 48000, 440.0)));
    ASSERT_TRUE(
        writeSoundFile(folder.path("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 16000, tone));

    struct Case
    {
        const char* name;
        ALenum format; // 0: refused
        ALsizei size;  // -1: some
        ALsizei frequency;
    };
    // Sizes are frames * channels * 2 where the result is 16-bit. The 24-bit mono file has 301
    // data bytes, so 100 whole frames and 200 bytes out; the 1600 stereo frames of the tone give
    // 6400. Three channels have no mono or stereo format and are refused with all outputs zero,
    // just like a missing file.
    const Case cases[] = {
        {"stereo8.WAV", 0x1102, 200, 16000},
        {"stereo8.caf", 0x1103, 400, 16000},
        {"mono16", 0x1101, 200, 16000},
        // Wave encodings other than 8 and 16 bits go to the extended loader.
        {"deep.wav", 0x1101, 200, 16000},
        {"deep.mp3", 0x1101, 200, 16000},
        {"float.wav", 0x1101, 200, 16000},
        {"surround.wav", 0, 0, 0},
        {"surround.caf", 0, 0, 0},
        {"tone.caf", 0x1103, 6400, 16000},
        {"tone.flac", 0x1103, 6400, 16000},
        {"tone.ogg", 0x1103, 6400, 16000},
        {"mono.ogg", 0x1101, 9600, 48000},
        {"tone.mp3", 0x1103, -1, 16000},
        {"missing.wav", 0, 0, 0},
        {"missing.ogg", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Decoded decoded = decode(folder.path(c.name));
        EXPECT_EQ(decoded.data != nullptr, c.format != 0);
        EXPECT_EQ(decoded.format, c.format);
        // MP3 encoding pads the sound, so its decoded length is not pinned to an exact number.
        if (c.size < 0)
            EXPECT_GT(decoded.size, 0);
        else
            EXPECT_EQ(decoded.size, c.size);
        EXPECT_EQ(decoded.frequency, c.frequency);
    }
}

// Seven 16-bit samples make 14 bytes, but a stereo frame takes 4, so three frames or 12 bytes
// remain and the last sample is dropped. The kept bytes must equal the input exactly, without
// conversion.
TEST(AudioDataLoaders, WaveDataIsTheFileInWholeFrames)
{
    TempFolder folder;
    const std::vector<int16_t> samples = {1, -2, 3, -4, 5, -6, 7};
    WaveSpec spec;
    spec.channels = 2;
    writeBytes(folder.path("odd.wav"), waveBytes(spec, pcm16Bytes(samples)));
    Decoded decoded = decode(folder.path("odd.wav"));
    ASSERT_TRUE(decoded.data);
    ASSERT_EQ(decoded.size, 12);
    EXPECT_EQ(std::memcmp(decoded.data.get(), samples.data(), 12), 0);

    // An empty data chunk is still a sound, of no length.
    writeBytes(folder.path("empty.wav"), waveBytes(spec, {}));
    Decoded empty = decode(folder.path("empty.wav"));
    // A non-null pointer is what tells an empty sound from a refused one, since both report size
    // 0.
    EXPECT_TRUE(empty.data);
    EXPECT_EQ(empty.size, 0);
}

// Silence compresses to almost nothing, so a small file may decode to gigabytes: an effect is
// refused past the bound, before decoding where the file announces its length.
TEST(AudioDataLoaders, SoundsDecodingPastTheEffectBoundAreRefused)
{
    TempFolder folder;
    const int channels = 2;
    const size_t framesAtBound = audio::native::kMaxEffectBytes / (channels * sizeof(int16_t));
    // One frame more than the bound allows, the smallest excess that must be refused.
    const std::vector<int16_t> pastBound((framesAtBound + 1) * channels, 0);
    const std::vector<int16_t> tenthOfASecond(4800 * channels, 0);
    struct Case
    {
        const char* name;
        int format;
        // Held by reference to avoid copying the large vector; both vectors are declared before
        // the cases and outlive them.
        const std::vector<int16_t>& samples;
        bool loads;
    };
    const Case cases[] = {
        {"short.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tenthOfASecond, true},
        {"long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, pastBound, false},
        {"short.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, tenthOfASecond, true},
        {"long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, pastBound, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path(c.name);
        ASSERT_TRUE(writeSoundFile(path, c.format, channels, 48000, c.samples));
        const Decoded decoded = decode(path);
        EXPECT_EQ(c.loads, decoded.data != nullptr);
        if (c.loads)
        {
            // 4800 frames of two channels make 19,200 bytes, and Vorbis must give back the same
            // length as FLAC.
            EXPECT_EQ(static_cast<size_t>(decoded.size), c.samples.size() * sizeof(int16_t));
        }
    }
}

} // namespace
