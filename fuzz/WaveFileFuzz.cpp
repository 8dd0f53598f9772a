// Feeds arbitrary bytes to the RIFF wave reader and reads back every byte of audio it accepts.
#include "platform/linux/WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto wave = tesmo::WaveFile::openMemory(data, size);
    if (!wave)
        return 0;
    const tesmo::WaveFormat& format = wave->format();
    if (format.bytesPerFrame == 0 || wave->dataByteCount() % format.bytesPerFrame != 0 ||
        wave->dataByteCount() > size)
        __builtin_trap();
    std::vector<uint8_t> audio(static_cast<size_t>(wave->dataByteCount()));
    if (wave->readBytes(0, audio.data(), audio.size()) != audio.size())
        __builtin_trap();
    // Reads from inside and past the end stay within the data.
    uint8_t chunk[7];
    wave->readBytes(audio.size() / 2, chunk, sizeof chunk);
    wave->readBytes(audio.size() + 3, chunk, sizeof chunk);
    return 0;
}
