/*
 * Inflates zlib and gzip data from memory, gzip files through zlib's gz calls, and CCZ containers,
 * into malloc blocks. In-memory streams go through inflateInto, which grows one buffer up to a
 * limit; the limitOf variants first inflate a short prefix and ask the callback for a bound. CCZ
 * input is checked by header, deciphered into a copy if needed, and unpacked by one uncompress
 * call, since it announces its length. Buffers stay in a MallocBuffer until success, so early
 * returns free them. The cipher key sits in one mutex-guarded CCZKey shared by all threads.
 */
#include "core/ZipUtils.h"

#include "platform/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace tesmo
{

namespace
{

// Deflate cannot expand better than this: a 258-byte match per two bits of input.
constexpr size_t kDeflateMaxRatio = 1032;
// zlib's window plus 32: accept both the zlib and the gzip header.
constexpr int kAutoHeaderWindowBits = 15 + 32;
// gzread counts in an int, so a single request stays well below INT_MAX.
constexpr size_t kGZipMaxRequest = 1u << 30;

constexpr size_t kCCZHeaderSize = 16;
// Enciphering starts here, so the announced length at bytes 12 to 15 is covered as well as the
// stream from byte 16.
constexpr size_t kCCZCipheredOffset = 12;
constexpr unsigned char kCCZPlainSignature[4] = {'C', 'C', 'Z', '!'};
constexpr unsigned char kCCZCipheredSignature[4] = {'C', 'C', 'Z', 'p'};
constexpr unsigned kCCZMaxPlainVersion = 2;

struct FreeDeleter
{
    // Must be free, since the blocks come from malloc or realloc and callers free released ones
    // the same way.
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

MallocBuffer allocate(size_t size)
{
    return MallocBuffer(static_cast<unsigned char*>(std::malloc(size)));
}

// Grows the buffer in place; on failure the old block is kept (and freed by its owner).
bool reallocate(MallocBuffer& buffer, size_t size)
{
    void* grown = std::realloc(buffer.get(), size);
    if (grown == nullptr)
        return false;
    (void)buffer.release();
    // The old pointer was released first because realloc has already disposed of that block; a
    // plain reset would free it twice.
    buffer.reset(static_cast<unsigned char*>(grown));
    return true;
}

size_t maxInflatedSize(size_t compressedLength)
{
    // Dividing first keeps the product from wrapping: 100 bytes give 103200, while a length too
    // large to multiply gives SIZE_MAX.
    if (compressedLength > SIZE_MAX / kDeflateMaxRatio)
        return SIZE_MAX;
    return compressedLength * kDeflateMaxRatio;
}

uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t readBigEndian32(const unsigned char* bytes)
{
    // Each byte is widened before shifting, as a byte of 0x80 or more shifted by 24 would overflow
    // an int. Bytes 00 01 00 00 give 65536.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// ---- enciphered CCZ key -------------------------------------------------------------------

constexpr size_t kKeyStreamWords = 1024;
constexpr size_t kDenseWords = 512;
constexpr size_t kSparseStride = 64;

using KeyParts = std::array<uint32_t, 4>;
using KeyStream = std::array<uint32_t, kKeyStreamWords>;

// XXTEA (corrected block TEA) enciphering of n > 1 words in place.
void encipherXXTEA(uint32_t* words, size_t n, const KeyParts& key)
{
    constexpr uint32_t kDelta = 0x9e3779b9;
    // Small blocks get more rounds; the 1024-word key stream gets 6 + 52 / 1024 = 6.
    const size_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    // The words form a ring: the predecessor of word 0 is the last word, before its own change.
    uint32_t z = words[n - 1];
    for (size_t round = 0; round < rounds; ++round)
    {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p)
        {
            // For the last word this wraps to word 0, which this round has already changed, so the
            // order of the loop is part of the result.
            const uint32_t y = words[(p + 1) % n];
            const uint32_t mix =
                (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            words[p] += mix;
            z = words[p];
        }
    }
}

// The key parts and the key stream derived from them. The texture loader thread deciphers
// while scripts may set the key on the main thread, hence the mutex.
class CCZKey
{
public:
    void setPart(int index, uint32_t value)
    {
        if (index < 0 || index >= static_cast<int>(_parts.size()))
            return;
        std::lock_guard<std::mutex> lock(_mutex);
        storePart(static_cast<size_t>(index), value);
    }

    void setAll(const KeyParts& parts)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // storePart does not lock, so its callers must hold the mutex; std::mutex cannot be locked
        // twice by one thread.
        for (size_t i = 0; i < parts.size(); ++i)
            storePart(i, parts[i]);
    }

    // XORs the little-endian words of the bytes with the key stream: every word of the
    // first 512, then every 64th. A trailing partial word is left alone.
    void decipher(unsigned char* bytes, size_t length)
    {
        // Held through both the refresh and the XOR, so a key change cannot swap the stream
        // halfway through a buffer.
        std::lock_guard<std::mutex> lock(_mutex);
        refreshStream();
        const size_t wordCount = length / 4;
        // Counts deciphered words, not positions: word 511 uses stream word 511, word 512 uses
        // 512, but word 576 uses 513. After 1024 deciphered words it wraps to 0.
        size_t streamIndex = 0;
        auto decipherWord = [&](size_t word)
        {
            const uint32_t key = _stream[streamIndex];
            streamIndex = (streamIndex + 1) % kKeyStreamWords;
            unsigned char* at = bytes + word * 4;
            // Going byte by byte from the low end gives the same result on any host byte order and
            // needs no alignment.
            for (int shift = 0; shift < 32; shift += 8)
                *at++ ^= static_cast<unsigned char>(key >> shift);
        };
        const size_t denseEnd = std::min(wordCount, kDenseWords);
        for (size_t word = 0; word < denseEnd; ++word)
            decipherWord(word);
        // Runs only past 512 words. With 1000 words it touches 512, 576 and so on up to 960, eight
        // in all; the words between were never enciphered.
        for (size_t word = kDenseWords; word < wordCount; word += kSparseStride)
            decipherWord(word);
    }

private:
    void storePart(size_t index, uint32_t value)
    {
        // Setting the same value again keeps the derived stream, sparing a needless derivation.
        if (_parts[index] != value)
        {
            _parts[index] = value;
            _streamCurrent = false;
        }
    }

    // The stream depends on the key alone: it is always derived from zeros.
    void refreshStream()
    {
        if (_streamCurrent)
            return;
        // The enciphering works in place, so without this the new stream would depend on the
        // previous key's stream.
        _stream.fill(0);
        encipherXXTEA(_stream.data(), _stream.size(), _parts);
        _streamCurrent = true;
    }

    std::mutex _mutex;
    KeyParts _parts{};
    KeyStream _stream{};
    // Starts false so that the first decipher derives the stream, and goes false again whenever a
    // part changes.
    bool _streamCurrent = false;
};

CCZKey& cczKey()
{
    // Built on first use; C++ makes this initialization thread-safe.
    static CCZKey key;
    return key;
}

// ---- zlib stream inflation ----------------------------------------------------------------

struct InflaterGuard
{
    // A reference, so the stream must outlive the guard. Create it only once inflateInit2 has
    // succeeded; it then covers every return of the loop.
    z_stream& stream;
    ~InflaterGuard() { inflateEnd(&stream); }
};

uInt clampToUInt(size_t size)
{
    // zlib counts in uInt, so larger buffers are handed over in pieces and the caller loops.
    return static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
}

// The hint sizes the first buffer, but never beyond what the input could possibly yield.
size_t initialOutputCapacity(ssize_t hint, size_t inLength)
{
    const size_t wanted = hint < 1 ? 1 : static_cast<size_t>(hint);
    // A hint of 262144 for 100 input bytes gives 103200. The result is at least 1, because
    // inflateInto doubles its capacity and zero would never grow.
    return std::max<size_t>(1, std::min(wanted, maxInflatedSize(inLength)));
}

// Past the limit the stream fails: one byte beyond it is room enough to tell.
int inflateInto(const unsigned char* in, size_t inLength, MallocBuffer& output, size_t capacity,
                size_t& produced, size_t limit)
{
    // The cap at half of SIZE_MAX also keeps the doubling of capacity below from overflowing.
    const size_t maxCapacity = limit >= SIZE_MAX / 2 ? SIZE_MAX / 2 : limit + 1;
    z_stream stream{};
    int status = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (status != Z_OK)
        return status;
    InflaterGuard guard{stream};

    size_t consumed = 0;
    produced = 0;
    for (;;)
    {
        // Feeds the next piece only once zlib has used up the last, so no unread input is skipped.
        if (stream.avail_in == 0 && consumed < inLength)
        {
            stream.next_in = const_cast<Bytef*>(in + consumed);
            stream.avail_in = clampToUInt(inLength - consumed);
            consumed += stream.avail_in;
        }
        // Set anew on each pass, because growing the buffer may have moved it.
        stream.next_out = output.get() + produced;
        stream.avail_out = clampToUInt(capacity - produced);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;

        status = inflate(&stream, Z_NO_FLUSH);
        produced += outBefore - stream.avail_out;
        // Tested before the end of the stream, so a stream that finishes just past the limit fails
        // too.
        if (produced > limit)
            return Z_BUF_ERROR;
        if (status == Z_STREAM_END)
            return Z_OK;
        if (status == Z_NEED_DICT)
            return Z_DATA_ERROR;
        // Z_BUF_ERROR only says that no progress was possible; the checks below tell a full buffer
        // from missing input.
        if (status != Z_OK && status != Z_BUF_ERROR)
            return status;

        if (stream.avail_out == 0)
        {
            // Only the uInt-sized piece is full, not the buffer, so go on without growing.
            if (produced < capacity)
                continue;
            if (capacity >= maxCapacity)
                return limit < SIZE_MAX / 2 ? Z_BUF_ERROR : Z_MEM_ERROR;
            // With a limit of 1000, a capacity of 600 grows to 1001 rather than 1200.
            const size_t grown = std::min(capacity * 2, maxCapacity);
            if (!reallocate(output, grown))
                return Z_MEM_ERROR;
            capacity = grown;
            continue;
        }
        // Room was left, so inflate stopped for want of input: more to feed, or a cut stream.
        const bool progressed = stream.avail_in != inBefore || stream.avail_out != outBefore;
        const bool inputLeft = stream.avail_in > 0 || consumed < inLength;
        if (!inputLeft || !progressed)
            return Z_DATA_ERROR;
    }
}

// The first bytes, at most prefixLength, that the stream inflates to; `whole` tells whether
// they are the whole stream. False when the stream fails before yielding them.
bool inflatePrefix(const unsigned char* in, size_t inLength, size_t prefixLength, MallocBuffer& prefix,
                   size_t& produced, bool& whole)
{
    // The spare byte tells a stream of exactly prefixLength bytes from a longer one. For 16, a
    // 16-byte stream ends as whole, while a longer one reaches byte 17 and stops with Z_BUF_ERROR.
    const size_t capacity = prefixLength < SIZE_MAX / 2 ? prefixLength + 1 : SIZE_MAX / 2;
    prefix = allocate(capacity);
    if (!prefix)
        return false;
    const int status = inflateInto(in, inLength, prefix, capacity, produced, prefixLength);
    whole = status == Z_OK;
    // Running past the limit is the expected outcome for a longer stream, so it counts as success
    // with the extra byte cut off.
    if (status == Z_BUF_ERROR && produced > prefixLength)
    {
        produced = prefixLength;
        return true;
    }
    return whole;
}

// The whole file through FileUtils; the null Data when it is missing, empty or unreadable.
Data readWholeFile(const char* path)
{
    FileUtils* files = FileUtils::getInstance();
    if (path == nullptr || files == nullptr)
        return Data();
    return files->getDataFromFile(path);
}

bool hasSignature(const unsigned char* buffer, const unsigned char (&signature)[4])
{
    // Reads four bytes unchecked, so isCCZBuffer tests the length first.
    return std::memcmp(buffer, signature, sizeof(signature)) == 0;
}

} // namespace

// ---- memory ---------------------------------------------------------------------------------

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t outLengthHint, size_t outLengthLimit)
{
    if (out != nullptr)
        *out = nullptr;
    if (outLength != nullptr)
        *outLength = 0;
    // An empty input passes, null pointer included, and ends as Z_DATA_ERROR for want of a stream.
    if ((in == nullptr && inLength != 0) || inLength < 0 || out == nullptr || outLength == nullptr)
        return Z_STREAM_ERROR;

    const size_t inSize = static_cast<size_t>(inLength);
    const size_t limit = outLengthLimit;
    size_t capacity = std::min(initialOutputCapacity(outLengthHint, inSize), std::max<size_t>(1, limit));
    MallocBuffer output = allocate(capacity);
    if (!output)
        return Z_MEM_ERROR;

    size_t produced = 0;
    const int status = inflateInto(in, inSize, output, capacity, produced, limit);
    if (status != Z_OK)
        return status;
    // The length is reported as ssize_t, which could not hold a larger count.
    if (produced > static_cast<size_t>(SSIZE_MAX))
        return Z_MEM_ERROR;
    *out = output.release();
    *outLength = static_cast<ssize_t>(produced);
    return Z_OK;
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint, size_t outLengthLimit)
{
    ssize_t outLength = 0;
    if (inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint, outLengthLimit) != Z_OK)
        return 0;
    // May be 0 on success too: a valid stream with no content leaves *out non-null, and the caller
    // still has to free it.
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

ssize_t ZipUtils::inflateMemoryWithLimitOf(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                           size_t prefixLength, const InflateLimit& limitOf)
{
    if (out != nullptr)
        *out = nullptr;
    // An empty limitOf is refused here, whereas the CCZ counterpart takes it as no extra check.
    if (in == nullptr || inLength <= 0 || out == nullptr || !limitOf)
        return 0;
    MallocBuffer prefix;
    size_t produced = 0;
    bool whole = false;
    if (!inflatePrefix(in, static_cast<size_t>(inLength), prefixLength, prefix, produced, whole))
        return 0;
    const size_t limit = limitOf(prefix.get(), produced);
    // The prefix is dropped and the stream inflated again from its start, now under the limit.
    if (!whole)
        return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint, limit);
    // The prefix already holds everything, so it becomes the output without a second pass. An
    // empty stream counts as failure here.
    if (produced == 0 || produced > limit || produced > static_cast<size_t>(SSIZE_MAX))
        return 0;
    *out = prefix.release();
    return static_cast<ssize_t>(produced);
}

