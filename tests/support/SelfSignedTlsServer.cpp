#include "support/SelfSignedTlsServer.h"

#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace tesmo::test
{

namespace
{

constexpr auto kStartTimeout = std::chrono::seconds(20);

// Starts the program with its output thrown away; -1 when it cannot start.
pid_t spawnQuietly(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Waits for the child to end, at most the time-out (then ends it); true when it exited with 0.
bool waitForExit(pid_t child, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

SelfSignedTlsServer::SelfSignedTlsServer()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-tls-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        _problem = "cannot make a temporary folder";
        return;
    }
    _folder = pattern + "/";
    if (makeCertificate())
        startServer();
}

SelfSignedTlsServer::~SelfSignedTlsServer()
{
    if (_server > 0)
    {
        ::kill(_server, SIGTERM);
        waitForExit(_server, std::chrono::seconds(5));
    }
    if (!_folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

std::string SelfSignedTlsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

bool SelfSignedTlsServer::makeCertificate()
{
    const pid_t maker =
        spawnQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-keyout", _folder + "key.pem", "-out", getCertificatePath(), "-days", "2",
                      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (maker < 0 || !waitForExit(maker, kStartTimeout))
    {
        _problem = "the openssl program is missing or cannot make a certificate";
        return false;
    }
    return true;
}

bool SelfSignedTlsServer::startServer()
{
    _port = LoopbackHttpServer::closedPort();
    _server = spawnQuietly({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(_port), "-cert",
                            getCertificatePath(), "-key", _folder + "key.pem", "-www", "-quiet"});
    if (_server < 0)
    {
        _problem = "cannot start openssl s_server";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!accepts(_port))
    {
        int status = 0;
        if (std::chrono::steady_clock::now() > deadline || ::waitpid(_server, &status, WNOHANG) != 0)
        {
            ::kill(_server, SIGKILL);
            ::waitpid(_server, &status, 0);
            _server = -1;
            _problem = "openssl s_server did not come up";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tesmo::test
