#pragma once

#include <cstdlib>

namespace tesmo::fuzz
{

// A broken property ends the run, so that libFuzzer keeps the input that broke it.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace tesmo::fuzz