// ---- gzip files -----------------------------------------------------------------------------

ssize_t ZipUtils::inflateGZipStream(gzFile file, unsigned char** out, size_t outLengthLimit)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    if (file == nullptr)
        return -1;

    // One byte past the limit is room enough to tell a stream that goes beyond it.
    const size_t room = std::min(outLengthLimit, static_cast<size_t>(SSIZE_MAX) - 1) + 1;
    // A request equals the free space after the data, so the buffer goes from 512 KiB to 1.5 MiB
    // to 3.5 MiB as requests double.
    size_t request = std::min(kGZipFirstRequest, room);
    MallocBuffer buffer = allocate(request);
    if (!buffer)
        return -1;

    size_t total = 0;
    for (;;)
    {
        const int count = gzread(file, buffer.get() + total, static_cast<unsigned>(request));
        if (count < 0)
            return -1;
        total += static_cast<size_t>(count);
        if (total > outLengthLimit)
            return -1;
        // gzread fills the request unless the data ends or fails, so a short count ends the loop
        // and gzerror below tells which.
        if (static_cast<size_t>(count) < request)
            break;
        // Exactly one more request fits after the data.
        request = std::min({request * 2, kGZipMaxRequest, room - total});
        if (!reallocate(buffer, total + request))
            return -1;
    }
    // A short read is also how zlib reports a cut or damaged file.
    int error = Z_OK;
    gzerror(file, &error);
    if (error != Z_OK)
        return -1;
    *out = buffer.release();
    return static_cast<ssize_t>(total);
}

