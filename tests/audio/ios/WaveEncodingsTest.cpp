/*
 * Writes the same known samples in many wave encodings and checks that the effect loader and the
 * music reader both give them back as 16-bit samples. The helpers build files byte by byte or let
 * libsndfile write them; encodingCases() pairs each writer with the samples expected. Each file is
 * decoded directly by both ways and then played through the engine, which must log nothing. A
 * second table holds sounds that neither way plays, and there the logged text is compared whole.
 * Lossless encodings must match exactly, adaptive ones within a share of the signal.
 */
#include "audio/ios/SimpleAudioEngine.h"

#include "audio/ios/AudioTestSupport.h"
#include "audio/ios/native/AudioDataLoaders.h"
#include "platform/linux/ExtendedAudioFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A namespace of its own: the test sources of this folder share one translation unit.
namespace wave_encodings
{

using audio::SimpleAudioEngine;
using tesmo::ExtendedAudioFile;
using namespace tesmo::test;

// Has to stay equal to the constant of that name in the engine's own tests; standing in
// wave_encodings, it does not clash with it.
constexpr unsigned int kNotStarted = 267312043;
// Goes into the headers written here and is the frequency expected back from the effect loader.
constexpr uint32_t kRate = 8000;

// 256 samples spread over the whole 16-bit range.
std::vector<int16_t> ramp()
{
    // Runs from -32000 to 255 * 251 - 32000 = 32005, so no value overflows. As 251 is odd, the low
    // bytes of the 256 samples are all different, so lost or swapped bytes show up.
    std::vector<int16_t> samples;
    for (int i = 0; i < 256; ++i)
        samples.push_back(static_cast<int16_t>(i * 251 - 32000));
    return samples;
}

// Left the ramp, right the ramp negated.
std::vector<int16_t> stereoRamp()
{
    // Interleaved, 512 values in 256 frames. Opposite signs make swapped or mixed channels
    // visible. Negating is exact because the ramp does not reach -32768, whose negative does not
    // fit in 16 bits.
    std::vector<int16_t> samples;
    for (const int16_t value : ramp())
    {
        samples.push_back(value);
        samples.push_back(static_cast<int16_t>(-value));
    }
    return samples;
}

// G.711 as the standard gives it: the 16-bit value of each 8-bit code.
int16_t muLawValue(uint8_t code)
{
    // Codes are stored with their bits inverted. Code 0xFF becomes 0 and gives (0x84 << 0) - 0x84
    // = 0; code 0x00 becomes 0xFF, with exponent 7, and gives (252 << 7) - 132 = 32124, negative
    // as the top bit is set.
    const int inverted = ~code & 0xFF;
    const int exponent = (inverted >> 4) & 0x07;
    const int magnitude = ((((inverted & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((inverted & 0x80) != 0 ? -magnitude : magnitude);
}

int16_t aLawValue(uint8_t code)
{
    // Here every second bit is toggled, and a set top bit means positive, the reverse of
    // muLawValue(). Code 0xD5 becomes 0x80 and gives 8; code 0x2A becomes 0x7F, segment 7, and
    // gives (240 + 264) << 6 = 32256, negative.
    const int toggled = code ^ 0x55;
    const int segment = (toggled >> 4) & 0x07;
    int magnitude = (toggled & 0x0F) << 4;
    magnitude += segment == 0 ? 8 : 0x108;
    // Segments 0 and 1 have the same step and differ only in the offset added above; the step
    // doubles from segment 2 on.
    if (segment > 1)
        magnitude <<= segment - 1;
    return static_cast<int16_t>((toggled & 0x80) != 0 ? magnitude : -magnitude);
}

// Takes the low 16 bits of the value and drops the rest, high byte first: 0x1234 becomes 12 34.
// appendBe32() relies on this for its two halves.
void appendBe16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void appendBe32(Bytes& out, uint32_t value)
{
    appendBe16(out, value >> 16);
    appendBe16(out, value & 0xFFFF);
}

// A wave file as the tools write encodings other than integer PCM: the format chunk carries the
// size of its (empty) extension.
Bytes waveWithExtension(uint16_t tag, uint16_t channels, uint16_t bits, const Bytes& data)
{
    WaveSpec spec;
    spec.formatTag = tag;
    spec.channels = channels;
    spec.sampleRate = kRate;
    spec.bitsPerSample = bits;
    Bytes format = formatChunkBody(spec);
    appendLe16(format, 0);
    return riffFile({riffChunk("fmt ", format), riffChunk("data", data)});
}

// Puts each sample into the top 16 bits of a wider one, with lowBits below it. Bits must be 16, 24
// or 32, and lowBits must fit into bits - 16 bits.
Bytes integerWave(uint16_t channels, int bits, const std::vector<int16_t>& samples, uint32_t lowBits = 0)
{
    Bytes data;
    for (const int16_t sample : samples)
    {
        // In 24 bits -32000, which is 0x8300, becomes 0x830000 and is written low byte first as 00
        // 00 83. In 32 bits with lowBits 0x7FFF it becomes 0x83007FFF.
        const uint32_t value =
            (static_cast<uint32_t>(static_cast<uint16_t>(sample)) << (bits - 16)) | lowBits;
        for (int byte = 0; byte < bits / 8; ++byte)
            data.push_back(static_cast<uint8_t>(value >> (8 * byte)));
    }
    WaveSpec spec;
    spec.channels = channels;
    spec.sampleRate = kRate;
    spec.bitsPerSample = static_cast<uint16_t>(bits);
    return waveBytes(spec, data);
}

// Float is float or double, and its size gives the bits per sample, 32 or 64. The bytes are copied
// in the machine's own order, which on a little-endian machine is the order a RIFF file needs.
template<class Float>
Bytes floatWave(const std::vector<double>& values)
{
    Bytes data;
    for (const double value : values)
    {
        const Float sample = static_cast<Float>(value);
        uint8_t bytes[sizeof(Float)];
        std::memcpy(bytes, &sample, sizeof sample);
        data.insert(data.end(), bytes, bytes + sizeof bytes);
    }
    return waveWithExtension(3, 1, static_cast<uint16_t>(8 * sizeof(Float)), data);
}

std::vector<double> scaledToFull(const std::vector<int16_t>& samples)
{
    std::vector<double> values;
    for (const int16_t sample : samples)
        values.push_back(sample / 32768.0);
    return values;
}

// Holds each of the 256 codes once, in order, so the number of a wrong sample in a failure is also
// the code that was decoded wrongly.
Bytes lawWave(uint16_t tag)
{
    Bytes codes;
    for (int code = 0; code < 256; ++code)
        codes.push_back(static_cast<uint8_t>(code));
    return waveWithExtension(tag, 1, 8, codes);
}

std::vector<int16_t> lawValues(int16_t (*value)(uint8_t))
{
    std::vector<int16_t> samples;
    // Same order as the codes in lawWave(). The counter is an int because a uint8_t would wrap
    // from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code)
        samples.push_back(value(static_cast<uint8_t>(code)));
    return samples;
}

// "RIFX": every number, the samples too, big-endian.
Bytes bigEndianWave(const std::vector<int16_t>& samples)
{
    // In order: format tag, channels, frames per second, bytes per second (8000 * 2 = 16000),
    // bytes per frame and bits per sample, 16 bytes together.
    Bytes format;
    appendBe16(format, 1);
    appendBe16(format, 1);
    appendBe32(format, kRate);
    appendBe32(format, kRate * 2);
    appendBe16(format, 2);
    appendBe16(format, 16);
    Bytes body;
    appendTag(body, "WAVE");
    appendTag(body, "fmt ");
    appendBe32(body, static_cast<uint32_t>(format.size()));
    body.insert(body.end(), format.begin(), format.end());
    appendTag(body, "data");
    appendBe32(body, static_cast<uint32_t>(samples.size() * 2));
    for (const int16_t sample : samples)
        appendBe16(body, static_cast<uint16_t>(sample));
    Bytes file;
    appendTag(file, "RIFX");
    // The size counts what follows it, the "WAVE" tag included: for the 256 samples of the ramp 4
    // + 8 + 16 + 8 + 512 = 548 bytes.
    appendBe32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A file libsndfile writes from 16-bit samples.
std::function<bool(const std::string&)> written(int format, int channels, const std::vector<int16_t>& samples)
{
    // Captures by copy, as the function is called long after the arguments are gone, when the test
    // knows the path.
    return [=](const std::string& path)
    { return writeSoundFile(path, format, channels, static_cast<int>(kRate), samples); };
}

std::function<bool(const std::string&)> bytes(const Bytes& contents)
{
    return [=](const std::string& path)
    {
        writeBytes(path, contents);
        return true;
    };
}

// One file to write and what must be read from it. The name also becomes the file name, so it must
// not hold a slash; write answers whether the file was made, and expected is interleaved for
// stereo.
struct EncodingCase
{
    const char* name;
    std::function<bool(const std::string&)> write;
    int channels;
    std::vector<int16_t> expected;
    // Lossless encodings give the samples exactly; adaptive ones come within this share of the
    // signal's root mean square.
    double errorShare = 0;
};

std::vector<int16_t> tone()
{
    // At kRate 8,000 samples last one second, much longer than the ramp.
    return sineSamples(8000, 1, static_cast<int>(kRate), 220.0, 0.5);
}

std::vector<EncodingCase> encodingCases()
{
    const std::vector<int16_t> samples = ramp();
    // Floats are scaled by 32768 and held within the 16-bit range: 1.0 would give 32768, one too
    // many, so 32767 is expected, while -1.0 gives exactly -32768 and 0.5 gives 16384. NaN has to
    // become 0.
    return {
        {"16-bit stereo", bytes(integerWave(2, 16, stereoRamp())), 2, stereoRamp()},
        {"24-bit", bytes(integerWave(1, 24, samples)), 1, samples},
        {"24-bit stereo", bytes(integerWave(2, 24, stereoRamp())), 2, stereoRamp()},
        // The 16 bits below each sample are dropped, not rounded into it.
        {"32-bit integer", bytes(integerWave(1, 32, samples, 0x7FFF)), 1, samples},
        {"32-bit float", bytes(floatWave<float>(scaledToFull(samples))), 1, samples},
        {"64-bit float", bytes(floatWave<double>(scaledToFull(samples))), 1, samples},
        {"float past full scale",
         bytes(
             floatWave<float>({1.5, -1.5, 1.0, -1.0, 0.5, -0.25, std::numeric_limits<double>::quiet_NaN()})),
         1,
         {32767, -32768, 32767, -32768, 16384, -8192, 0}},
        {"u-law", bytes(lawWave(7)), 1, lawValues(muLawValue)},
        {"A-law", bytes(lawWave(6)), 1, lawValues(aLawValue)},
        {"big-endian RIFX", bytes(bigEndianWave(samples)), 1, samples},
        {"big-endian RIFX of floats", written(SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, 1, samples), 1,
         samples},
        {"extensible 24-bit stereo", written(SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, stereoRamp()), 2,
         stereoRamp()},
        // Longer than one step of decoding.
        {"32-bit float, a second", written(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, tone()), 1, tone()},
        {"IMA ADPCM", written(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, tone()), 1, tone(), 0.1},
        {"Microsoft ADPCM", written(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, tone()), 1, tone(), 0.1},
    };
}

// Root mean square of the difference, as a share of the expected signal's.
double errorShare(const std::vector<int16_t>& got, const std::vector<int16_t>& expected)
{
    // Reads as many samples as are expected, so got must be at least that long; expectSamples()
    // asserts it first. Samples all 10 percent too quiet give a share of 0.1. A silent expected
    // signal answers 0 instead of dividing by zero.
    double error = 0;
    double signal = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const double difference = static_cast<double>(got[i]) - expected[i];
        error += difference * difference;
        signal += static_cast<double>(expected[i]) * expected[i];
    }
    return signal > 0 ? std::sqrt(error / signal) : 0;
}

void expectSamples(const std::vector<int16_t>& got, const EncodingCase& c)
{
    if (c.errorShare > 0)
    {
        // Adaptive encodings fill their last block: a few samples may follow.
        ASSERT_GE(got.size(), c.expected.size());
        EXPECT_LT(got.size(), c.expected.size() + 2048);
        EXPECT_LT(errorShare(got, c.expected), c.errorShare);
        return;
    }
    // Stops before the loop, which would otherwise index past the shorter list. An assertion here
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(got.size(), c.expected.size());
    size_t wrong = 0;
    // The counter goes up for each wrong sample, but only the first four are reported, so a file
    // decoded wrongly throughout gives four messages and a total instead of hundreds.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != c.expected[i] && wrong++ < 4)
        {
            ADD_FAILURE() << "sample " << i << " is " << got[i] << ", not " << c.expected[i];
        }
    EXPECT_EQ(wrong, 0u);
}

class WaveEncodingsTest : public audio::test::AudioTest
{
protected:
    SimpleAudioEngine* engine() { return SimpleAudioEngine::getInstance(); }
};

// Effects and music read every WAV encoding the one decoder reads, as the same 16-bit samples.
TEST_F(WaveEncodingsTest, EveryEncodingPlaysAsAnEffectAndAsMusicWithTheSameSamples)
{
    for (const EncodingCase& c : encodingCases())
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path(std::string(c.name) + ".wav");
        ASSERT_TRUE(c.write(path));

        ALsizei size = 0;
        ALenum format = 0;
        ALsizei frequency = 0;
        std::string why;
        // The caller owns the loaded samples and has to release them with free; the pointer does
        // so even when an assertion leaves the test early.
        const std::unique_ptr<void, decltype(&std::free)> effect(
            audio::native::CDGetOpenALAudioData(path, &size, &format, &frequency, &why), &std::free);
        ASSERT_TRUE(effect) << why;
        EXPECT_EQ(format, c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        EXPECT_EQ(frequency, static_cast<ALsizei>(kRate));
        // The size is in bytes: the stereo ramp comes as 1,024 bytes, which are 512 samples.
        std::vector<int16_t> effectSamples(static_cast<size_t>(size) / sizeof(int16_t));
        std::memcpy(effectSamples.data(), effect.get(), effectSamples.size() * sizeof(int16_t));
        expectSamples(effectSamples, c);

        auto music = ExtendedAudioFile::openPlayable(path);
        ASSERT_TRUE(music);
        EXPECT_EQ(music->channelCount(), c.channels);
        // The 64 extra samples leave room for music that runs longer than the effect; without them
        // a surplus would be cut off and go unseen.
        std::vector<int16_t> musicSamples(effectSamples.size() + 64);
        // Reading counts frames, not samples: for the stereo ramp there is room for 576 / 2 = 288
        // frames, and the 256 read become 512 samples again below. A negative answer is taken as
        // nothing read.
        const int64_t frames =
            music->readFrames(musicSamples.data(), static_cast<int64_t>(musicSamples.size()) / c.channels);
        musicSamples.resize(static_cast<size_t>(std::max<int64_t>(frames, 0)) *
                            static_cast<size_t>(c.channels));
        // Compared with the effect and not with the expected samples, so that even the inexact
        // encodings must decode alike in both ways, down to the filling of the last block.
        EXPECT_EQ(musicSamples, effectSamples);

        ::testing::internal::CaptureStdout();
        const unsigned int played = engine()->playEffect(path.c_str());
        // Looping, because the ramp lasts just 32 ms and one file holds only seven samples: played
        // once, the music could be over before it is asked.
        engine()->playBackgroundMusic(path.c_str(), true);
        const bool musicPlays = engine()->isBackgroundMusicPlaying();
        engine()->stopBackgroundMusic();
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Checked after the capture has ended, since a failure message printed during it would
        // land in the logged text.
        EXPECT_NE(played, kNotStarted);
        EXPECT_TRUE(musicPlays);
        EXPECT_EQ(logged, "");
    }
}

// The name carries its extension here, as not each of these is a wave file; why is the reason
// expected in the log, without the words around it.
struct RefusalCase
{
    const char* name;
    std::function<bool(const std::string&)> write;
    const char* why;
};

// What neither can play is refused by both, saying why.
TEST_F(WaveEncodingsTest, SoundsThatDoNotPlaySayWhy)
{
    // 100 frames of a constant value; what the samples hold plays no part, as the number of
    // channels alone decides the refusal.
    const std::vector<int16_t> threeChannels(3 * 100, 1000);
    const std::vector<int16_t> sixChannels(6 * 100, 1000);
    WaveSpec surround;
    surround.channels = 3;
    const RefusalCase cases[] = {
        {"three.wav", bytes(waveBytes(surround, pcm16Bytes(threeChannels))),
         "it has 3 channels (sounds are played in mono or stereo)"},
        {"six.flac", written(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, sixChannels),
         "it has 6 channels (sounds are played in mono or stereo)"},
        {"six-floats.wav", written(SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6, sixChannels),
         "it has 6 channels (sounds are played in mono or stereo)"},
        {"truespeech.wav", bytes(waveWithExtension(0x0022, 1, 1, Bytes(64, 0x5A))),
         "its WAV encoding (format tag 0x0022) is not read (those read are PCM, float, u-law, A-law, IMA and "
         "Microsoft ADPCM, GSM 6.10 and G.721)"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path(c.name);
        ASSERT_TRUE(c.write(path));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(engine()->playEffect(path.c_str()), kNotStarted);
        engine()->playBackgroundMusic(path.c_str(), false);
        EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Both players end their line with the same reason and notice, so the tail is built once.
        const std::string tail = std::string(c.why) + "; it is not tried again until it changes\n";
        // The whole text is compared, so one line from each player is expected, the effect's first
        // as it is asked first, and an additional line would fail the test.
        EXPECT_EQ(logged,
                  "tesmo: SimpleAudioEngine (effect): \"" + path + "\" cannot be decoded as an effect: " +
                      tail + "tesmo: SimpleAudioEngine (music): \"" + path + "\" cannot be decoded: " + tail);
    }
}

} // namespace wave_encodings
} // namespace
