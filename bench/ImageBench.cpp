// Decoding a 1024 × 1024 PNG (RGBA) and JPEG (RGB) through Image, next to the same files decoded by
// libpng and libjpeg alone into one buffer: the limit Image's own work is measured against.

#include "platform/Image.h"
#include "platform/JPEGCodec.h"
#include "platform/PNGCodec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Generates a picture in memory, encodes it once with the engine's own encoders and times how long
// the result takes to decode. The two benchmarks of a pair take the same cached file, fetched
// before the timed loop starts, so generating and encoding stay out of the figures. A pass covers
// a whole decode, from setup to freeing the pixels, and speed is reported in bytes of compressed
// input.
constexpr int kSide = 1024;

// Smooth shapes with some grain: compresses like a game texture, not like noise or a flat fill.
Bytes picture(int channels)
{
    // A fixed seed gives the same grain on each run, so the encoded files keep their size and runs
    // can be compared.
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    Bytes pixels(std::size_t(kSide) * kSide * channels);
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
            // x + 2y peaks at 3069, and 3069 / 12 is 255, so the third channel climbs once over
            // the picture and does not wrap. PNG takes all four values, JPEG the first three.
            const int values[4] = {int(128 + 100 * wave), (x ^ y) & 0xFF, (x + 2 * y) / 12 % 256,
                                   int(160 + 90 * std::sin((x + y) * 0.01))};
            for (int c = 0; c < channels; ++c)
            {
                // Without the clamp, the zero that x ^ y gives on the diagonal would turn into 250
                // with a grain of -6 and leave a bright speck.
                pixels[(std::size_t(y) * kSide + x) * channels + c] =
                    static_cast<unsigned char>(std::clamp(values[c] + grain(generator), 0, 255));
            }
        }
    }
    return pixels;
}

const Bytes& pngFile()
{
    static const Bytes file = []
    {
        const Bytes rgba = picture(4);
        const auto encoded = tesmo::encodePng(rgba.data(), kSide, kSide, true);
        return Bytes(encoded->data.get(), encoded->data.get() + encoded->length);
    }();
    return file;
}

const Bytes& jpegFile()
{
    static const Bytes file = []
    {
        const Bytes rgb = picture(3);
        const auto encoded = tesmo::encodeJpeg(rgb.data(), kSide, kSide, 90);
        return Bytes(encoded->data.get(), encoded->data.get() + encoded->length);
    }();
    return file;
}

void decodeThroughImage(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state)
    {
        // Made and released on each pass, so the object's own setup and teardown are timed, as
        // malloc and free are in the library loops.
        auto* image = new tesmo::Image;
        const bool decoded = image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
        benchmark::DoNotOptimize(decoded);
        benchmark::DoNotOptimize(image->getData());
        image->release();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}

struct Source
{
    const Bytes* file;
    std::size_t offset;
};

// Called back by libpng when it wants input: it has to deliver exactly count bytes, and the offset
// carries the position over to the next call.
void readPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    std::memcpy(out, source->file->data() + source->offset, count);
    source->offset += count;
}

// libpng alone, rows straight into one malloc'd buffer; the file is known to be good.
void BM_PngLibpngAlone(benchmark::State& state)
{
    const Bytes& file = pngFile();
    for (auto _ : state)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Source source{&file, 0};
        png_set_read_fn(png, &source, readPngBytes);
        png_read_info(png, info);
        png_read_update_info(png, info);
        // With no conversions requested the rows keep the file's layout: 1024 RGBA pixels at 8
        // bits are 4096 bytes, 4 MiB for the picture.
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
        std::vector<png_bytep> rows(height);
        for (png_uint_32 row = 0; row < height; ++row)
        {
            rows[row] = pixels + row * rowBytes;
        }
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_PngLibpngAlone)->Unit(benchmark::kMillisecond);

void BM_PngThroughImage(benchmark::State& state)
{
    decodeThroughImage(state, pngFile());
}
BENCHMARK(BM_PngThroughImage)->Unit(benchmark::kMillisecond);

// libjpeg alone, scan lines straight into one malloc'd buffer.
void BM_JpegLibjpegAlone(benchmark::State& state)
{
    const Bytes& file = jpegFile();
    for (auto _ : state)
    {
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        // Set before jpeg_create_decompress, which already reports its failures through err.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Has to stand between reading the header, which fills in a default, and starting, which
        // fixes the output size and component count used below.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const std::size_t rowBytes = std::size_t(info.output_width) * info.output_components;
        auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels + std::size_t(info.output_scanline) * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_JpegLibjpegAlone)->Unit(benchmark::kMillisecond);

void BM_JpegThroughImage(benchmark::State& state)
{
    decodeThroughImage(state, jpegFile());
}
BENCHMARK(BM_JpegThroughImage)->Unit(benchmark::kMillisecond);

} // namespace