ssize_t ZipUtils::inflateGZipFile(const char* path, unsigned char** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (path == nullptr || out == nullptr)
        return -1;
    // Opens the path directly, without FileUtils and its search paths.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr)
        return -1;
    const ssize_t length = inflateGZipStream(file, out);
    gzclose(file);
    return length;
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer != nullptr && length > 1 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isGZipFile(const char* path)
{
    const Data data = readWholeFile(path);
    return isGZipBuffer(data.getBytes(), data.getSize());
}

// ---- CCZ ------------------------------------------------------------------------------------

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer != nullptr && length >= static_cast<ssize_t>(kCCZHeaderSize) &&
           (hasSignature(buffer, kCCZPlainSignature) || hasSignature(buffer, kCCZCipheredSignature));
}

ssize_t ZipUtils::inflateCCZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out)
{
    return inflateCCZBufferWithLimitOf(buffer, length, out, 0, nullptr);
}

ssize_t ZipUtils::inflateCCZBufferWithLimitOf(const unsigned char* buffer, ssize_t length, unsigned char** out,
                                              size_t prefixLength, const InflateLimit& limitOf)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    if (!isCCZBuffer(buffer, length))
        return -1;

    const bool enciphered = hasSignature(buffer, kCCZCipheredSignature);
    const unsigned compressionType = readBigEndian16(buffer + 4);
    const unsigned version = readBigEndian16(buffer + 6);
    // Plain files pass up to version 2, enciphered ones with version 0 only.
    if (compressionType != 0 || version > (enciphered ? 0 : kCCZMaxPlainVersion))
        return -1;

    // Deciphered into a copy: the caller's bytes stay as they were.
    const size_t size = static_cast<size_t>(length);
    const unsigned char* tail = buffer + kCCZCipheredOffset;
    MallocBuffer deciphered;
    if (enciphered)
    {
        deciphered = allocate(size - kCCZCipheredOffset);
        if (!deciphered)
            return -1;
        std::memcpy(deciphered.get(), tail, size - kCCZCipheredOffset);
        cczKey().decipher(deciphered.get(), size - kCCZCipheredOffset);
        tail = deciphered.get();
    }

    const uint32_t announced = readBigEndian32(tail);
    const unsigned char* stream = tail + 4;
    const size_t streamLength = size - kCCZHeaderSize;
    // Judged before the output is allocated: a 100-byte stream announcing more than 103200 bytes
    // cannot be genuine. This can also catch the garbled length a wrong key yields.
    if (announced > kMaxCCZLength || announced > maxInflatedSize(streamLength))
        return -1;
    if (limitOf)
    {
        MallocBuffer prefix;
        size_t produced = 0;
        bool whole = false;
        // The prefix never needs more than the announced length, which keeps its buffer small for
        // short payloads.
        if (!inflatePrefix(stream, streamLength, std::min<size_t>(prefixLength, announced), prefix, produced, whole) ||
            announced > limitOf(prefix.get(), produced))
            return -1;
    }

    // At least one byte, since malloc(0) may return null and look like a failure.
    MallocBuffer output = allocate(std::max<size_t>(announced, 1));
    if (!output)
        return -1;
    uLongf produced = announced;
    // produced goes in as the room available and comes back as the bytes written; a payload
    // shorter than announced is refused as well.
    if (uncompress(output.get(), &produced, stream, streamLength) != Z_OK || produced != announced)
        return -1;
    *out = output.release();
    return static_cast<ssize_t>(announced);
}

