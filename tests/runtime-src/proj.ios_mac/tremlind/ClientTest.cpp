#include "Client.h"

#include "platform/Image.h"
#include "runtime-src/RuntimeFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

TEST(ClientOptionsTest, ReadsEveryOptionAndRefusesBadOnes)
{
    std::string error;
    const auto options = parseClientOptions({"--size", "320x480", "--frames", "12", "--screenshot",
                                             "shot.png", "--window", "--resources", "/games/one"},
                                            error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->width, 320);
    EXPECT_EQ(options->height, 480);
    EXPECT_EQ(options->frames, 12);
    EXPECT_EQ(options->screenshot, "shot.png");
    EXPECT_TRUE(options->window);
    EXPECT_EQ(options->resources, "/games/one");

    const auto seconds = parseClientOptions({"--seconds", "2.5"}, error);
    ASSERT_TRUE(seconds.has_value()) << error;
    EXPECT_DOUBLE_EQ(seconds->seconds, 2.5);

    const std::vector<std::vector<std::string>> refused = {
        {"--size", "320"},    {"--size", "0x480"}, {"--size", "99999x10"},
        {"--frames", "-1"},   {"--frames", "1e3"}, {"--frames"},
        {"--seconds", "nan"}, {"--bogus", "1"},    {"--screenshot", ""}};
    for (const auto& arguments : refused)
    {
        error.clear();
        EXPECT_FALSE(parseClientOptions(arguments, error).has_value()) << arguments.front();
        EXPECT_FALSE(error.empty());
    }
}

class ClientRunTest : public RuntimeFixture
{
};

TEST_F(ClientRunTest, AShortHeadlessRunEndsByItselfAndWritesTheLastFrame)
{
    writeScript("src/main.lua", "print('client test sample')\n");
    // One frame has no frame before it to ask from; two and four ask during the run.
    for (const long frames : {1L, 2L, 4L})
    {
        ClientOptions options;
        options.width = 64;
        options.height = 96;
        options.frames = frames;
        options.resources = root.string();
        options.screenshot = (root / ("shot" + std::to_string(frames) + ".png")).string();

        EXPECT_EQ(runClient(options, "/nowhere/tesmo"), 0) << frames << " frames";

        Image* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(options.screenshot)) << frames << " frames";
        EXPECT_EQ(image->getWidth(), 64);
        EXPECT_EQ(image->getHeight(), 96);
        const unsigned char* pixels = image->getData();
        const int channels = image->hasAlpha() ? 4 : 3;
        // This script draws nothing: the frame shows the Director's clear colour, opaque black.
        for (const int index : {0, 64 * 48 + 32, 64 * 96 - 1})
        {
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(pixels[index * channels + channel], 0) << "pixel " << index;
        }
        image->release();
    }
}

TEST_F(ClientRunTest, TheShippedSampleDrawsItsSkyGroundAndBlock)
{
    ClientOptions options;
    options.width = 640;
    options.height = 960;
    options.frames = 10;
    options.resources = TESMO_SAMPLE_RESOURCES;
    options.screenshot = (root / "sample.png").string();
    ASSERT_EQ(runClient(options, "/nowhere/tesmo"), 0);

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(options.screenshot));
    const int channels = image->hasAlpha() ? 4 : 3;
    auto pixel = [&](int x, int yFromTop)
    {
        const unsigned char* p = image->getData() + (static_cast<size_t>(yFromTop) * 640 + x) * channels;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> ground = pixel(600, 900);
    EXPECT_GT(ground[1], ground[0] + 50) << "green ground at the bottom";
    const std::vector<int> sky = pixel(600, 20);
    EXPECT_GT(sky[2], sky[0] + 50) << "blue sky at the top";
    // The block drifts right along the ground's top at a speed in real time: look along its row.
    bool redFound = false;
    for (int x = 0; x < 640 && !redFound; x += 4)
    {
        const std::vector<int> p = pixel(x, 600);
        redFound = p[0] > p[2] + 100 && p[0] > p[1] + 100;
    }
    EXPECT_TRUE(redFound) << "red block above the ground";
    image->release();
}

TEST_F(ClientRunTest, AViewThatCannotBeMadeEndsTheLaunchWithAFailure)
{
    writeScript("src/main.lua", "\n");
    ClientOptions options;
    options.width = 20000; // beyond what a surface may be
    options.frames = 1;
    options.resources = root.string();
    EXPECT_NE(runClient(options, "/nowhere/tesmo"), 0);
}

} // namespace
} // namespace tesmo::test
