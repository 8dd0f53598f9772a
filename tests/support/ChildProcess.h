#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tesmo::test
{

// A program run by a test as a process of its own: found on the PATH unless the name holds a
// slash, reading nothing, with standard output and error going to one file ("/dev/null" drops
// them). The child inherits the test's environment. A child still running when the object goes is
// killed and reaped, so no wait is ever unbounded.
class ChildProcess
{
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputFile = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs arguments[0] with the rest quietly to its end; true when it exited with 0 within
    // `seconds` (else it is killed).
    static bool runQuietly(const std::vector<std::string>& arguments, double seconds);

    bool started() const { return _pid > 0; }
    void sendSignal(int number) const;
    // The wait status once the child has ended, or nothing when it still runs after `seconds`.
    std::optional<int> waitFor(double seconds);
    // What the child wrote so far.
    std::string output() const;
    // Processor time (user and system) the child has used so far, or in all once it has ended.
    double cpuSeconds() const;

private:
    pid_t _pid = -1;
    std::optional<int> _status;
    double _cpuSecondsAtEnd = 0.0;
    std::string _outputFile;
};

} // namespace tesmo::test
