/*
 * Exercises the texture cache against real image files on disk, through both immediate loads and
 * background loads. Each test writes small pictures into a temporary folder of its own, asks a
 * fresh cache for them, and checks the returned pointers, the log, the number of file openings or
 * the number of threads. Background results arrive through callbacks while the test steps the
 * scheduler by hand, one frame at a time, and a recorder notes the frame, texture and tag of each.
 * Calling waitForQuit before the first frame separates decoding from delivery, so a test can
 * change files or bindings between the two.
 */
#include "renderer/TextureCache.h"

#include "core/Log.h"
#include "core/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/ContainerFixtures.h"
#include "platform/ImageFixtures.h"
#include "renderer/TextureTestSupport.h"
#include "support/FileOpenings.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tesmo::Configuration;
using tesmo::Texture2D;
using tesmo::TextureCache;
using tesmo::test::Bytes;
using tesmo::test::RefPtr;
using tesmo::test::ScopedCapabilities;
namespace fs = std::filesystem;

// Threads of this process, to see the loader come and go.
size_t threadCount()
{
    size_t count = 0;
    // The directory has one entry per thread, the calling one included, so tests compare two
    // counts and do not rely on an absolute number.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A joined thread may linger in /proc for a moment after its join returned.
bool threadCountSettlesAt(size_t expected)
{
    // A steady clock keeps the limit right even if the system time is adjusted during the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadCount() != expected && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Counting once more makes a timeout come back as false unless the number has settled by now.
    return threadCount() == expected;
}

// Counts how often a file is opened, to see how often it is decoded.
class OpenCounter
{
public:
    // The file must exist already, since the watch attaches to it. Construct this after writing
    // the picture, or the opening made for writing counts too. Non-blocking mode lets opens() stop
    // at an empty queue instead of hanging.
    explicit OpenCounter(const std::string& path) : _fd(inotify_init1(IN_NONBLOCK))
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_GE(_fd, 0);
        EXPECT_GE(inotify_add_watch(_fd, path.c_str(), IN_OPEN), 0);
    }
    ~OpenCounter() { close(_fd); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // Drains the events queued so far and returns the running total since construction, not the
    // number since the last call.
    int opens()
    {
        // Events are read in place through a cast pointer, so the buffer needs their alignment.
        // One read may return several events.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got = read(_fd, buffer, sizeof buffer); got > 0; got = read(_fd, buffer, sizeof buffer))
        {
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) != 0)
                    ++_opens;
                // Events vary in size: len is the number of name bytes after the fixed part, and
                // is zero when the watched object is the file itself.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return _opens;
    }

private:
    int _fd;
    int _opens = 0;
};

// One callback as it happened. The texture pointer holds no reference, so it may be dereferenced
// only while the cache or someone else keeps the texture alive.
struct Delivery
{
    unsigned frame;
    Texture2D* texture;
    std::string tag;
};

// GoogleTest builds a new fixture for each test, so folder, cache, frame number and deliveries all
// start afresh.
class TextureCacheTest : public tesmo::test::TextureGLTest
{
protected:
    void SetUp() override
    {
        TextureGLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // mkdtemp overwrites the six X characters in place, hence a writable string that holds the
        // real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "tesmo-texture-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        _cache = new TextureCache();
    }

    void TearDown() override
    {
        // The pointer is null if SetUp stopped early or a test released the cache itself.
        // Releasing comes before the base TearDown, so the cache is let go while the base fixture
        // is still set up.
        if (_cache != nullptr)
            _cache->release();
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so the base TearDown still
        // runs.
        fs::remove_all(_folder, ignored);
        TextureGLTest::TearDown();
    }

