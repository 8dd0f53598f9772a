// Feeds arbitrary bytes to the ".c3b" reader and to everything that builds on its records.
#include "ModelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::fuzz::exerciseBundle(tesmo::fuzz::writeModelFile("model.c3b", data, size));
    return 0;
}
