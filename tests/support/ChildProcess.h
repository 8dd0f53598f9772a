#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// Helper programs the test servers start (openssl), with every wait bounded.
namespace tesmo::test::ChildProcess
{

// Starts the program (found on the PATH) with its input and output thrown away; -1 when it
// cannot start.
pid_t spawnQuietly(const std::vector<std::string>& arguments);

// Waits for the child to end, at most the time-out (then kills it); true when it exited with 0.
bool waitForExit(pid_t child, std::chrono::seconds timeout);

// Runs the program to its end; true when it exited with 0 within the time-out.
bool runQuietly(const std::vector<std::string>& arguments, std::chrono::seconds timeout);

} // namespace tesmo::test::ChildProcess
