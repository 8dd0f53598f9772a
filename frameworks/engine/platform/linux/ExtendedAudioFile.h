#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tesmo
{

// Decodes any audio file libsndfile understands into interleaved 16-bit signed samples in native byte
// order, at the file's own sample rate and channel count: floating-point samples scaled full scale
// to full scale, and clipped to it beyond. Stands in for the extended audio-file services that the
// extended loader and the music player read through.
class ExtendedAudioFile
{
public:
    static constexpr int64_t kUnknownLength = -1;
    // Sounds are played in mono or stereo.
    static constexpr int kMaxPlayedChannels = 2;

    static std::unique_ptr<ExtendedAudioFile> open(const std::string& path);
    // The file opened for playing, as music and effects both read it: one or two channels. Null
    // otherwise; then why, when given, says what keeps it from playing when there is more to say
    // than that it does not decode (its channel count, a WAV encoding that is not read), and is
    // left empty when there is not.
    static std::unique_ptr<ExtendedAudioFile> openPlayable(const std::string& path,
                                                           std::string* why = nullptr);
    ~ExtendedAudioFile();
    ExtendedAudioFile(const ExtendedAudioFile&) = delete;
    ExtendedAudioFile& operator=(const ExtendedAudioFile&) = delete;

    int channelCount() const { return _channels; }
    int sampleRate() const { return _sampleRate; }
    // The length the file announces, or kUnknownLength.
    int64_t frameLength() const { return _frameLength; }
    int bytesPerFrame() const { return _channels * static_cast<int>(sizeof(int16_t)); }

    // Decodes up to frameCount frames into out (room for frameCount × channels samples). Returns the
    // frames decoded, 0 at the end of the file, or -1 when decoding fails.
    int64_t readFrames(int16_t* out, int64_t frameCount);
    bool seekToFrame(int64_t frame);

private:
    struct Handle;
    explicit ExtendedAudioFile(std::unique_ptr<Handle> handle);
    int64_t readFloatFrames(int16_t* out, int64_t frameCount);

    std::unique_ptr<Handle> _handle;
    int _channels = 0;
    int _sampleRate = 0;
    int64_t _frameLength = kUnknownLength;
};

} // namespace tesmo
