/*
 * Runs openssl s_server as a child process and waits until its port takes connections. The default
 * constructor first makes a temporary folder with a certificate in it; the other two use the paths
 * they are given. startServer() then picks a port, launches the child and polls it. When a step
 * fails, _server ends up null and _problem holds the reason.
 */
#include "support/SelfSignedTlsServer.h"

#include "support/ChildProcess.h"
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace tesmo::test
{

namespace
{

constexpr double kStartSeconds = 20;

// A completed TCP connect counts as up; no TLS handshake is tried, and the probe connection is
// closed at once.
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
    // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        _problem = "cannot make a temporary folder";
        return;
    }
    // Set only once the folder exists, because the destructor deletes whatever this names.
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

SelfSignedTlsServer::SelfSignedTlsServer(const std::string& certificatePath, const std::string& keyPath,
                                         const std::string& servedFolder)
    : _certificatePath(certificatePath), _keyPath(keyPath), _servedFolder(servedFolder)
{
    startServer();
}

SelfSignedTlsServer::~SelfSignedTlsServer()
{
    if (_server != nullptr)
    {
        // The child is stopped before its folder is removed, so the certificate files do not
        // vanish under a running server.
        _server->sendSignal(SIGTERM);
        _server->waitFor(5);
    }
    if (!_folder.empty())
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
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
    // Clients match an IP address against subjectAltName, so the common name alone would not do.
    // -nodes leaves the key without a passphrase, so s_server can load it unattended.
    const bool made =
        ChildProcess::runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-keyout", _keyPath, "-out", _certificatePath, "-days", "2",
                      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                 kStartSeconds);
    if (!made)
    {
        _problem = "the openssl program is missing or cannot make a certificate";
        return false;
    }
    return true;
}

bool SelfSignedTlsServer::startServer()
{
    _port = LoopbackHttpServer::closedPort();
    const std::string accept = "127.0.0.1:" + std::to_string(_port);
    // In the -WWW branch the paths reach sh as $0 to $3, so spaces or quotes in them are not
    // parsed as script. exec replaces the shell, so the destructor's SIGTERM reaches openssl
    // itself. The cd comes first, so relative certificate and key paths would be looked up inside
    // the served folder.
    if (_servedFolder.empty())
        _server = std::make_unique<ChildProcess>(
            "openssl", std::vector<std::string>{"s_server", "-accept", accept, "-cert", _certificatePath, "-key",
                                                _keyPath, "-www", "-quiet"});
    else // -WWW serves files relative to the working folder
        _server = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c", "cd \"$0\" && exec openssl s_server -accept \"$1\" -cert \"$2\" "
                                                 "-key \"$3\" -WWW -quiet",
                                           _servedFolder, accept, _certificatePath, _keyPath});
    if (!_server->started())
    {
        _server.reset();
        _problem = "cannot start openssl s_server";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
    while (!accepts(_port))
    {
        // A child that exits early ends the wait at once instead of using up the whole 20 seconds.
        if (std::chrono::steady_clock::now() > deadline || _server->waitFor(0))
        {
            _server.reset();
            _problem = "openssl s_server did not come up";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tesmo::test
