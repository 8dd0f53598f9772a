#pragma once

#include "platform/linux/VideoSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tesmo::test
{

// Video is chosen once per process, so a test that needs a real window runs its
// body in a child process of this program: under the X server of DISPLAY, or
// under a new one from xvfb-run. The child is told by `childVariable`.
inline bool isWindowedChild(const char* childVariable)
{
    return std::getenv(childVariable) != nullptr;
}

inline std::string runAndCapture(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        status = -1;
        return output;
    }
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    status = pclose(pipe);
    return output;
}

// Runs `testName` in the child and expects it to pass; skips the calling test when
// no X server can be had. `environment` is extra NAME=value words for the child.
inline void runTestInWindowedChild(const char* childVariable, const std::string& testName,
                                   const std::string& environment = "")
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // X11 and D-Bus keep allocations until exit that are theirs to free.
    const std::string child = std::string("env ") + childVariable + "=1 ASAN_OPTIONS=detect_leaks=0 " +
                              environment + " '" + self + "' --gtest_filter=" + testName;
    std::string command;
    if (platform::VideoSystem::hasDisplay())
        command = child;
    else if (std::filesystem::exists("/usr/bin/xvfb-run"))
        command = "xvfb-run -a -s '-screen 0 1024x768x24' " + child;
    else
        GTEST_SKIP() << "no X display and no xvfb-run";

    int status = 0;
    const std::string output = runAndCapture(command + " 2>&1", status);
    if (output.find(testName) == std::string::npos)
        GTEST_SKIP() << "no X server could be started:\n" << output;
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace tesmo::test
