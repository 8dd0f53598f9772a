#include "Client.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = tesmo::parseClientOptions(arguments, error);
    if (!options)
    {
        std::fprintf(stderr, "tesmo: %s\n%s", error.c_str(), tesmo::clientUsage().c_str());
        return 2;
    }
    return tesmo::runClient(*options, argc > 0 ? argv[0] : "tesmo");
}
