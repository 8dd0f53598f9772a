// Feeds arbitrary text to the ".c3t" reader and to everything that builds on its records.
#include "ModelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::fuzz::exerciseBundle(tesmo::fuzz::writeModelFile("model.c3t", data, size));
    return 0;
}
