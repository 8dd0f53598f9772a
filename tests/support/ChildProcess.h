#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tesmo::test
{

// A program run by a test as a process of its own, with standard output and error going to one
// file. The child inherits the test's environment. A child still running when the object goes is
// killed and reaped.
class ChildProcess
{
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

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
