#include "core/StatsImageAhead.h"

#include "core/StatsDigitImage.h"
#include "platform/Image.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tesmo
{

namespace
{

struct DecodedSlot
{
    std::mutex lock;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    Image* image = nullptr;
};

DecodedSlot& slot()
{
    static DecodedSlot decoded;
    return decoded;
}

} // namespace

StatsImageAhead StatsImageAhead::promise()
{
    DecodedSlot& decoded = slot();
    const std::lock_guard<std::mutex> held(decoded.lock);
    decoded.started = true;
    decoded.done = false;
    return {};
}

void StatsImageAhead::fulfil()
{
    Image* image = decode();
    DecodedSlot& decoded = slot();
    {
        const std::lock_guard<std::mutex> held(decoded.lock);
        decoded.image = image;
        decoded.done = true;
    }
    decoded.finished.notify_all();
}

Image* StatsImageAhead::decode()
{
    auto* image = new Image();
    if (image->initWithImageData(cc_fps_images_png, cc_fps_images_len()))
        return image;
    image->release();
    return nullptr;
}

Image* StatsImageAhead::take()
{
    DecodedSlot& decoded = slot();
    std::unique_lock<std::mutex> held(decoded.lock);
    if (!decoded.started)
        return nullptr;
    decoded.finished.wait(held, [&decoded] { return decoded.done; });
    decoded.started = false;
    return std::exchange(decoded.image, nullptr);
}

StatsImageAhead::~StatsImageAhead()
{
    if (!_owner)
        return;
    if (Image* untaken = take())
        untaken->release();
}

} // namespace tesmo