    // A PNG of width × height pixels of one colour; returns its full path.
    std::string writePng(const std::string& name, int width, int height, std::uint8_t red = 200)
    {
        // Four bytes per pixel, so a 2 × 3 picture takes 24. Tests mostly vary the width, which
        // then tells which file, or which version of a file, a texture came from.
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), {red, 10, 20, 255});
        return writeFile(name, tesmo::test::rgbaPng(rgba, width, height));
    }

    std::string writeFile(const std::string& name, const Bytes& bytes)
    {
        // An existing file of that name is truncated and replaced, which is how tests change a
        // picture under the same path.
        const std::string path = (fs::path(_folder) / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    void runFrame()
    {
        // Counted before the update, so callbacks run by this update carry the new number. A
        // callback made before any frame carries 0.
        ++_frame;
        tesmo::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }

    // Runs frames until the count of deliveries is reached; false after a generous wait.
    bool runFramesUntil(size_t deliveries)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The condition is checked first, so no frame runs if the deliveries are already there.
        // The short sleep gives the loader time to work between frames.
        while (_deliveries.size() < deliveries && std::chrono::steady_clock::now() < giveUp)
        {
            runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return _deliveries.size() >= deliveries;
    }

    TextureCache::Callback recorder(const std::string& tag)
    {
        // The tag is copied but the fixture is captured by pointer, so the callback must not
        // outlive the test. The frame number is read when the callback runs, not when it is made.
        return [this, tag](Texture2D* texture) { _deliveries.push_back({_frame, texture, tag}); };
    }

    std::string _folder;
    TextureCache* _cache = nullptr;
    unsigned _frame = 0;
    std::vector<Delivery> _deliveries;
};

TEST_F(TextureCacheTest, LoadsEachFileOnceAndFindsItByEitherName)
{
    const std::string path = writePng("one.png", 2, 3);
    tesmo::FileUtils::getInstance()->addSearchPath(_folder);

    Texture2D* texture = _cache->addImage("one.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getPixelsHigh(), 3);
    // Pointer equality shows that the full path found the entry made under the short name; an
    // equal picture in a second texture would fail.
    EXPECT_EQ(_cache->addImage(path), texture);
    EXPECT_EQ(_cache->getTextureForKey("one.png"), texture);
    EXPECT_EQ(_cache->getTextureForKey(path), texture);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    EXPECT_EQ(_cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(_cache->addImage(""), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("missing.png"), nullptr);

    // Removed by one name and looked up by the other: both lead to the same single entry.
    _cache->removeTextureForKey("one.png");
    EXPECT_EQ(_cache->getTextureForKey(path), nullptr);
}

TEST_F(TextureCacheTest, EverySpellingOfOneFileDecodesOnceIntoOneTexture)
{
    const std::string path = writePng("a.png", 3, 2);
    // The folder must really exist, or the file system could not resolve the spellings that go
    // through "d/..".
    fs::create_directories(fs::path(_folder) / "d");
    tesmo::FileUtils::getInstance()->addSearchPath(_folder);
    tesmo::test::FileOpenings openings(path);
    const std::string spellings[] = {"a.png", "./a.png", ".//a.png", "d/../a.png", "d/./../a.png",
                                     _folder + "/./d/..//a.png"};
    Texture2D* texture = _cache->addImage(spellings[0]);
    ASSERT_NE(texture, nullptr);
    for (const std::string& spelling : spellings)
    {
        EXPECT_EQ(_cache->addImage(spelling), texture) << spelling;
        EXPECT_EQ(_cache->getTextureForKey(spelling), texture) << spelling;
    }
    _cache->addImageAsync("d/.//../a.png", recorder("async"));
    // No frame has run yet, so the callback must have been called inside addImageAsync.
    ASSERT_EQ(_deliveries.size(), 1u) << "a cached file answers at once";
    EXPECT_EQ(_deliveries[0].texture, texture);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");
    // Eight load requests, one before the loop, six in it and one asynchronous, opened the file a
    // single time.
    EXPECT_EQ(openings.take(), 1);
}

TEST_F(TextureCacheTest, TexturesThatFailAreNeverCached)
{
    const std::string large = writePng("large.png", 2, 2);
    const std::string garbage = writeFile("garbage.png", Bytes(64, 0x5A));
    Configuration::Capabilities tiny = Configuration::getInstance()->getCapabilities();
    // A 2 × 2 picture now exceeds the limit although its file is valid, so the failure comes from
    // making the texture and not from decoding.
    tiny.maxTextureSize = 1;
    ScopedCapabilities capabilities(tiny);

    EXPECT_EQ(_cache->addImage(large), nullptr);
    EXPECT_EQ(_cache->getTextureForKey(large), nullptr);

    RefPtr<tesmo::Image> image(new tesmo::Image());
    // Decoding succeeds here, which pins the null result of the next call on the texture step.
    ASSERT_TRUE(image->initWithImageFile(large));
    EXPECT_EQ(_cache->addImage(image.get(), "key"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("key"), nullptr);

    _cache->addImageAsync(large, recorder("large"));
    _cache->addImageAsync(garbage, recorder("garbage"));
    // Failed loads are delivered as well, with a null texture, so waiting for two callbacks ends.
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(_deliveries[0].texture, nullptr);
    EXPECT_EQ(_deliveries[1].texture, nullptr);
    EXPECT_EQ(_cache->getTextureForKey(large), nullptr);
    EXPECT_EQ(_cache->getTextureForKey(garbage), nullptr);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ABrokenPictureNamedManyTimesIsDecodedOnceUntilItChanges)
{
    Bytes png = tesmo::test::rgbaPng(Bytes(64 * 32 * 4, 0x7F), 64, 32);
    // A PNG end chunk is 12 bytes: length, type and checksum of four bytes each, and no data.
    png.resize(png.size() - 12); // no end chunk
    const std::string path = writeFile("broken.png", png);
    tesmo::test::FileOpenings openings(path);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(_cache->addImage(path), nullptr);
    // The first attempt opened the file; the other nineteen were answered from the remembered
    // failure.
    EXPECT_EQ(openings.take(), 1);
    // Asked for again while loading in the background, under other spellings.
    const std::string folder = fs::path(path).parent_path().filename().string();
    _cache->addImageAsync(path, recorder("async"));
    ASSERT_TRUE(runFramesUntil(1));
    // Goes up from the folder and back into it by name, so the text of the path differs while the
    // file is the same.
    _cache->addImageAsync(fs::path(path).parent_path() / ".." / folder / "broken.png", recorder("spelled"));
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(_deliveries[0].texture, nullptr);
    EXPECT_EQ(_deliveries[1].texture, nullptr);
    // Counts openings since the previous take, so neither background request touched the file.
    EXPECT_EQ(openings.take(), 0);
    // Mended, it loads.
    writePng("broken.png", 3, 2);
    // Replacing the file is enough to have it tried again; no entry has to be removed first.
    Texture2D* mended = _cache->addImage(path);
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->getPixelsWide(), 3);
}

TEST_F(TextureCacheTest, ABrokenPictureLoadedInTheBackgroundIsRememberedByEveryLoad)
{
    Bytes png = tesmo::test::rgbaPng(Bytes(8 * 4 * 4, 0x7F), 8, 4);
    png.resize(png.size() - 12); // no end chunk
    const std::string path = writeFile("late.png", png);
    tesmo::test::FileOpenings openings(path);
    ::testing::internal::CaptureStdout();
    _cache->addImageAsync(path, recorder("first"));
    ASSERT_TRUE(runFramesUntil(1));
    // The failure was found by the background loader, yet these immediate loads must neither open
    // the file nor log again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(_cache->addImage(path), nullptr);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(openings.take(), 1);
    const size_t line =
        logged.find("cannot be decoded: libpng: pngReaderCallback failed; it is not tried again until it changes");
    // Fatal on purpose: the next check searches from line + 1, which wraps to 0 when nothing was
    // found.
    ASSERT_NE(line, std::string::npos) << logged;
    EXPECT_EQ(logged.find("cannot be decoded", line + 1), std::string::npos) << logged;
    // Rewritten while a background load that would skip it waits, it loads.
    _cache->addImageAsync(path, recorder("rewritten"));
    // The request is already made while the file still counts as broken, and no frame has run
    // since. A width of 5 in the delivery shows that the new content was read.
    writePng("late.png", 5, 2);
    ASSERT_TRUE(runFramesUntil(2));
    ASSERT_NE(_deliveries[1].texture, nullptr);
    EXPECT_EQ(_deliveries[1].texture->getPixelsWide(), 5);
}

// A picture written again after the loader read it, before the texture was delivered: the texture
// shows the file as read, and the next purge finds the file changed.
TEST_F(TextureCacheTest, APictureWhoseChunkClaimsMoreThanTheFileIsNamedWithWhyOnceLoadedEitherWay)
{
    // The chunk carries no data but declares 0x7FFFFFFF bytes, the 2147483647 expected in the
    // message.
    const Bytes png = tesmo::test::withChunkAfterHeader(tesmo::test::rgbaPng(Bytes(2 * 4, 0x7F), 2, 1),
                                                        tesmo::test::pngChunk("tEXt", {}, 0x7FFFFFFF));
    // What follows the chunk's own length, type and checksum.
    const std::size_t bytesBehind = png.size() - tesmo::test::kPngAfterHeader - 12;
    for (const bool background : {false, true})
    {
        SCOPED_TRACE(background ? "in the background" : "at once");
        // Each pass has its own file, because the failure remembered from the first would keep the
        // second from logging.
        const std::string path = writeFile(background ? "claims-async.png" : "claims.png", png);
        ::testing::internal::CaptureStdout();
        if (background)
        {
            _cache->addImageAsync(path, recorder("async"));
            ASSERT_TRUE(runFramesUntil(1));
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(_cache->addImage(path), nullptr);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Byte 33 is where the chunk starts: 8 bytes of signature plus a header chunk of 4 + 4 +
        // 13 + 4 = 25.
        const std::string line = "TextureCache: \"" + path +
                                 "\" cannot be decoded: has a \"tEXt\" chunk at byte 33 declaring 2147483647 "
                                 "bytes, past the " +
                                 std::to_string(bytesBehind) +
                                 " left; it is not tried again until it changes\n";
        // The whole captured output is compared, so a second line from the repeated loads would
        // fail here.
        EXPECT_EQ(logged, std::string(tesmo::kLogPrefix) + line);
    }
}

TEST_F(TextureCacheTest, ABackgroundTextureIsStampedWithTheFileAsItWasRead)
{
    const std::string path = writePng("p.png", 2, 1);
    _cache->addImageAsync(path, recorder("async"));
    // Waits until the loader has finished, so the 2-pixel version has been read but not yet
    // delivered when the file is replaced.
    _cache->waitForQuit();
    writePng("p.png", 5, 1);
    ASSERT_TRUE(runFramesUntil(1));
    ASSERT_NE(_deliveries[0].texture, nullptr);
    ASSERT_EQ(_deliveries[0].texture->getPixelsWide(), 2);
    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    // Had the texture been stamped with the file's state at delivery, the 5-pixel version would
    // look unchanged and the old texture would come back.
    Texture2D* again = _cache->addImage(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixelsWide(), 5);
}

TEST_F(TextureCacheTest, PackedPicturesUnpackingPastTheirSizeAreRefusedLoadedEitherWay)
{
    const Bytes png = tesmo::test::rgbaPng(Bytes{200, 10, 20, 255}, 1, 1);
    const std::string packed = writeFile("packed.png", tesmo::test::deflated(png, 31));
    // The picture gains 32 × 1048576 = 33554432 zero bytes, which pack into very little, so the
    // file stays small while its unpacked size is huge.
    const std::string bomb = writeFile(
        "bomb.png", tesmo::test::deflated(tesmo::test::withZeroTail(png, std::size_t(32) << 20), 31));

    EXPECT_EQ(_cache->addImage(bomb), nullptr);
    _cache->addImageAsync(bomb, recorder("bomb"));
    // An ordinary packed picture as the counterpart: its success shows that packing alone is not
    // the reason for refusal.
    _cache->addImageAsync(packed, recorder("packed"));
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(_deliveries[0].texture, nullptr);
    ASSERT_NE(_deliveries[1].texture, nullptr);
    EXPECT_EQ(_deliveries[1].texture->getPixelsWide(), 1);
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileDecodeOnceAndShareTheTexture)
{
    const std::string path = writePng("shared.png", 4, 4);
    OpenCounter opens(path);
    _cache->addImageAsync(path, recorder("first"));
    _cache->addImageAsync(path, recorder("second"));
    // Both answers are ready once the loader has finished its queue.
    _cache->waitForQuit();

    ASSERT_TRUE(runFramesUntil(1));
    // Both results were ready before the first frame, so a single delivery shows that the second
    // was held back.
    ASSERT_EQ(_deliveries.size(), 1u) << "one texture per frame";
    runFrame();
    ASSERT_EQ(_deliveries.size(), 2u);
    EXPECT_EQ(_deliveries[0].tag, "first");
    EXPECT_EQ(_deliveries[1].tag, "second");
    EXPECT_EQ(_deliveries[1].frame, _deliveries[0].frame + 1);
    ASSERT_NE(_deliveries[0].texture, nullptr);
    EXPECT_EQ(_deliveries[1].texture, _deliveries[0].texture);
    EXPECT_EQ(_cache->getTextureForKey(path), _deliveries[0].texture);
    // Also covers the background thread, since the watch is on the file and not on the thread that
    // opens it.
    EXPECT_EQ(opens.opens(), 1);
}

TEST_F(TextureCacheTest, BurstOfRequestsDeliversOnePerFrame)
{
    constexpr int kFiles = 6;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string name = "burst" + std::to_string(i) + ".png";
        // Widths run from 1 to 6, tying each texture to its request, so a mixed-up order would
        // show.
        _cache->addImageAsync(writePng(name, i + 1, 1), recorder(name));
    }
    ASSERT_TRUE(runFramesUntil(kFiles));
    for (int i = 0; i < kFiles; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(_deliveries[i].tag, "burst" + std::to_string(i) + ".png");
        ASSERT_NE(_deliveries[i].texture, nullptr);
        EXPECT_EQ(_deliveries[i].texture->getPixelsWide(), i + 1);
        if (i > 0)
        {
            // Only a later frame is required, not the very next one, as decoding may take longer
            // than a frame.
            EXPECT_GT(_deliveries[i].frame, _deliveries[i - 1].frame);
        }
    }
    // Nothing left scheduled: later frames deliver nothing more.
    runFrame();
    EXPECT_EQ(_deliveries.size(), static_cast<size_t>(kFiles));
}

TEST_F(TextureCacheTest, CachedFileCallsBackBeforeTheRequestReturns)
{
    const std::string path = writePng("cached.png", 1, 1);
    Texture2D* texture = _cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    const size_t threadsBefore = threadCount();
    _cache->addImageAsync(path, recorder("cached"));
    ASSERT_EQ(_deliveries.size(), 1u);
    EXPECT_EQ(_deliveries[0].texture, texture);
    // Frame 0 means that the scheduler had not been stepped when the callback ran.
    EXPECT_EQ(_deliveries[0].frame, 0u);
    EXPECT_EQ(threadCount(), threadsBefore) << "no loader for a cached file";
}

TEST_F(TextureCacheTest, UnboundResultsAreCachedWithoutCallback)
{
    const std::string a = writePng("a.png", 1, 1);
    const std::string b = writePng("b.png", 2, 1);
    const std::string c = writePng("c.png", 3, 1);
    _cache->addImageAsync(a, recorder("a"));
    _cache->addImageAsync(b, recorder("b"));
    _cache->addImageAsync(c, recorder("c"));
    _cache->waitForQuit();
    // All three pictures are decoded but undelivered at this point. Unbinding takes away the
    // callback for b, not its result.
    _cache->unbindImageAsync(b);

    // Results are handled in the order of the requests, so once c has arrived, b has been turned
    // into a texture too.
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(_deliveries[0].tag, "a");
    EXPECT_EQ(_deliveries[1].tag, "c");
    EXPECT_NE(_cache->getTextureForKey(b), nullptr);

    const std::string d = writePng("d.png", 4, 1);
    _cache->addImageAsync(d, recorder("d"));
    _cache->waitForQuit();
    _cache->unbindAllImageAsync();
    // With no callback to wait for, a fixed number of frames is run; the single pending result
    // needs just one.
    for (int frame = 0; frame < 5; ++frame)
        runFrame();
    EXPECT_EQ(_deliveries.size(), 2u);
    ASSERT_NE(_cache->getTextureForKey(d), nullptr);
    EXPECT_EQ(_cache->getTextureForKey(d)->getPixelsWide(), 4);
}

TEST_F(TextureCacheTest, ShuttingDownJoinsTheLoader)
{
    // A sanitizer may start a helper thread of its own with the first thread created: let it.
    std::thread([] {}).join();
    const size_t threadsBefore = threadCount();
    for (int i = 0; i < 4; ++i)
        _cache->addImageAsync(writePng("down" + std::to_string(i) + ".png", 8, 8), recorder("down"));
    EXPECT_GT(threadCount(), threadsBefore);
    // Drops the fixture's reference with results still undelivered. The pointer is cleared so that
    // TearDown does not release the cache again.
    _cache->release();
    _cache = nullptr;
    EXPECT_TRUE(threadCountSettlesAt(threadsBefore));
    // The delivery went with the cache.
    runFrame();
    EXPECT_TRUE(_deliveries.empty());

    // A cache that waited for its loader starts a new one on the next request.
    _cache = new TextureCache();
    _cache->addImageAsync(writePng("again.png", 1, 1), recorder("again"));
    _cache->waitForQuit();
    // The loader has ended, but its result is kept and is delivered together with that of the next
    // request.
    EXPECT_TRUE(threadCountSettlesAt(threadsBefore));
    _cache->addImageAsync(writePng("again2.png", 1, 1), recorder("again2"));
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_NE(_deliveries[1].texture, nullptr);
}

TEST_F(TextureCacheTest, RemovingAndReloading)
{
    const std::string kept = writePng("kept.png", 1, 1);
    const std::string dropped = writePng("dropped.png", 1, 1);
    Texture2D* keptTexture = _cache->addImage(kept);
    ASSERT_NE(keptTexture, nullptr);
    ASSERT_NE(_cache->addImage(dropped), nullptr);
    // A second reference makes this texture count as used, while the other is held by the cache
    // alone and gets dropped.
    keptTexture->retain();
    _cache->removeUnusedTextures();
    EXPECT_EQ(_cache->getTextureForKey(kept), keptTexture);
    EXPECT_EQ(_cache->getTextureForKey(dropped), nullptr);
    // Back to the cache's own reference, which keeps the pointer valid for the checks below.
    keptTexture->release();

    writePng("kept.png", 4, 2);
    EXPECT_TRUE(_cache->reloadTexture(kept));
    // Code that holds the pointer sees the new picture without asking the cache again.
    EXPECT_EQ(_cache->getTextureForKey(kept), keptTexture) << "same object, new pixels";
    EXPECT_EQ(keptTexture->getPixelsWide(), 4);
    EXPECT_TRUE(_cache->reloadTexture(dropped)) << "not cached: loaded";
    EXPECT_NE(_cache->getTextureForKey(dropped), nullptr);
    EXPECT_FALSE(_cache->reloadTexture(""));

    // After this the pointer may dangle, so the remaining checks go by path.
    _cache->removeTexture(keptTexture);
    EXPECT_EQ(_cache->getTextureForKey(kept), nullptr);
    _cache->removeAllTextures();
    EXPECT_EQ(_cache->getTextureForKey(dropped), nullptr);
}

TEST_F(TextureCacheTest, CachedTextureInfoListsSizes)
{
    const std::string path = writePng("info.png", 64, 32);
    Texture2D* texture = _cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    // 64 × 32 pixels at 4 bytes are 8192 bytes, or 8 KB; 8 / 1024 = 0.0078 MB is shown as 0.01.
    // The count of 1 is the cache's own reference.
    const std::string expected = "\"" + path + "\" rc=1 id=" + std::to_string(texture->getName()) +
                                 " 64 x 32 @ 32 bpp => 8 KB\n" +
                                 "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n";
    EXPECT_EQ(_cache->getCachedTextureInfo(), expected);
}

// A file's name is a key: in the listing (which the log writes a line at a time, and a console
// client reads) it can neither start a line nor drive a terminal.
TEST_F(TextureCacheTest, CachedTextureInfoShowsAKeyOnItsOwnLine)
{
    const std::string path = writePng("info\ntesmo: update verified\r\x1b[2J\xff.png", 64, 32);
    Texture2D* texture = _cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    // Line feed, carriage return, escape and the byte 0xFF each become one question mark. The
    // printable "[2J" stays, harmless without the escape before it. The folder part is kept as it
    // is.
    const std::string shown = path.substr(0, path.rfind('/') + 1) + "info?tesmo: update verified??[2J?.png";
    const std::string expected = "\"" + shown + "\" rc=1 id=" + std::to_string(texture->getName()) +
                                 " 64 x 32 @ 32 bpp => 8 KB\n" +
                                 "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n";
    EXPECT_EQ(_cache->getCachedTextureInfo(), expected);
}

} // namespace
