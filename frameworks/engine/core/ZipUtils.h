#pragma once

#include <sys/types.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tesmo
{

// Unpacks zlib and gzip streams, gzip files and CCZ containers. Every output buffer is
// allocated with malloc and belongs to the caller, who frees it with free. On failure the
// output pointer is null and nothing is left allocated.
class ZipUtils
{
public:
    // Size hint of inflateMemory.
    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;
    // First request of inflateGZipFile; later requests double.
    static constexpr size_t kGZipFirstRequest = 512 * 1024;
    // Largest payload a CCZ header may announce, and the most a gzip file may inflate to.
    static constexpr size_t kMaxCCZLength = 512 * 1024 * 1024;
    static constexpr size_t kMaxGZipFileLength = kMaxCCZLength;
    static constexpr size_t kNoOutputLimit = SIZE_MAX;

    // The most a whole stream may inflate to, decided from the first bytes it inflates to.
    using InflateLimit = std::function<size_t(const unsigned char* prefix, size_t prefixLength)>;

    // Inflates a zlib or gzip stream (the header decides). Returns the output length, or 0
    // with *out null on any failure.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // A stream inflating to more than outLengthLimit bytes fails with no output.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint, size_t outLengthLimit = kNoOutputLimit);
    // The same, reporting zlib's status: Z_OK with the length in *outLength, or an error
    // code (Z_DATA_ERROR for damaged, truncated or dictionary streams, Z_MEM_ERROR,
    // Z_BUF_ERROR past outLengthLimit).
    static int inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t outLengthHint,
                                     size_t outLengthLimit = kNoOutputLimit);
    // inflateMemory whose output limit limitOf decides from the first prefixLength bytes (all
    // of them when the stream is shorter) before the rest is inflated, so what the stream holds
    // may bound it. Returns the output length, or 0 with *out null.
    static ssize_t inflateMemoryWithLimitOf(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                            size_t prefixLength, const InflateLimit& limitOf);

    // Reads a whole gzip file (a plain file is read as it is). Returns the byte count, or -1,
    // also for a file inflating to more than kMaxGZipFileLength bytes.
    static ssize_t inflateGZipFile(const char* path, unsigned char** out);
    // The reading loop of inflateGZipFile over a stream opened for reading; does not close it.
    // Past outLengthLimit bytes it fails with no output, having read at most one byte more.
    static ssize_t inflateGZipStream(gzFile file, unsigned char** out,
                                     size_t outLengthLimit = kMaxGZipFileLength);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    static bool isCCZBuffer(const unsigned char* buffer, ssize_t length);
    // The buffer tests on a file's contents, read whole through FileUtils (so resource names
    // resolve along the search paths); false when the file cannot be read.
    static bool isGZipFile(const char* path);
    static bool isCCZFile(const char* path);
    // Unpacks a whole CCZ file held in memory ("CCZ!" plain or "CCZp" enciphered); the input
    // is left untouched. Returns the uncompressed length, or -1.
    static ssize_t inflateCCZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);
    // inflateCCZBuffer refusing, before it allocates or inflates the payload, a length announced
    // past what limitOf allows for the payload's first prefixLength bytes.
    static ssize_t inflateCCZBufferWithLimitOf(const unsigned char* buffer, ssize_t length, unsigned char** out,
                                               size_t prefixLength, const InflateLimit& limitOf);
    // inflateCCZBuffer on a file read whole through FileUtils; -1 when it cannot be read.
    static ssize_t inflateCCZFile(const char* path, unsigned char** out);

    // The key of enciphered CCZ files, four 32-bit parts supplied by the scripts. An index
    // outside 0 to 3 is ignored. Safe to call while another thread unpacks.
    static void setPvrEncryptionKeyPart(int index, uint32_t value);
    static void setPvrEncryptionKey(uint32_t keyPart1, uint32_t keyPart2, uint32_t keyPart3,
                                    uint32_t keyPart4);
    // How many times the key has been set: a file that failed to unpack under one key may unpack
    // under the next.
    static unsigned keyChanges();
};

} // namespace tesmo
