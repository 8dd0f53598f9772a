#pragma once

#include <string>

namespace tesmo::test
{

// A certificate authority of the tests' own, made with the openssl program in a folder of its
// own: a client told to trust getCaPath() accepts what it issues. Needs the openssl program;
// when it is missing, isReady() is false and getProblem() says why.
class TestCertificateAuthority
{
public:
    struct Issued
    {
        std::string certificatePath;
        std::string keyPath;
    };

    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    bool isReady() const { return _ready; }
    const std::string& getProblem() const { return _problem; }
    std::string getCaPath() const { return _folder + "ca.pem"; }

    // A server certificate for the subject alternative name, as openssl writes it
    // ("IP:127.0.0.1", "DNS:wrong.example"); empty paths when it failed.
    Issued issue(const std::string& subjectAltName);

private:
    std::string _folder;
    std::string _problem;
    bool _ready = false;
    int _issued = 0;
};

} // namespace tesmo::test
