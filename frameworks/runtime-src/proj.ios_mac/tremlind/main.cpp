#include "Client.h"
#include "core/Log.h"
#include "core/ScriptEngineManager.h"
#include "network/WebSocket.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = tesmo::parseClientOptions(arguments, error);
    if (!options)
    {
        tesmo::logToStandardError("%s", error.c_str());
        std::fputs(tesmo::clientUsage().c_str(), stderr);
        return 2;
    }
    if (options->help)
    {
        std::fputs(tesmo::clientUsage().c_str(), stdout);
        return 0;
    }
    const int status = tesmo::runClient(*options, argc > 0 ? argv[0] : "tesmo");
    if (tesmo::network::WebSocket::anyServiceThreadRunning())
    {
        // A socket's thread stuck in the network library past the run's bound would race the exit
        // handlers that free the TLS library: the process ends without running them.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // The run has ended its Director; closing the scripts' state gives back what they still hold
    // before the exit handlers and static destructors run. (runClient leaves it open for whoever
    // ran it in process.)
    tesmo::ScriptEngineManager::destroyInstance();
    return status;
}
