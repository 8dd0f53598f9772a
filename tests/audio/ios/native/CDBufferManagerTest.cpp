/*
 * Checks the mapping from file paths to sound ids that the buffer manager keeps on top of a sound
 * engine. Asking for a file either finds its id or, if loading is allowed, decodes it into a free
 * engine record; releasing it empties the record and frees the id. The tests compare the returned
 * ids with the state of the engine's records, and rewrite or delete files on disk to see when they
 * are really read.
 */
#include "audio/ios/native/CDBufferManager.h"

#include "audio/ios/AudioTestSupport.h"
#include "audio/ios/native/CDSoundEngine.h"
#include "platform/FileUtils.h"

#include <AL/al.h>

#include <filesystem>

namespace
{

using audio::native::CDBufferManager;
using audio::native::CDSoundEngine;
using namespace tesmo::test;

class CDBufferManagerTest : public audio::test::AudioTest
{
protected:
    std::string wave(const std::string& name) { return writeSineWave(folder, name, 0.05, 1, 22050); }
};

// Ids start at 0 and rise by one, but freed ids are used first, the latest freed before the
// others. Here b (1) and then a (0) are released, so d gets 0 and b gets 1, while c keeps 2
// throughout.
TEST_F(CDBufferManagerTest, LoadsAFileOnceAndHandsFreedIdsOutAgain)
{
    CDSoundEngine engine;
    CDBufferManager manager(&engine);
    const std::string a = wave("a.wav"), b = wave("b.wav"), c = wave("c.wav"), d = wave("d.wav");

    EXPECT_EQ(manager.bufferForFile(a, false), -1);
    EXPECT_EQ(manager.bufferForFile(a, true), 0);
    std::filesystem::remove(a); // a second ask does not read the file again
    EXPECT_EQ(manager.bufferForFile(a, true), 0);
    EXPECT_EQ(manager.bufferForFile(a, false), 0);
    EXPECT_EQ(manager.bufferForFile(b, true), 1);
    EXPECT_EQ(manager.bufferForFile(c, true), 2);

    // Releasing a file that was not loaded must not put an id on the free list.
    manager.releaseBufferForFile(folder.path("never-loaded.wav"));
    manager.releaseBufferForFile(b);
    manager.releaseBufferForFile(a);
    EXPECT_EQ(engine.bufferRecord(0)->state, CDSoundEngine::BufferState::Empty);
    // This failed load must also leave id 0 free, as the next line expects it.
    EXPECT_EQ(manager.bufferForFile(a, true), -1); // gone from disk, so no longer loadable
    EXPECT_EQ(manager.bufferForFile(d, true), 0);  // the most recently freed id first
    EXPECT_EQ(manager.bufferForFile(b, true), 1);
    EXPECT_EQ(manager.bufferForFile(c, true), 2);
}

// The 64 equal bytes hold no wave header, so decoding fails. The record stays marked Failed, yet
// the next file gets the same id and turns it to Loaded.
TEST_F(CDBufferManagerTest, AFileThatDoesNotDecodeGivesItsIdBack)
{
    CDSoundEngine engine;
    CDBufferManager manager(&engine);
    writeBytes(folder.path("bad.wav"), Bytes(64, 0x55));
    EXPECT_EQ(manager.bufferForFile(folder.path("bad.wav"), true), -1);
    EXPECT_EQ(engine.bufferRecord(0)->state, CDSoundEngine::BufferState::Failed);
    EXPECT_EQ(manager.bufferForFile(wave("good.wav"), true), 0);
    EXPECT_EQ(engine.bufferRecord(0)->state, CDSoundEngine::BufferState::Loaded);
}

TEST_F(CDBufferManagerTest, ReleasingAFileStopsTheSourcesThatPlayIt)
{
    CDSoundEngine engine;
    CDBufferManager manager(&engine);
    const int soundId = manager.bufferForFile(wave("loop.wav"), true);
    // Looping matters: a sound of 0.05 seconds could otherwise end by itself and hide a release
    // that stops nothing.
    const ALuint source = engine.playSound(soundId, 0, 1.0f, 0.0f, 1.0f, true);
    manager.releaseBufferForFile(folder.path("loop.wav"));
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(CDBufferManagerTest, AFileWrittenAgainInPlaceIsLoadedAgainAfterAPurgeOnly)
{
    CDSoundEngine engine;
    CDBufferManager manager(&engine);
    // A quarter second, then half a second, of 16-bit mono at 20 kHz: 10,000 bytes, then 20,000.
    const std::string effect = writeSineWave(folder, "e.wav", 0.25, 1, 20000);
    const int first = manager.bufferForFile(effect, true);
    ASSERT_GE(first, 0);
    // Copied as a number, so that later changes to the record cannot alter the value compared
    // against.
    const ALsizei firstSize = engine.bufferRecord(first)->size;
    ASSERT_EQ(firstSize, 10000);

    writeSineWave(folder, "e.wav", 0.5, 1, 20000);
    EXPECT_EQ(manager.bufferForFile(effect, true), first);
    EXPECT_EQ(engine.bufferRecord(first)->size, firstSize) << "no purge, no look at the file";

    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    const int second = manager.bufferForFile(effect, true);
    // The reload may use another id, so only a valid one is required.
    ASSERT_GE(second, 0);
    EXPECT_EQ(engine.bufferRecord(second)->size, 20000);
    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(manager.bufferForFile(effect, true), second);
    EXPECT_EQ(engine.bufferRecord(second)->size, 20000) << "an unchanged file keeps its buffer";
}

} // namespace
