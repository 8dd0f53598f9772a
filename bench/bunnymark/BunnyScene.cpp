/*
 * Holds the parts of the bunnymark that need no engine: reading the run's settings from the
 * environment, making the texture's pixels, timing the frames and printing the result. The frame
 * count that readSettings accepts is what keeps the clock's average well defined.
 */
#include "BunnyScene.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bunnymark
{
namespace
{

// An unset or empty variable succeeds and leaves value alone, so the caller's default stands.
bool readNumber(const char* name, long minimum, long* value)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return true;
    char* end = nullptr;
    const long read = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use: "12x" leaves end at the x and is refused.
    if (*end != '\0' || read < minimum)
    {
        std::fprintf(stderr, "bunnymark: %s must be a whole number of at least %ld\n", name, minimum);
        return false;
    }
    *value = read;
    return true;
}

} // namespace

Settings readSettings()
{
    Settings settings;
    long size = settings.size;
    // At least 11 frames, so one or more remain after the 10 warm-up frames.
    if (!readNumber("N", 1, &settings.sprites) || !readNumber("SIZE", 1, &size) ||
        !readNumber("FRAMES", kWarmUpFrames + 1, &settings.frames) || size > 4096)
    {
        settings.sprites = 0;
        return settings;
    }
    // Cannot lose digits, as size is between 1 and 4096 here.
    settings.size = static_cast<int>(size);
    return settings;
}

std::vector<unsigned char> texturePixels(int size)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            unsigned char* pixel = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            // Whole-number division: at size 32 the last column gets 255 * 31 / 32 = 247.
            pixel[0] = static_cast<unsigned char>(255 * x / size);
            pixel[1] = static_cast<unsigned char>(255 * y / size);
            pixel[2] = 128;
            pixel[3] = 255;
        }
    }
    return pixels;
}

void FrameClock::frameDone(long frame)
{
    // Waiting for the driver only at both ends leaves the measured frames unstalled. With 300
    // frames the span runs from the end of frame 10 to the end of frame 300, which is 290 frames.
    if (frame != kWarmUpFrames && frame != _frames)
        return;
    glFinish();
    if (frame == kWarmUpFrames)
        _start = std::chrono::steady_clock::now();
    else
        _end = std::chrono::steady_clock::now();
}

double FrameClock::millisecondsPerFrame() const
{
    const std::chrono::duration<double, std::milli> span = _end - _start;
    return span.count() / static_cast<double>(_frames - kWarmUpFrames);
}

void printResult(const Settings& settings, double millisecondsPerFrame)
{
    std::printf("bunnymark N=%ld size=%d ms/frame=%.3f\n", settings.sprites, settings.size, millisecondsPerFrame);
    std::fflush(stdout);
}

} // namespace bunnymark
