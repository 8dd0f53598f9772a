/*
 * Finds the format and the audio data in a RIFF wave file or memory block, then serves byte ranges
 * of that data. Both open functions wrap their input in a Source and return a reader only when
 * parse succeeds, so a caller never holds a half-read one. parse walks the chunks once and leaves
 * the layout in _format and the position of the audio in _dataOffset and _dataByteCount. readBytes
 * relies on these to turn an offset within the audio into one within the source.
 */
#include "platform/linux/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tesmo
{

// Random access to the bytes of a file or of a memory block.
class WaveFile::Source
{
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Returns the bytes copied; fewer than asked only at the end or on a read error.
    virtual size_t readAt(uint64_t offset, void* out, size_t count) const = 0;
};

namespace
{

class MemorySource final : public WaveFile::Source
{
public:
    MemorySource(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    uint64_t size() const override { return _size; }
    size_t readAt(uint64_t offset, void* out, size_t count) const override
    {
        // Tested first so that the subtraction below cannot wrap. With 100 bytes held, a request
        // for 20 at offset 90 copies 10.
        if (offset >= _size)
            return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, _size - offset));
        if (n > 0)
            std::memcpy(out, _data + offset, n);
        return n;
    }

private:
    const uint8_t* _data;
    size_t _size;
};

class FileSource final : public WaveFile::Source
{
public:
    FileSource(FILE* file, uint64_t size) : _file(file), _size(size) {}
    // The source owns the handle from construction on, so nobody else may close it.
    ~FileSource() override { std::fclose(_file); }
    uint64_t size() const override { return _size; }
    size_t readAt(uint64_t offset, void* out, size_t count) const override
    {
        // Each read moves the one position of the stream, although the method is const; reads from
        // several threads need a lock outside.
        if (offset >= _size || fseeko(_file, static_cast<off_t>(offset), SEEK_SET) != 0)
            return 0;
        return std::fread(out, 1, count, _file);
    }

private:
    FILE* _file;
    uint64_t _size;
};

uint16_t readLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readLe32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // overflow an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool sameTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// A chunk header is a four-byte tag and a 32-bit little-endian size; the RIFF header adds the
// four-byte form type.
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint64_t kRiffHeaderSize = 12;
constexpr uint64_t kPlainFormatSize = 16;
constexpr uint64_t kExtensibleFormatSize = 40;
// The sub-format identifier of an extensible header after its leading format tag.
constexpr uint8_t kSubFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

WaveFile::WaveFile(std::unique_ptr<Source> source) : _source(std::move(source)) {}

WaveFile::~WaveFile() = default;

std::unique_ptr<WaveFile> WaveFile::openFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = ftello(file);
    if (size < 0)
    {
        std::fclose(file);
        return nullptr;
    }
    // From here the source closes the file, also when parse fails. The constructor is private, so
    // make_unique cannot be used for the reader.
    std::unique_ptr<WaveFile> wave(
        new WaveFile(std::make_unique<FileSource>(file, static_cast<uint64_t>(size))));
    return wave->parse() ? std::move(wave) : nullptr;
}

std::unique_ptr<WaveFile> WaveFile::openMemory(const uint8_t* data, size_t size)
{
    // Null with size 0 goes on, and parse then refuses it because no header can be read.
    if (!data && size > 0)
        return nullptr;
    std::unique_ptr<WaveFile> wave(new WaveFile(std::make_unique<MemorySource>(data, size)));
    return wave->parse() ? std::move(wave) : nullptr;
}

