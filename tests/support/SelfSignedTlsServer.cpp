#include "support/SelfSignedTlsServer.h"

#include "support/ChildProcess.h"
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

namespace tesmo::test
{

using ChildProcess::spawnQuietly;
using ChildProcess::waitForExit;

namespace
{

constexpr auto kStartTimeout = std::chrono::seconds(20);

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
    _certificatePath = _folder + "cert.pem";
    _keyPath = _folder + "key.pem";
    if (makeCertificate())
        startServer();
}

SelfSignedTlsServer::SelfSignedTlsServer(const std::string& certificatePath, const std::string& keyPath)
    : _certificatePath(certificatePath), _keyPath(keyPath)
{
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
                      "-nodes", "-keyout", _keyPath, "-out", _certificatePath, "-days", "2", "-subj",
                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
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
                            _certificatePath, "-key", _keyPath, "-www", "-quiet"});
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
