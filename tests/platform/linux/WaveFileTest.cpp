/*
 * Tests reading of RIFF wave files: the format fields, the search through chunks, the refusal of
 * malformed input and reads from the sample data. The cases are assembled in memory with
 * formatChunkBody, riffChunk and riffFile, which let single fields or declared sizes be wrong, and
 * are opened through openBytes. One test writes the same kind of bytes to disk to cover opening by
 * path. A refused file gives a null pointer.
 */
#include "platform/linux/WaveFile.h"

#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::WaveFile;
using tesmo::WaveFormat;
using namespace tesmo::test;

std::unique_ptr<WaveFile> openBytes(const Bytes& bytes)
{
    return WaveFile::openMemory(bytes.data(), bytes.size());
}

// Neighbouring bytes differ, so a read that starts at a wrong offset shows up in a comparison. The
// values start again at 0 after 255.
Bytes counting(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i);
    return out;
}

TEST(WaveFile, ReadsTheFormatAndCutsTheDataToWholeFrames)
{
    struct Case
    {
        uint16_t channels;
        uint16_t bits;
        size_t dataBytes;
        uint64_t wholeFrameBytes;
    };
    // A frame is one sample for each channel, and an incomplete one at the end is cut off. Two
    // channels of 16 bits make 4 bytes, so 7 bytes hold one whole frame of 4; with only 3 bytes
    // none is left, yet the file still opens.
    const Case cases[] = {
        {1, 8, 7, 7}, {2, 8, 7, 6}, {1, 16, 7, 6}, {2, 16, 7, 4}, {1, 24, 7, 6}, {2, 16, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        WaveSpec spec;
        spec.channels = c.channels;
        spec.bitsPerSample = c.bits;
        spec.sampleRate = 11025;
        const Bytes bytes = waveBytes(spec, counting(c.dataBytes));
        auto wave = openBytes(bytes);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->format().formatTag, WaveFormat::kIntegerPcm);
        EXPECT_EQ(wave->format().channels, c.channels);
        EXPECT_EQ(wave->format().bitsPerSample, c.bits);
        EXPECT_EQ(wave->format().sampleRate, 11025u);
        EXPECT_EQ(wave->dataByteCount(), c.wholeFrameBytes);
    }
}

TEST(WaveFile, ReadsTheSubFormatOfAnExtensibleHeader)
{
    auto extensible = [](uint16_t subFormat, uint8_t guidByte)
    {
        WaveSpec spec;
        // An extensible header carries its real sample format in the sub-format identifier, so the
        // tag in the format field alone doesn't say whether the samples are integers or floats.
        spec.formatTag = WaveFormat::kExtensible;
        spec.channels = 2;
        Bytes fmt = formatChunkBody(spec);
        // The extension holds 2 bytes of valid bits, 4 of channel mask and 16 of identifier, 22 in
        // all.
        appendLe16(fmt, 22);        // extension size
        appendLe16(fmt, 16);        // valid bits
        appendLe32(fmt, 3);         // channel mask
        appendLe16(fmt, subFormat); // sub-format identifier: tag, then the fixed tail
        // The tag and these 14 bytes form the 16-byte identifier. Its last byte is a parameter so
        // that a test can spoil the fixed part.
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, guidByte};
        fmt.insert(fmt.end(), tail, tail + 14);
        return riffFile({riffChunk("fmt ", fmt), riffChunk("data", counting(8))});
    };
    auto pcm = openBytes(extensible(WaveFormat::kIntegerPcm, 0x71));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->format().formatTag, WaveFormat::kIntegerPcm);
    EXPECT_EQ(pcm->format().bytesPerFrame, 4);

    auto floats = openBytes(extensible(WaveFormat::kFloatPcm, 0x71));
    ASSERT_TRUE(floats);
    EXPECT_TRUE(floats->format().isFloat());

    // The tag is a known one here, but the tail differs, so the identifier names some other format
    // and the file is refused.
    EXPECT_FALSE(openBytes(extensible(WaveFormat::kIntegerPcm, 0x00)));
}

