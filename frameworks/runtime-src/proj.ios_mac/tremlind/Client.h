#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesmo
{

// How the client runs, as the command line gives it.
struct ClientOptions
{
    int width = 640;
    int height = 960;
    // Frames to draw before ending; 0 runs until the window or the user asks to quit.
    long frames = 0;
    double seconds = 0.0;
    std::string screenshot;
    bool window = false;
    // Where "src/main.lua" and the resources live; empty for the "res" folder beside the program.
    std::string resources;
    // --help or -h: the usage is wanted, not a run.
    bool help = false;
};

// The options of argv[1..], each value as the next argument or after "=" ("--frames=10"); nothing,
// with a message in `error`, for an unknown or malformed option, or for --frames with --seconds.
std::optional<ClientOptions> parseClientOptions(const std::vector<std::string>& arguments,
                                                std::string& error);

std::string clientUsage();

// Launches the application and runs its frame loop as the options say, until the frame budget is
// spent, the user quits (window, SIGINT, SIGTERM) or the scripts end the Director; ends what is left
// of the Director and the audio engine before returning. 0 after a run; 1 when the resource folder
// or its "src/main.lua" is missing or launching failed; 2 when the screenshot asked for was not
// written; 3 when a run with a frame budget had a "src/main.lua" that failed to load or run.
int runClient(const ClientOptions& options, const std::string& programPath);

} // namespace tesmo
