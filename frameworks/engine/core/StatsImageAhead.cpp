/*
 * Passes the decoded digit image from fulfil() to take() through one slot shared by the whole
 * process.
 */
#include "core/StatsImageAhead.h"

#include "core/StatsDigitImage.h"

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
    return StatsImageAhead(slot().promise());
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
    // Drops the reference from new; fulfil() then hands null to the slot.
    image->release();
    return nullptr;
}

Image* StatsImageAhead::take()
{
    return slot().take();
}

} // namespace tesmo
