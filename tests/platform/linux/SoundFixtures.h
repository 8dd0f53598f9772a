#pragma once

// Sound files written by the tests themselves: RIFF wave files byte by byte, other formats through
// libsndfile, and a private folder to put them in.

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace tesmo::test
{

using Bytes = std::vector<uint8_t>;

// OpenAL's null output unless the run chose another: tests never need a sound card. Call before the
// first OpenAL call of the process.
inline void useHeadlessAudio()
{
    setenv("ALSOFT_DRIVERS", "null", 0);
}

// A fresh folder below the test home (or the system's temporary folder), removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        const char* home = std::getenv("HOME");
        std::filesystem::path base =
            home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
        std::string pattern = (base / "sound-XXXXXX").string();
        std::filesystem::create_directories(base);
        if (mkdtemp(pattern.data()))
            _root = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return (std::filesystem::path(_root) / name).string(); }
    const std::string& root() const { return _root; }

private:
    std::string _root;
};

inline void appendLe16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendLe32(Bytes& out, uint32_t value)
{
    appendLe16(out, value & 0xFFFF);
    appendLe16(out, value >> 16);
}

inline void appendTag(Bytes& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// One chunk: tag, declared size (the body's size unless given), body, pad byte for odd sizes.
inline Bytes riffChunk(const char* tag, const Bytes& body, int64_t declaredSize = -1)
{
    Bytes out;
    appendTag(out, tag);
    appendLe32(out,
               declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1)
        out.push_back(0);
    return out;
}

// "RIFF", the size of what follows (unless given), "WAVE", then the chunks.
inline Bytes riffFile(std::initializer_list<Bytes> chunks, int64_t declaredSize = -1)
{
    Bytes body;
    appendTag(body, "WAVE");
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes out;
    appendTag(out, "RIFF");
    appendLe32(out,
               declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct WaveSpec
{
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;
    int blockAlign = -1; // computed unless given
};

inline Bytes formatChunkBody(const WaveSpec& spec)
{
    const uint32_t frame = spec.blockAlign >= 0 ? static_cast<uint32_t>(spec.blockAlign)
                                                : spec.channels * ((spec.bitsPerSample + 7u) / 8u);
    Bytes body;
    appendLe16(body, spec.formatTag);
    appendLe16(body, spec.channels);
    appendLe32(body, spec.sampleRate);
    appendLe32(body, spec.sampleRate * frame);
    appendLe16(body, frame);
    appendLe16(body, spec.bitsPerSample);
    return body;
}

inline Bytes waveBytes(const WaveSpec& spec, const Bytes& data)
{
    return riffFile({riffChunk("fmt ", formatChunkBody(spec)), riffChunk("data", data)});
}

inline Bytes pcm16Bytes(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (int16_t s : samples)
        appendLe16(out, static_cast<uint16_t>(s));
    return out;
}

// Interleaved 16-bit samples of a sine, the same in every channel; amplitude 1.0 is full scale.
inline std::vector<int16_t> sineSamples(size_t frames, int channels, int rate, double frequency,
                                        double amplitude = 0.5)
{
    std::vector<int16_t> samples;
    samples.reserve(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        const double value =
            amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(value)));
    }
    return samples;
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 16-bit sine wave file of the given length.
inline std::string writeSineWave(const TempFolder& folder, const std::string& name, double seconds,
                                 int channels = 2, int rate = 44100, double amplitude = 0.5)
{
    const auto frames = static_cast<size_t>(seconds * rate);
    WaveSpec spec;
    spec.channels = static_cast<uint16_t>(channels);
    spec.sampleRate = static_cast<uint32_t>(rate);
    const std::string path = folder.path(name);
    writeBytes(path, waveBytes(spec, pcm16Bytes(sineSamples(frames, channels, rate, 440.0, amplitude))));
    return path;
}

// Any format libsndfile writes, e.g. SF_FORMAT_FLAC | SF_FORMAT_PCM_16. Floating-point files hold
// the samples at full scale 1, as sound tools save them (sample / 32768).
inline bool writeSoundFile(const std::string& path, int format, int channels, int rate,
                           const std::vector<int16_t>& samples)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    sf_command(file, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// Polls until the condition holds or the time is up; answers the condition's last value.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace tesmo::test