bool ZipUtils::isCCZFile(const char* path)
{
    const Data data = readWholeFile(path);
    return isCCZBuffer(data.getBytes(), data.getSize());
}

ssize_t ZipUtils::inflateCCZFile(const char* path, unsigned char** out)
{
    if (out != nullptr)
        *out = nullptr;
    const Data data = readWholeFile(path);
    if (data.isNull())
        return -1;
    return inflateCCZBuffer(data.getBytes(), data.getSize(), out);
}

namespace
{

// Atomic because it is read and raised outside the key's mutex.
std::atomic<unsigned> s_keyChanges{0};

} // namespace

void ZipUtils::setPvrEncryptionKeyPart(int index, uint32_t value)
{
    cczKey().setPart(index, value);
    // Raised after the key is stored, so a thread that sees the new count also finds the new key
    // in place.
    ++s_keyChanges;
}

void ZipUtils::setPvrEncryptionKey(uint32_t keyPart1, uint32_t keyPart2, uint32_t keyPart3, uint32_t keyPart4)
{
    // One lock for all four parts: a loader thread never sees a half-set key.
    cczKey().setAll({keyPart1, keyPart2, keyPart3, keyPart4});
    ++s_keyChanges;
}

unsigned ZipUtils::keyChanges()
{
    // Callers compare it with a count they kept; only a difference matters, as the unsigned value
    // may wrap.
    return s_keyChanges;
}

} // namespace tesmo
