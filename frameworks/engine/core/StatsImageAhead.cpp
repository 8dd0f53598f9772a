#include "core/StatsImageAhead.h"

#include "core/AheadSlot.h"
#include "core/StatsDigitImage.h"
#include "platform/Image.h"

namespace tesmo
{

namespace
{

AheadSlot<Image>& slot()
{
    static AheadSlot<Image> decoded;
    return decoded;
}

} // namespace

StatsImageAhead StatsImageAhead::promise()
{
    slot().promise();
    return {};
}

void StatsImageAhead::fulfil()
{
    slot().fulfil(decode());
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
    return slot().take();
}

StatsImageAhead::~StatsImageAhead()
{
    if (!_owner)
        return;
    if (Image* untaken = take())
        untaken->release();
}

} // namespace tesmo
