/*
 * Spawns a child with its streams redirected, then polls for its end without blocking for good.
 * The process id and the stored wait status together decide what later calls may do: once a poll
 * has reaped the child the status is set, no more signals go out, and processor time comes from
 * the saved total instead of /proc.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tesmo::test
{

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputFile)
    : _outputFile(outputFile)
{
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Points into the strings of words, so words must be complete before this loop and outlive the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Has to follow the open of standard output: the actions run in order, and sharing one
    // descriptor keeps both streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    // A reaped id may already belong to another process, and kill with -1 would reach far beyond
    // this child, hence both checks.
    if (_pid > 0 && !_status)
    {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
}

bool ChildProcess::runQuietly(const std::vector<std::string>& arguments, double seconds)
{
    if (arguments.empty())
        return false;
    ChildProcess child(arguments.front(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    const std::optional<int> status = child.waitFor(seconds);
    // No status means the child never started or ran out of time; one ended by a signal fails
    // WIFEXITED.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

void ChildProcess::sendSignal(int number) const
{
    if (_pid > 0 && !_status)
        ::kill(_pid, number);
}

std::optional<int> ChildProcess::waitFor(double seconds)
{
    if (_pid <= 0 || _status)
        return _status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls before looking at the clock, so waitFor(0) still checks once.
    do
    {
        int status = 0;
        rusage usage{};
        // Reaping removes the /proc entry, so the usage is taken in the same call.
        if (::wait4(_pid, &status, WNOHANG, &usage) == _pid)
        {
            _status = status;
            _cpuSecondsAtEnd = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return _status;
}

double ChildProcess::cpuSeconds() const
{
    if (_status || _pid <= 0)
        return _cpuSecondsAtEnd;
    // Fields 14 and 15 of /proc/<pid>/stat, after the parenthesised command name.
    std::ifstream file("/proc/" + std::to_string(_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may itself hold spaces or parentheses, so the last ")" is sought; skipping
    // it and a space lands on field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index >= 14)
            ticks += std::stoull(field);
    }
    // At 100 ticks a second, 250 ticks give 2.5 seconds.
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string ChildProcess::output() const
{
    std::ifstream file(_outputFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace tesmo::test
