/*
 * Checks what happens to the sprite caches when the director shuts down and when it purges cached
 * data. Probe objects are left with a cache as their only owner and write to a shared log when
 * they are destroyed, which reveals the order of the shutdown. Each probe also looks for a key on
 * disk that appears there only once UserDefault is destroyed, so the log tells whether that came
 * first.
 */
#include "core/Director.h"

#include "SpriteFixtures.h"
#include "platform/UserDefault.h"
#include "platform/linux/PreferencesStore.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

constexpr const char* kShutdownKey = "sprite-caches-shutdown-probe";

// Whether the preferences on disk hold the probe key: UserDefault writes them when destroyed.
bool userDefaultWritten()
{
    return PreferencesStore(PreferencesStore::standardPath()).stringForKey(kShutdownKey).has_value();
}

// Each records its destruction, and whether UserDefault had been destroyed by then.
class ProbeFrame : public SpriteFrame
{
public:
    // The log is a local of the test, so it must outlive the probe.
    explicit ProbeFrame(std::vector<std::string>* log) : _log(log) {}
    ~ProbeFrame() override { _log->push_back(userDefaultWritten() ? "frame after UserDefault" : "frame"); }

private:
    std::vector<std::string>* _log;
};

class ProbeAnimation : public Animation
{
public:
    explicit ProbeAnimation(std::vector<std::string>* log) : _log(log) { init(); }
    ~ProbeAnimation() override
    {
        _log->push_back(userDefaultWritten() ? "animation after UserDefault" : "animation");
    }

private:
    std::vector<std::string>* _log;
};

class ProbeProgram : public GLProgram
{
public:
    explicit ProbeProgram(std::vector<std::string>* log) : _log(log) {}
    ~ProbeProgram() override { _log->push_back(userDefaultWritten() ? "program after UserDefault" : "program"); }

private:
    std::vector<std::string>* _log;
};

using DirectorSpriteCachesTest = SpriteResources;

TEST_F(DirectorSpriteCachesTest, ShutdownDestroysTheSpriteCachesBeforeThePrograms)
{
    std::vector<std::string> log;
    auto* frame = new ProbeFrame(&log);
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, "probe");
    // From here the cache holds the only reference, so the probe dies when the cache lets go of
    // it.
    frame->release();
    auto* animation = new ProbeAnimation(&log);
    AnimationCache::getInstance()->addAnimation(animation, "probe");
    animation->release();
    auto* program = new ProbeProgram(&log);
    GLProgramCache::getInstance()->addGLProgram(program, "sprite-caches-probe");
    program->release();
    UserDefault::getInstance()->setStringForKey(kShutdownKey, "set");
    // The key must not be on disk yet, or the probes could not tell before from after.
    ASSERT_FALSE(userDefaultWritten());

    director->end();
    pass();
    // The probes were added as frame, animation, program, so this order comes from the shutdown
    // and not from the order of adding.
    EXPECT_EQ((std::vector<std::string>{"animation", "frame", "program"}), log);
    EXPECT_TRUE(userDefaultWritten());

    EXPECT_EQ(0u, SpriteFrameCache::getInstance()->getSpriteFrameCount());
    EXPECT_EQ(0u, AnimationCache::getInstance()->getAnimationCount());
    // The fixture's pointer still names the director that was ended, so it is fetched again and
    // given a view.
    director = Director::getInstance();
    attachView(kWidth, kHeight);
}

TEST_F(DirectorSpriteCachesTest, PurgingDropsExactlyTheFramesOnlyTheCacheHolds)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const char* name : {"held", "loose1", "loose2"})
        cache->addSpriteFrame(SpriteFrame::create("", Rect(0, 0, 1, 1)), name);
    // Draining drops the pool's references to the new frames; while those last, no frame is held
    // by the cache alone.
    drainPool();
    SpriteFrame* held = cache->getSpriteFrameByName("held");
    held->retain();
    director->purgeCachedData();
    EXPECT_EQ(1u, cache->getSpriteFrameCount());
    EXPECT_EQ(held, cache->getSpriteFrameByName("held"));
    held->release();
}

} // namespace
} // namespace tesmo::test
