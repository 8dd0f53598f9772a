#pragma once

#include "core/AheadSlot.h"
#include "platform/Image.h"

#include <utility>

namespace tesmo
{

// The statistics overlay's digit image, decoded on another thread while the program starts, for the
// Director to take when its first view arrives instead of decoding it then (a 999 x 128 picture: a few
// milliseconds the main thread would spend before the first frame).
class StatsImageAhead
{
public:
    // Promises a decode: from now on take() waits for it, so fulfil() must follow, on any thread. The
    // object drops an image nobody took when it goes.
    static StatsImageAhead promise();

    // Decodes the image and hands it to take(); once.
    void fulfil();

    // The digit image decoded anew; null when it does not decode.
    static Image* decode();

    // The image a promised decode made, once it is done, for the caller to own (and release); null
    // when none was promised or it was taken already, so the caller decodes its own.
    static Image* take();

private:
    explicit StatsImageAhead(AheadSlot<Image>::Promise promised) : _promised(std::move(promised)) {}

    AheadSlot<Image>::Promise _promised;
};

} // namespace tesmo
