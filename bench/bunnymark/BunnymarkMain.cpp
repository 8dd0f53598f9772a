// The bunnymark on the engine: the client starts as it always does and runs the scene's
// "src/main.lua" headless, frames back to back, and prints one line of its frame time.
#include "AppController.h"
#include "AppDelegate.h"
#include "BunnyScene.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "platform/Image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A resource folder of the run's own: the scene's script and its texture.
bool writeResources(const fs::path& root, int size)
{
    std::error_code error;
    fs::create_directories(root / "src", error);
    // This call overwrites error, but a missing src folder makes the copy fail too, so one check
    // covers both steps.
    fs::copy_file(TESMO_BUNNYMARK_SCRIPT, root / "src" / "main.lua", fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    const std::vector<unsigned char> pixels = bunnymark::texturePixels(size);
    auto* image = new tesmo::Image();
    // The file is only written if the pixels were accepted; the image is released in either case.
    const bool written = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size, size, 8) &&
                         image->saveToFile((root / "bunny.png").string(), false);
    image->release();
    return written;
}

} // namespace

int main()
{
    const bunnymark::Settings settings = bunnymark::readSettings();
    if (settings.sprites == 0)
        return 1;
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("tesmo-bunnymark-" + std::to_string(::getpid()));
    if (!writeResources(root, settings.size))
    {
        std::fprintf(stderr, "bunnymark: cannot write the resources into %s\n", root.c_str());
        return 1;
    }
    // Set before the app is created, so that it finds them when it starts; the 1 replaces
    // inherited values.
    setenv("TESMO_WINDOW", "0", 1);
    setenv("TESMO_RESOURCE_ROOT", root.c_str(), 1);

    int status = 0;
    {
        // The inner scope destroys the controller and the app before their resource folder is
        // removed.
        tesmo::AppDelegate app;
        tesmo::AppController controller(tesmo::Size(bunnymark::kWidth, bunnymark::kHeight));
        if (!controller.didFinishLaunchingWithOptions())
        {
            status = 1;
        }
        else
        {
            tesmo::Director* director = tesmo::Director::getInstance();
            bunnymark::FrameClock clock(settings.frames);
            // Counts from 1 up to and including the last frame, as the clock needs both to see
            // frame 10 and to mark its end.
            for (long frame = 1; frame <= settings.frames; ++frame)
            {
                director->mainLoop();
                clock.frameDone(frame);
            }
            bunnymark::printResult(settings, clock.millisecondsPerFrame());
            director->end();
            // One more pass after end lets the director carry out its shutdown.
            director->mainLoop();
        }
        audio::SimpleAudioEngine::end();
    }
    // A failed removal is ignored and does not change the exit status.
    std::error_code error;
    fs::remove_all(root, error);
    return status;
}