bool WaveFile::parse()
{
    const uint64_t fileSize = _source->size();
    uint8_t header[kRiffHeaderSize];
    if (_source->readAt(0, header, sizeof header) != sizeof header)
        return false;
    if (!sameTag(header, "RIFF") || !sameTag(header + 8, "WAVE"))
        return false;
    // The size field counts what follows the first 8 bytes, so 36 means an end at 44. Bytes past
    // that end are ignored. An end below 12 is refused, as the loop's subtraction would wrap.
    const uint64_t riffEnd = kChunkHeaderSize + readLe32(header + 4);
    if (riffEnd > fileSize || riffEnd < kRiffHeaderSize)
        return false;

    bool haveFormat = false;
    bool haveData = false;
    uint64_t dataSize = 0;
    uint64_t offset = kRiffHeaderSize;
    // offset never exceeds riffEnd here, so the difference cannot wrap. The walk ends once both
    // chunks are known, and later chunks are not checked.
    while (!(haveFormat && haveData) && riffEnd - offset >= kChunkHeaderSize)
    {
        uint8_t chunk[kChunkHeaderSize];
        if (_source->readAt(offset, chunk, sizeof chunk) != sizeof chunk)
            return false;
        const uint64_t body = offset + kChunkHeaderSize;
        const uint64_t chunkSize = readLe32(chunk + 4);
        // Comparing with the room left avoids adding a size from the file to an offset.
        if (chunkSize > riffEnd - body)
            return false;
        // The first chunk of each kind counts; a repeated one is skipped like an unknown one.
        if (sameTag(chunk, "fmt ") && !haveFormat)
        {
            if (!parseFormatChunk(body, chunkSize))
                return false;
            haveFormat = true;
        }
        else if (sameTag(chunk, "data") && !haveData)
        {
            _dataOffset = body;
            dataSize = chunkSize;
            haveData = true;
        }
        // Odd-sized chunks are followed by a pad byte; a missing pad at the very end is tolerated.
        const uint64_t next = body + chunkSize + (chunkSize & 1);
        // A 5-byte chunk with its body at 20 puts the next header at 26.
        if (next >= riffEnd)
            break;
        offset = next;
    }
    if (!haveFormat || !haveData)
        return false;
    // Done after the walk because the data chunk may come before the format. With 4-byte frames,
    // 1003 bytes become 1000; parseFormatChunk has refused a frame size of zero.
    _dataByteCount = dataSize - dataSize % _format.bytesPerFrame;
    return true;
}

bool WaveFile::parseFormatChunk(uint64_t offset, uint64_t size)
{
    if (size < kPlainFormatSize)
        return false;
    uint8_t fmt[kExtensibleFormatSize] = {};
    // A chunk of 16 to 39 bytes leaves the rest of the buffer zero, and bytes past 40 are not
    // read.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, kExtensibleFormatSize));
    if (_source->readAt(offset, fmt, wanted) != wanted)
        return false;

    WaveFormat format;
    format.formatTag = readLe16(fmt);
    format.channels = readLe16(fmt + 2);
    format.sampleRate = readLe32(fmt + 4);
    format.bytesPerFrame = readLe16(fmt + 12);
    format.bitsPerSample = readLe16(fmt + 14);
    if (format.formatTag == WaveFormat::kExtensible)
    {
        // The sub-format fills bytes 24 to 39: its first two are the real tag, the other 14 must
        // match the fixed tail.
        if (size < kExtensibleFormatSize || std::memcmp(fmt + 26, kSubFormatGuidTail, 14) != 0)
            return false;
        format.formatTag = readLe16(fmt + 24);
    }
    if (format.channels == 0 || format.sampleRate == 0 || format.bitsPerSample == 0 ||
        format.bytesPerFrame == 0)
        return false;
    // Sample sizes round up to whole bytes: two channels of 12 bits make 2 * 2 = 4 bytes. Other
    // formats may have blocks of another size, so only linear PCM is held to this.
    const uint32_t packedFrame = static_cast<uint32_t>(format.channels) * ((format.bitsPerSample + 7u) / 8u);
    if (format.isLinearPcm() && format.bytesPerFrame != packedFrame)
        return false;
    // Stored only after each check has passed, so a refused chunk leaves _format alone.
    _format = format;
    return true;
}

size_t WaveFile::readBytes(uint64_t offset, void* out, size_t count) const
{
    // Offsets count from the start of the audio, and the limit is the whole-frame count, so a
    // trailing partial frame is never handed out.
    if (offset >= _dataByteCount)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, _dataByteCount - offset));
    return _source->readAt(_dataOffset + offset, out, n);
}

} // namespace tesmo
