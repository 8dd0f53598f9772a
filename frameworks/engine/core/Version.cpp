/*
 * Hands out a static string literal, which callers must not free.
 */
#include "core/Version.h"

namespace tesmo
{

const char* tesmoVersion()
{
    return "tesmo 1.0";
}

} // namespace tesmo
