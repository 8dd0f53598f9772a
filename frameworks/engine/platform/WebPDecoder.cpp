/*
 * Decodes in two passes over the same bytes: the header gives the size to check and allocate, and
 * only then are pixels decoded, so a refused size costs no decoding.
 */
#include "platform/WebPDecoder.h"

#include "platform/ImageBufferSize.h"

#include <webp/decode.h>

namespace tesmo
{

std::optional<DecodedImage> decodeWebp(const unsigned char* bytes, std::size_t length)
{
    WebPDecoderConfig config;
    // WebPInitDecoderConfig gives 0 when the headers and the linked library disagree on the ABI
    // version.
    if (bytes == nullptr || WebPInitDecoderConfig(&config) == 0 ||
        WebPGetFeatures(bytes, length, &config.input) != VP8_STATUS_OK || config.input.width <= 0 ||
        config.input.height <= 0)
    {
        return std::nullopt;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    const auto pixelBytes = checkedImageBytes(std::size_t(width), std::size_t(height), 4);
    DecodedImage image;
    if (!pixelBytes || !image.allocate(*pixelBytes))
    {
        return std::nullopt;
    }
    // libwebp writes straight into the image's buffer.
    config.output.colorspace = MODE_RGBA;
    // With external memory, WebPFreeDecBuffer leaves the pixels alone, so they stay valid in the
    // returned image.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.data.get();
    // Rows are packed without padding: a width of 100 gives 400 bytes.
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = image.length;
    const VP8StatusCode status = WebPDecode(bytes, length, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
    {
        return std::nullopt;
    }
    image.width = width;
    image.height = height;
    image.renderFormat = Texture2D::PixelFormat::RGBA8888;
    return image;
}

} // namespace tesmo
