#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>

namespace tesmo::test
{

// A memory line of the process's status ("VmHWM:", "VmRSS:"), in KiB; 0 where the system does not
// tell it.
inline long statusKb(const char* key)
{
    long kb = 0;
    const size_t keyLength = std::strlen(key);
    if (FILE* status = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
        {
            if (std::strncmp(line, key, keyLength) == 0)
            {
                std::sscanf(line + keyLength, "%ld", &kb);
                break;
            }
        }
        std::fclose(status);
    }
    return kb;
}

// Starts a new peak at the memory resident now, so that one step's peak can be told apart; returns
// the memory resident now, in KiB.
inline long resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

// Whether resetPeakResident can start a new peak here: a system may refuse the write, and the peak
// is then the process's whole life's.
inline bool peakResidentResets()
{
    std::ofstream clear("/proc/self/clear_refs");
    return static_cast<bool>(clear << "5" << std::flush);
}

// How far the resident memory rose above `startKb` (from resetPeakResident) at its peak since, in MiB.
inline double peakRiseMb(long startKb)
{
    return static_cast<double>(statusKb("VmHWM:") - startKb) / 1024.0;
}

} // namespace tesmo::test