TEST(WaveFile, SkipsOtherChunksAndTheirPadBytes)
{
    const Bytes data = counting(6);
    // Chunks of odd length are followed by a pad byte that their size doesn't count. The bodies of
    // 5 and 3 bytes would make a reader that ignores it look for the next chunk one byte too
    // early.
    const Bytes bytes =
        riffFile({riffChunk("LIST", counting(5)), riffChunk("fmt ", formatChunkBody(WaveSpec{})),
                  riffChunk("junk", Bytes(3, 0xEE)), riffChunk("data", data)});
    auto wave = openBytes(bytes);
    ASSERT_TRUE(wave);
    Bytes read(6);
    ASSERT_EQ(wave->readBytes(0, read.data(), read.size()), 6u);
    EXPECT_EQ(read, data);
}

TEST(WaveFile, RefusesMalformedFiles)
{
    const Bytes fmt = riffChunk("fmt ", formatChunkBody(WaveSpec{}));
    const Bytes data = riffChunk("data", counting(4));
    auto withSpec = [&](WaveSpec spec) { return riffFile({riffChunk("fmt ", formatChunkBody(spec)), data}); };
    WaveSpec noChannels, noRate, noBits, badAlign;
    noChannels.channels = 0;
    noRate.sampleRate = 0;
    noBits.bitsPerSample = 0;
    badAlign.blockAlign = 3;
    Bytes rifx = riffFile({fmt, data});
    // Index 3 is the last letter of the RIFF mark, and index 8 below is the first letter of the
    // WAVE mark after the 4-byte size.
    rifx[3] = 'X';
    Bytes notWave = riffFile({fmt, data});
    notWave[8] = 'A';
    Bytes fmtBody = formatChunkBody(WaveSpec{});
    // The 14 bytes end just before the bits-per-sample field.
    fmtBody.resize(14);
    const Bytes shortFormat = riffFile({riffChunk("fmt ", fmtBody), data});
    const Bytes whole = riffFile({fmt, data});

    // The truncated header has 11 of its 12 bytes. The extra arguments to riffFile and riffChunk
    // declare a size other than the real one: the data chunk claims 5 bytes but has 4, and the
    // size close to the 32-bit signed limit would tempt offset sums to overflow.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"header only", Bytes(whole.begin(), whole.begin() + 11)},
        {"big-endian RIFX", rifx},
        {"not WAVE", notWave},
        {"RIFF size beyond the file", riffFile({fmt, data}, 1000)},
        {"data chunk beyond the file", riffFile({fmt, riffChunk("data", counting(4), 5)})},
        {"other chunk beyond the file", riffFile({fmt, riffChunk("LIST", counting(4), 0x7FFFFFF0), data})},
        {"no format chunk", riffFile({data})},
        {"no data chunk", riffFile({fmt})},
        {"format chunk too short", shortFormat},
        {"no channels", withSpec(noChannels)},
        {"no sample rate", withSpec(noRate)},
        {"no bits", withSpec(noBits)},
        {"frame size disagrees", withSpec(badAlign)},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(openBytes(bytes)) << name;
}

TEST(WaveFile, ReadsFromFilesAsFromMemoryAndStopsAtTheEndOfTheData)
{
    tesmo::test::TempFolder folder;
    const Bytes data = counting(10);
    // The chunk after the data gives a reader that overruns something to return, so stopping at
    // the data's end is really tested.
    const Bytes bytes = riffFile({riffChunk("fmt ", formatChunkBody(WaveSpec{})), riffChunk("data", data),
                                  riffChunk("LIST", counting(4))});
    tesmo::test::writeBytes(folder.path("a.wav"), bytes);
    auto wave = WaveFile::openFile(folder.path("a.wav"));
    ASSERT_TRUE(wave);
    Bytes read(16, 0xFF);
    // From offset 4 only 6 of the 10 data bytes remain, so a request for 16 is cut short instead
    // of failing. At offset 10 nothing remains and the result is 0.
    EXPECT_EQ(wave->readBytes(4, read.data(), read.size()), 6u);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 6), Bytes(data.begin() + 4, data.end()));
    EXPECT_EQ(wave->readBytes(10, read.data(), read.size()), 0u);

    EXPECT_FALSE(WaveFile::openFile(folder.path("missing.wav")));
    // A folder is refused too; on Linux opening one for reading can succeed, with only the reads
    // failing.
    EXPECT_FALSE(WaveFile::openFile(folder.root()));
}

} // namespace
