#include "platform/linux/ExtendedAudioFile.h"

#include "platform/linux/WaveFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tesmo
{

namespace
{

// The WAV encodings libsndfile decodes, by format tag: a file of one of these that does not open
// is damaged rather than of an encoding that is not read.
constexpr uint16_t kDecodedWaveTags[] = {0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0011, 0x0031, 0x0040};

bool holdsFloatSamples(const SF_INFO& info)
{
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

// What keeps a RIFF wave file libsndfile refused from playing, when its format chunk says it.
std::string waveEncodingRefusal(const std::string& path)
{
    const auto wave = WaveFile::openFile(path);
    if (!wave)
        return {};
    const uint16_t tag = wave->format().formatTag;
    for (const uint16_t decoded : kDecodedWaveTags)
        if (tag == decoded)
            return {};
    char text[160];
    std::snprintf(
        text, sizeof text,
        "its WAV encoding (format tag 0x%04X) is not read (those read are PCM, float, u-law, A-law, "
        "IMA and Microsoft ADPCM, GSM 6.10 and G.721)",
        static_cast<unsigned>(tag));
    return text;
}

} // namespace

struct ExtendedAudioFile::Handle
{
    SNDFILE* file = nullptr;
    // libsndfile hands float samples over as 16-bit ones unscaled (or scaled to the file's own
    // peak): they are read as floats and scaled here, full scale to full scale.
    bool floatSamples = false;
    std::vector<float> floats;
    ~Handle()
    {
        if (file)
            sf_close(file);
    }
};

ExtendedAudioFile::ExtendedAudioFile(std::unique_ptr<Handle> handle) : _handle(std::move(handle)) {}

ExtendedAudioFile::~ExtendedAudioFile() = default;

std::unique_ptr<ExtendedAudioFile> ExtendedAudioFile::open(const std::string& path)
{
    SF_INFO info{};
    auto handle = std::make_unique<Handle>();
    handle->file = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle->file || info.channels <= 0 || info.samplerate <= 0)
        return nullptr;

    // Decoded samples past full scale (a lossy codec's overshoot) would otherwise wrap round to
    // the other sign: a loud click.
    sf_command(handle->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    handle->floatSamples = holdsFloatSamples(info);
    std::unique_ptr<ExtendedAudioFile> audio(new ExtendedAudioFile(std::move(handle)));
    audio->_channels = info.channels;
    audio->_sampleRate = info.samplerate;
    audio->_frameLength = (info.frames >= 0 && info.frames < SF_COUNT_MAX) ? info.frames : kUnknownLength;
    return audio;
}

std::unique_ptr<ExtendedAudioFile> ExtendedAudioFile::openPlayable(const std::string& path, std::string* why)
{
    std::string reason;
    auto file = open(path);
    if (file && file->channelCount() <= kMaxPlayedChannels)
        return file;
    if (file)
        reason = "it has " + std::to_string(file->channelCount()) +
                 " channels (sounds are played in mono or stereo)";
    else
        reason = waveEncodingRefusal(path);
    if (why != nullptr)
        *why = reason;
    return nullptr;
}

int64_t ExtendedAudioFile::readFrames(int16_t* out, int64_t frameCount)
{
    if (frameCount <= 0)
        return 0;
    const sf_count_t read = _handle->floatSamples ? readFloatFrames(out, frameCount)
                                                  : sf_readf_short(_handle->file, out, frameCount);
    if (read < frameCount && sf_error(_handle->file) != SF_ERR_NO_ERROR)
        return -1;
    return read;
}

int64_t ExtendedAudioFile::readFloatFrames(int16_t* out, int64_t frameCount)
{
    constexpr int64_t kStepFrames = 4096;
    const auto channels = static_cast<size_t>(_channels);
    _handle->floats.resize(static_cast<size_t>(std::min(frameCount, kStepFrames)) * channels);
    int64_t done = 0;
    while (done < frameCount)
    {
        const int64_t step = std::min(kStepFrames, frameCount - done);
        const sf_count_t read = sf_readf_float(_handle->file, _handle->floats.data(), step);
        const size_t samples = static_cast<size_t>(std::max<sf_count_t>(read, 0)) * channels;
        int16_t* target = out + static_cast<size_t>(done) * channels;
        for (size_t i = 0; i < samples; ++i)
        {
            const float scaled = _handle->floats[i] * 32768.0f;
            if (std::isnan(scaled))
                target[i] = 0;
            else
                target[i] = static_cast<int16_t>(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
        }
        done += std::max<sf_count_t>(read, 0);
        if (read < step)
            break;
    }
    return done;
}

bool ExtendedAudioFile::seekToFrame(int64_t frame)
{
    return sf_seek(_handle->file, frame, SEEK_SET) == frame;
}

} // namespace tesmo
