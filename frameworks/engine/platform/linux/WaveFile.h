#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tesmo
{

// The sample layout a RIFF wave file announces in its "fmt " chunk.
struct WaveFormat
{
    static constexpr uint16_t kIntegerPcm = 1;
    static constexpr uint16_t kFloatPcm = 3;
    static constexpr uint16_t kExtensible = 0xFFFE;

    uint16_t formatTag = 0; // the extensible wrapper is resolved to the tag it carries
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint16_t bytesPerFrame = 0;

    bool isLinearPcm() const { return formatTag == kIntegerPcm || formatTag == kFloatPcm; }
    bool isFloat() const { return formatTag == kFloatPcm; }
};

// Reader of RIFF wave files: stands in for the audio-file services the wave loader reads through.
// Every chunk is checked against the file: a chunk that claims more bytes than the file holds is
// refused, and the audio data is cut down to whole frames.
class WaveFile
{
public:
    static std::unique_ptr<WaveFile> openFile(const std::string& path);
    // Reads from memory the caller keeps alive for the reader's lifetime.
    static std::unique_ptr<WaveFile> openMemory(const uint8_t* data, size_t size);

    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    const WaveFormat& format() const { return _format; }
    // Bytes of audio in whole frames.
    uint64_t dataByteCount() const { return _dataByteCount; }
    // Copies audio bytes from an offset into the data; returns how many were copied (fewer at the end).
    size_t readBytes(uint64_t offset, void* out, size_t count) const;

    class Source;

private:
    explicit WaveFile(std::unique_ptr<Source> source);
    bool parse();
    bool parseFormatChunk(uint64_t offset, uint64_t size);

    std::unique_ptr<Source> _source;
    WaveFormat _format;
    uint64_t _dataOffset = 0;
    uint64_t _dataByteCount = 0;
};

} // namespace tesmo
