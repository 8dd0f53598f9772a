/*
 * Tests the recognition and inflation of gzip and CCZ files, using files written under the
 * fixture's root. The helpers pack the input with zlib itself, so the inflated bytes can be
 * compared with the known text. The program also defines its own gzread, which passes each call on
 * to zlib's and can record the length asked for; the last test uses it to check the size of the
 * reads.
 */
#include "core/ZipUtils.h"

#include "platform/FileFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace
{

// Every gzread of this program passes through here, so a test can see the requests made.
std::mutex g_requestsMutex;
// Guarded by g_requestsMutex, like the list below, and on only while a test is counting requests.
bool g_recordRequests = false;
std::vector<unsigned> g_requests;

} // namespace

// The C linkage and the signature must match zlib's, since calls reach this function by its plain
// symbol name.
extern "C" int gzread(gzFile file, voidp buffer, unsigned length)
{
    using Gzread = int (*)(gzFile, voidp, unsigned);
    // RTLD_NEXT finds the next gzread after this one in the search order; finding this function
    // again would recurse without end. Being static, the lookup is done once.
    static const auto real = reinterpret_cast<Gzread>(::dlsym(RTLD_NEXT, "gzread"));
    {
        // The lock covers the recording only and is released before the real read starts.
        std::lock_guard lock(g_requestsMutex);
        if (g_recordRequests)
            g_requests.push_back(length);
    }
    return real(file, buffer, length);
}

namespace tesmo
{
namespace
{

// The inflated buffers are released with free, where a plain unique_ptr would use delete.
struct FreeDeleter
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

std::string zlibCompress(const std::string& plain)
{
    // compressBound gives the largest size the result can have. compress2 takes it as the capacity
    // and writes back the real length, to which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 9),
              Z_OK);
    packed.resize(size);
    return packed;
}

// A plain CCZ container: signature, type 0, version 2, reserved, big-endian length, zlib stream.
std::string cczOf(const std::string& plain)
{
    // The literal begins with a null character, so its length of 4 must be given; without it the
    // string would be empty.
    std::string header = std::string("CCZ!") + std::string("\0\0\0\x02", 4) + std::string(4, '\0');
    const auto length = static_cast<uint32_t>(plain.size());
    // The highest byte goes first: a text of 41 bytes is stored as 0, 0, 0, 41.
    for (int shift = 24; shift >= 0; shift -= 8)
        header += static_cast<char>((length >> shift) & 0xFF);
    return header + zlibCompress(plain);
}

// An ASSERT returns from the function it stands in, which must therefore return void.
void writeGZip(const std::string& path, const std::string& plain)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!plain.empty())
    {
        ASSERT_EQ(gzwrite(file, plain.data(), static_cast<unsigned>(plain.size())),
                  static_cast<int>(plain.size()));
    }
    ASSERT_EQ(gzclose(file), Z_OK);
}

class ZipUtilsFiles : public tesmo::testing::FileUtilsTestBase
{
};

// Names resolve along the search paths, as every resource read does.
TEST_F(ZipUtilsFiles, FileTestsAndCCZInflationReadThroughFileUtils)
{
    const std::string plain = "texture bytes texture bytes texture bytes";
    writeGZip(_root / "res/a.gz", plain);
    writeResource("res/a.ccz", cczOf(plain));
    // Four signature bytes and 11 zeros make 15, one short of the 16-byte header that cczOf
    // writes.
    writeResource("res/short.ccz", std::string("CCZ!") + std::string(11, '\0'));
    // Only the first of gzip's two magic bytes, which is not enough to be recognised.
    writeResource("res/magic-only.gz", "\x1F");
    writeResource("res/empty", "");
    _files->setSearchPaths({"res/"});

    const struct
    {
        const char* name;
        bool gzip;
        bool ccz;
        ssize_t inflated;
    } cases[] = {
        {"a.gz", true, false, -1},       {"a.ccz", false, true, static_cast<ssize_t>(plain.size())},
        {"short.ccz", false, false, -1}, {"magic-only.gz", false, false, -1},
        {"empty", false, false, -1},     {"missing", false, false, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ZipUtils::isGZipFile(c.name), c.gzip) << c.name;
        EXPECT_EQ(ZipUtils::isCCZFile(c.name), c.ccz) << c.name;
        // Because out starts non-null, the check for null after a failure shows that the call
        // itself cleared it.
        unsigned char* out = reinterpret_cast<unsigned char*>(&_files); // any non-null sentinel
        const ssize_t length = ZipUtils::inflateCCZFile(c.name, &out);
        std::unique_ptr<unsigned char, FreeDeleter> owned(out);
        EXPECT_EQ(length, c.inflated) << c.name;
        if (c.inflated < 0)
            EXPECT_EQ(out, nullptr) << c.name;
        else
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), plain);
    }
    EXPECT_FALSE(ZipUtils::isGZipFile(nullptr));
    EXPECT_FALSE(ZipUtils::isCCZFile(nullptr));
}

TEST_F(ZipUtilsFiles, GZipFileOfExactlyTheFirstRequestTakesTwoRequests)
{
    // The text fills the first request completely, so that read alone cannot show that the data
    // has ended, and a second one is needed to find out.
    const std::string plain(ZipUtils::kGZipFirstRequest, 'x');
    const std::string path = _root / "exact.gz";
    writeGZip(path, plain);
    {
        std::lock_guard lock(g_requestsMutex);
        // Cleared just before the call, so that the list holds this inflation's requests and
        // nothing earlier.
        g_requests.clear();
        g_recordRequests = true;
    }
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateGZipFile(path.c_str(), &out);
    std::unique_ptr<unsigned char, FreeDeleter> owned(out);
    // Held to the end of the test, because the recorded requests are read below.
    std::lock_guard lock(g_requestsMutex);
    g_recordRequests = false;
    EXPECT_EQ(length, static_cast<ssize_t>(plain.size()));
    EXPECT_EQ(g_requests, (std::vector<unsigned>{524288, 1048576}))
        << "the second request doubles and gets 0";
}

} // namespace
} // namespace tesmo
