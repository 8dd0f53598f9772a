#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bunnymark
{

constexpr int kWidth = 640;
constexpr int kHeight = 960;
// Frames before the measured span: loading, first uploads and warm caches stay out of it.
constexpr long kWarmUpFrames = 10;

// N, SIZE and FRAMES from the environment.
struct Settings
{
    long sprites = 1000;
    int size = 32;
    long frames = 300;
};

// The settings, or an empty sprites count with a message on standard error when one is bad.
Settings readSettings();

// SIZE x SIZE RGBA pixels, top row first: red x / SIZE, green y / SIZE, blue 0.5, opaque.
std::vector<unsigned char> texturePixels(int size);

// Times the frames after the warm-up; each frame's end is marked after the GL driver finished.
class FrameClock
{
public:
    explicit FrameClock(long frames) : _frames(frames) {}
    // Call after frame (1-based) has finished drawing.
    void frameDone(long frame);
    double millisecondsPerFrame() const;

private:
    long _frames;
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::time_point _end;
};

// "bunnymark N=… size=… ms/frame=…"
void printResult(const Settings& settings, double millisecondsPerFrame);

} // namespace bunnymark
