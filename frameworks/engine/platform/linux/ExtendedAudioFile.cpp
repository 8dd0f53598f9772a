#include "platform/linux/ExtendedAudioFile.h"

#include <sndfile.h>

namespace tesmo
{

struct ExtendedAudioFile::Handle
{
    SNDFILE* file = nullptr;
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

    std::unique_ptr<ExtendedAudioFile> audio(new ExtendedAudioFile(std::move(handle)));
    audio->_channels = info.channels;
    audio->_sampleRate = info.samplerate;
    audio->_frameLength = (info.frames >= 0 && info.frames < SF_COUNT_MAX) ? info.frames : kUnknownLength;
    return audio;
}

int64_t ExtendedAudioFile::readFrames(int16_t* out, int64_t frameCount)
{
    if (frameCount <= 0)
        return 0;
    const sf_count_t read = sf_readf_short(_handle->file, out, frameCount);
    if (read < frameCount && sf_error(_handle->file) != SF_ERR_NO_ERROR)
        return -1;
    return read;
}

bool ExtendedAudioFile::seekToFrame(int64_t frame)
{
    return sf_seek(_handle->file, frame, SEEK_SET) == frame;
}

} // namespace tesmo
