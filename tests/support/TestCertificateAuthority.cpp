/*
 * Runs the openssl program to make a short-lived elliptic-curve authority and to sign server
 * certificates with it. The constructor makes a temporary folder and writes the authority's key
 * and certificate there; issue() puts its keys, requests and certificates beside them, and the
 * destructor removes the folder with all of it. Issuing depends on _ready, which is set once the
 * authority exists, so the paths handed out stay usable only as long as the object lives.
 */
#include "support/TestCertificateAuthority.h"

#include "support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tesmo::test
{

namespace
{

constexpr auto kOpensslTimeout = std::chrono::seconds(20);

} // namespace

TestCertificateAuthority::TestCertificateAuthority()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-ca-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        _problem = "cannot make a temporary folder";
        return;
    }
    // File names are appended straight to _folder, hence the slash. It stays empty when mkdtemp
    // fails, which the destructor checks before it deletes.
    _folder = pattern + "/";
    _ready = ChildProcess::runQuietly({"openssl",
                                       "req",
                                       "-x509",
                                       "-newkey",
                                       "ec",
                                       "-pkeyopt",
                                       "ec_paramgen_curve:prime256v1",
                                       "-nodes",
                                       "-keyout",
                                       _folder + "ca.key",
                                       "-out",
                                       getCaPath(),
                                       "-days",
                                       "2",
                                       "-subj",
                                       "/CN=Tesmo Test Authority",
                                       "-addext",
                                       "basicConstraints=critical,CA:TRUE",
                                       "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"},
                                      kOpensslTimeout);
    if (!_ready)
        _problem = "the openssl program is missing or cannot make an authority";
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    if (!_folder.empty())
    {
        // The overload with an error code does not throw for file system errors, which would end
        // the program inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const std::string& subjectAltName)
{
    if (!_ready)
        return {};
    // The number goes up even when the attempt fails, so two calls do not write to the same files.
    const std::string stem = _folder + "server" + std::to_string(++_issued);
    {
        // The inner block closes the stream, so the extensions are on disk before openssl reads
        // them.
        std::ofstream extensions(stem + ".ext");
        extensions << "subjectAltName=" << subjectAltName << "\nextendedKeyUsage=serverAuth\n";
    }
    const bool requested = ChildProcess::runQuietly(
        {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", stem + ".key", "-out", stem + ".csr", "-subj", "/CN=tesmo test server"},
        kOpensslTimeout);
    // Signing is skipped when the request failed, as there would be no .csr to read.
    const bool signedByUs = requested && ChildProcess::runQuietly(
                                             {"openssl", "x509", "-req", "-in", stem + ".csr", "-CA",
                                              getCaPath(), "-CAkey", _folder + "ca.key", "-CAcreateserial",
                                              "-out", stem + ".pem", "-days", "2", "-extfile", stem + ".ext"},
                                             kOpensslTimeout);
    if (!signedByUs)
        return {};
    return {stem + ".pem", stem + ".key"};
}

} // namespace tesmo::test
