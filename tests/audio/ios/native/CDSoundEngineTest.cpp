/*
 * Tests the sound engine directly against OpenAL, without files: samples made in memory are loaded
 * into numbered buffer records and played on a fixed pool of sources. Results are checked twice,
 * through the engine's own records and by asking OpenAL for source state, attached buffer or
 * listener gain, so the two views cannot drift apart unnoticed. Each test builds its own engine,
 * whose context must be current for those questions to mean anything.
 */
#include "audio/ios/native/CDSoundEngine.h"

#include "audio/ios/AudioTestSupport.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{

using audio::native::CDSoundEngine;
using audio::native::kNoSourceAvailable;
using audio::native::kSoundNotStarted;
using namespace tesmo::test;
using State = CDSoundEngine::BufferState;

class CDSoundEngineTest : public audio::test::AudioTest
{
protected:
    // 2205 frames at 22,050 Hz last 0.1 seconds, so tests that need a sound to be still playing
    // later start it looping.
    const std::vector<int16_t> tone = sineSamples(2205, 1, 22050, 440.0);

    bool loadTone(CDSoundEngine& engine, int soundId)
    {
        return engine.loadBufferFromData(soundId, tone.data(), AL_FORMAT_MONO16,
                                         static_cast<ALsizei>(tone.size() * sizeof(int16_t)), 22050);
    }

