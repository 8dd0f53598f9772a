#pragma once

#include <thread>

namespace tesmo
{

class Image;

// The statistics overlay's digit image, decoded on another thread while the program starts, for the
// Director to take when its first view arrives instead of decoding it then (a 999 x 128 picture: a few
// milliseconds the main thread would spend before the first frame).
class StatsImageAhead
{
public:
    // Starts the decode. The object waits for it when it goes, and drops an image nobody took.
    static StatsImageAhead start();

    // The digit image decoded anew; null when it does not decode.
    static Image* decode();

    // The image a started decode made, once it is done, for the caller to own (and release); null
    // when none was started or it was taken already, so the caller decodes its own.
    static Image* take();

    StatsImageAhead(StatsImageAhead&&) = default;
    StatsImageAhead& operator=(StatsImageAhead&&) = default;
    ~StatsImageAhead();

private:
    StatsImageAhead() = default;

    std::jthread _decoding;
};

} // namespace tesmo
