/*
 * Decodes small sound files and checks that ExtendedAudioFile turns each one into interleaved
 * 16-bit samples with its channel count and rate kept. One sine wave is encoded in several
 * containers and codecs, and a single reader per file is then taken through a full read, the end
 * of the file and a seek back to the start. A second test checks that opening gives nothing for
 * bytes that are no audio and for a missing file.
 */
#include "platform/linux/ExtendedAudioFile.h"

#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using tesmo::ExtendedAudioFile;
using namespace tesmo::test;

TEST(ExtendedAudioFile, DecodesTheFormatsItKnowsTo16BitSamples)
{
    tesmo::test::TempFolder folder;
    const int rate = 22050;
    const auto source = sineSamples(4410, 2, rate, 440.0);
    struct Case
    {
        const char* name;
        int format;
        int tolerance; // lossy codecs only come close
    };
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},   {"a.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0}, {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3000},
        {"a.wav32", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        // Floating-point samples of full scale 1 come out at full scale, in every container.
        {"b.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0},   {"b.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0},
        {"b.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeSoundFile(folder.path(c.name), c.format, 2, rate, source));
        auto file = ExtendedAudioFile::open(folder.path(c.name));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->channelCount(), 2);
        EXPECT_EQ(file->sampleRate(), rate);
        // The 64 spare samples ask for 32 frames more than were written, so a result of 4410 shows
        // that the read stops at the end of the file.
        std::vector<int16_t> decoded(source.size() + 64);
        const int64_t frames = file->readFrames(decoded.data(), static_cast<int64_t>(decoded.size() / 2));
        ASSERT_EQ(frames, 4410);
        int worst = 0;
        // Samples 1000 to 1999 are frames 500 to 999 of both channels, well inside the sound.
        for (size_t i = 1000; i < 2000; ++i)
            worst = std::max(worst, std::abs(decoded[i] - source[i]));
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(file->readFrames(decoded.data(), 16), 0);
        ASSERT_TRUE(file->seekToFrame(0));
        EXPECT_EQ(file->readFrames(decoded.data(), 16), 16);
    }
}

TEST(ExtendedAudioFile, RefusesWhatDoesNotDecode)
{
    tesmo::test::TempFolder folder;
    tesmo::test::writeBytes(folder.path("noise.mp3"), Bytes(300, 0x11));
    EXPECT_FALSE(ExtendedAudioFile::open(folder.path("noise.mp3")));
    EXPECT_FALSE(ExtendedAudioFile::open(folder.path("missing.ogg")));
}

} // namespace