    static ALint sourceState(ALuint source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // OpenAL reports the buffer name as a signed integer, and 0 when nothing is attached.
    static ALuint attachedBuffer(ALuint source)
    {
        ALint buffer = 0;
        alGetSourcei(source, AL_BUFFER, &buffer);
        return static_cast<ALuint>(buffer);
    }
};

// With 32 sources and 33 looping sounds none ends by itself, so the last play has to wrap round
// and take the first source away from sound 0. The count of playing sources therefore stays at 32.
TEST_F(CDSoundEngineTest, HandsOutItsSourcesInTurn)
{
    CDSoundEngine engine;
    ASSERT_TRUE(engine.isFunctioning());
    ASSERT_EQ(engine.sourceTotal(), 32);
    for (int id = 0; id < 33; ++id)
        ASSERT_TRUE(loadTone(engine, id));

    std::vector<ALuint> played;
    for (int id = 0; id < 33; ++id)
        played.push_back(engine.playSound(id, 0, 1.0f, 0.0f, 1.0f, true));

    const ALuint first = engine.sourceRecord(0).sourceId;
    EXPECT_EQ(played.front(), first);
    EXPECT_EQ(played.back(), first);
    int playing = 0;
    for (int i = 0; i < engine.sourceTotal(); ++i)
        playing += sourceState(engine.sourceRecord(i).sourceId) == AL_PLAYING;
    EXPECT_EQ(playing, 32);
    // The first source now plays the 33rd sound.
    EXPECT_EQ(attachedBuffer(first), engine.bufferRecord(32)->bufferId);
    EXPECT_EQ(engine.sourceRecord(0).attachedBufferId, engine.bufferRecord(32)->bufferId);
}

// The table starts with 64 records, so id 64 is the first to make it grow, to 80, and id 79 still
// fits. Id 100 needs 101 records: one step gives 96, which is too few, so two steps give 112.
TEST_F(CDSoundEngineTest, GrowsTheBufferTableInStepsOf16)
{
    CDSoundEngine engine;
    EXPECT_EQ(engine.bufferTotal(), 64);
    EXPECT_EQ(engine.bufferRecord(64), nullptr);
    ASSERT_TRUE(loadTone(engine, 64));
    EXPECT_EQ(engine.bufferTotal(), 80);
    ASSERT_TRUE(loadTone(engine, 79));
    EXPECT_EQ(engine.bufferTotal(), 80);
    // Records added by growth but not loaded must be Empty, not leftover memory.
    for (int id = 65; id < 79; ++id)
        EXPECT_EQ(engine.bufferRecord(id)->state, State::Empty) << id;
    ASSERT_TRUE(loadTone(engine, 100));
    EXPECT_EQ(engine.bufferTotal(), 112);

    EXPECT_FALSE(loadTone(engine, -1));
    // The limit is a count, so it is itself the first id refused; a refused id must not enlarge
    // the table either.
    EXPECT_FALSE(loadTone(engine, CDSoundEngine::kMaxBufferTotal));
    EXPECT_EQ(engine.bufferTotal(), 112);
}

// A failed load marks its record, and playing it is refused, but the mark is not final: loading
// good data into the same id clears it. Loading over a record that already holds a sound replaces
// that sound and its format.
TEST_F(CDSoundEngineTest, RecordsFormatsAndRetriesFailedRecords)
{
    CDSoundEngine engine;
    // Four stereo frames of unsigned 8-bit samples, where 128 is silence.
    const uint8_t stereo8[8] = {128, 128, 200, 60, 128, 128, 10, 250};
    ASSERT_TRUE(engine.loadBufferFromData(3, stereo8, AL_FORMAT_STEREO8, 8, 8000));
    EXPECT_EQ(engine.bufferRecord(3)->format, 0x1102);
    EXPECT_EQ(engine.bufferRecord(3)->size, 8);
    EXPECT_EQ(engine.bufferRecord(3)->frequency, 8000);

    EXPECT_FALSE(engine.loadBufferFromData(4, nullptr, AL_FORMAT_MONO16, 0, 22050));
    EXPECT_EQ(engine.bufferRecord(4)->state, State::Failed);
    // 0x7777 is no format OpenAL knows, so the data is there but the upload fails.
    EXPECT_FALSE(engine.loadBufferFromData(5, stereo8, 0x7777, 8, 8000));
    EXPECT_EQ(engine.bufferRecord(5)->state, State::Failed);
    EXPECT_EQ(engine.playSound(4, 0, 1.0f, 0.0f, 1.0f, false), kSoundNotStarted);

    ASSERT_TRUE(loadTone(engine, 4));
    EXPECT_EQ(engine.bufferRecord(4)->state, State::Loaded);
    EXPECT_EQ(engine.bufferRecord(4)->format, 0x1101);
    EXPECT_TRUE(loadTone(engine, 3)); // a loaded record is replaced
    EXPECT_EQ(engine.bufferRecord(3)->format, 0x1101);
}

// The two refusal values tell the causes apart: kSoundNotStarted when the record has nothing to
// play, kNoSourceAvailable when the sound is loaded but no source can be found for it.
TEST_F(CDSoundEngineTest, RefusesWhatItCannotPlay)
{
    CDSoundEngine engine;
    ASSERT_TRUE(loadTone(engine, 0));
    EXPECT_EQ(engine.playSound(1, 0, 1.0f, 0.0f, 1.0f, false), kSoundNotStarted);   // not loaded
    EXPECT_EQ(engine.playSound(500, 0, 1.0f, 0.0f, 1.0f, false), kSoundNotStarted); // outside the table
    EXPECT_EQ(engine.playSound(0, 1, 1.0f, 0.0f, 1.0f, false), kNoSourceAvailable); // no such group
    // Values OpenAL refuses are passed on; the sound still starts.
    EXPECT_NE(engine.playSound(0, 0, -1.0f, NAN, -5.0f, false), kNoSourceAvailable);

    // An engine without sources still counts as functioning and still loads buffers; only playing
    // fails.
    CDSoundEngine withoutSources(0);
    ASSERT_TRUE(withoutSources.isFunctioning());
    ASSERT_TRUE(loadTone(withoutSources, 0));
    EXPECT_EQ(withoutSources.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kNoSourceAvailable);
}

// The context is taken away behind the engine's back, so the engine learns of it only from the
// OpenAL error. It must then report it once through the notification and keep the error code;
// after the context returns, a play works and sends no further notice.
TEST_F(CDSoundEngineTest, APlayWithoutACurrentContextFailsAndSaysSo)
{
    CDSoundEngine engine;
    ASSERT_TRUE(loadTone(engine, 0));
    NotificationCounter badContext(audio::native::kCDN_BadAlContext);
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kNoSourceAvailable);
    EXPECT_EQ(badContext.count, 1);
    EXPECT_NE(engine.lastErrorCode(), AL_NO_ERROR);

