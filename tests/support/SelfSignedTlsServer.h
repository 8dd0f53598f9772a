#pragma once

#include <memory>
#include <string>

namespace tesmo::test
{

class ChildProcess;

// An https server on 127.0.0.1 whose certificate (for 127.0.0.1) is signed by nobody a client
// trusts: `openssl s_server -www`, with a certificate made by `openssl req` in a folder of its
// own. It answers GET with a status page (HEAD gets no answer). Needs the openssl program; when
// it is missing or the server does not come up, isRunning() is false and getProblem() says why.
class SelfSignedTlsServer
{
public:
    SelfSignedTlsServer();
    // Serves with a certificate made elsewhere (say by TestCertificateAuthority).
    SelfSignedTlsServer(const std::string& certificatePath, const std::string& keyPath);
    // Serves the files of the folder instead of a status page (`s_server -WWW`): GET /name
    // answers "HTTP/1.0 200 ok" with the file's bytes.
    SelfSignedTlsServer(const std::string& certificatePath, const std::string& keyPath,
                        const std::string& servedFolder);
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    bool isRunning() const { return _server != nullptr; }
    const std::string& getProblem() const { return _problem; }

    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    // The server's certificate (PEM), for a client told to trust it.
    std::string getCertificatePath() const { return _certificatePath; }

private:
    bool makeCertificate();
    bool startServer();

    std::string _folder; // empty when the certificate came from elsewhere
    std::string _certificatePath;
    std::string _keyPath;
    std::string _servedFolder;
    std::string _problem;
    int _port = 0;
    std::unique_ptr<ChildProcess> _server;
};

} // namespace tesmo::test