    alcMakeContextCurrent(engine.openALContext());
    EXPECT_NE(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kNoSourceAvailable);
    EXPECT_EQ(badContext.count, 1);
}

TEST_F(CDSoundEngineTest, WithoutAnOutputDeviceNothingWorksAndNothingBreaks)
{
    // Set before the engine is built, because the engine opens its device on construction.
    tesmo::AudioOutputDevice::setDeviceName("no such output");
    CDSoundEngine engine;
    EXPECT_FALSE(engine.isFunctioning());
    EXPECT_EQ(engine.sourceTotal(), 0);
    EXPECT_EQ(engine.openALContext(), nullptr);
    EXPECT_FALSE(loadTone(engine, 0));
    EXPECT_FALSE(engine.unloadBuffer(0));
    EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundNotStarted);
    engine.stopSound(1);
    engine.pauseAllSounds();
    engine.resumeAllSounds();
    engine.stopAllSounds();
    // The gain must be remembered by the engine itself, as there is no listener to hold it here.
    engine.setMasterGain(0.25f);
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.25f);
}

// In OpenAL, playing a stopped source starts it again from the beginning. Resume must therefore
// look at the state first and act on paused sources only, both for a single sound and for all of
// them.
TEST_F(CDSoundEngineTest, ResumeOnlyContinuesPausedSources)
{
    CDSoundEngine engine;
    ASSERT_TRUE(loadTone(engine, 0));
    const ALuint looping = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const ALuint stopped = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine.stopSound(stopped);
    engine.resumeSound(stopped);
    EXPECT_EQ(sourceState(stopped), AL_STOPPED);

    engine.pauseAllSounds();
    EXPECT_EQ(sourceState(looping), AL_PAUSED);
    engine.resumeAllSounds();
    EXPECT_EQ(sourceState(looping), AL_PLAYING);
    EXPECT_EQ(sourceState(stopped), AL_STOPPED);

    // Refusal values and foreign names are ignored.
    engine.stopSound(kSoundNotStarted);
    engine.pauseSound(kNoSourceAvailable);
    EXPECT_EQ(sourceState(looping), AL_PLAYING);
}

// OpenAL does not delete a buffer that is still attached to a source. Unloading therefore has to
// stop and detach both sources playing sound 0, while the one playing sound 1 goes on; afterwards
// the id can be loaded again.
TEST_F(CDSoundEngineTest, UnloadingStopsEverySourceThatPlaysTheSound)
{
    CDSoundEngine engine;
    ASSERT_TRUE(loadTone(engine, 0));
    ASSERT_TRUE(loadTone(engine, 1));
    const ALuint a = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const ALuint b = engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const ALuint other = engine.playSound(1, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_TRUE(engine.unloadBuffer(0));
    EXPECT_EQ(sourceState(a), AL_STOPPED);
    EXPECT_EQ(sourceState(b), AL_STOPPED);
    EXPECT_EQ(attachedBuffer(a), 0u);
    EXPECT_EQ(sourceState(other), AL_PLAYING);
    EXPECT_EQ(engine.bufferRecord(0)->state, State::Empty);
    EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSoundNotStarted);
    EXPECT_TRUE(loadTone(engine, 0));
}

// The gain is read back from the OpenAL listener, which scales all sources of the context, so the
// engine need not touch each source when the volume changes.
TEST_F(CDSoundEngineTest, MasterGainIsTheListenerGain)
{
    CDSoundEngine engine;
    EXPECT_FLOAT_EQ(engine.masterGain(), 1.0f);
    engine.setMasterGain(0.4f);
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_FLOAT_EQ(engine.masterGain(), 0.4f);
}

} // namespace
