/*
 * Loads animations into AnimationCache from property lists, built in memory or written to the
 * resource folder, and checks what the cache, the sprite frame cache and a sprite then hold. Lists
 * name their frames, which are looked up among the sprite frames already registered, so a list can
 * only show frames that the fixture or one of its own sheets put there first. The tests on sheets
 * tell how often a file was read by counting lines in the captured log or openings of the file.
 */
#include "sprites-text-menus/AnimationCache.h"

#include "SpriteFixtures.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "sprites-text-menus/AnimationFrame.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/FileOpenings.h"
#include "support/TrackedRef.h"

#include <string>

namespace tesmo::test
{
namespace
{

class AnimationCacheTest : public SpriteResources
{
protected:
    // The base class's set-up has to come first, since the lines after it write files and use the
    // director it provides. The 32 x 8 texture is cut into four 8 x 8 frames side by side, "walk0"
    // at x 0 up to "walk3" at x 24.
    void SetUp() override
    {
        SpriteResources::SetUp();
        texture = director->getTextureCache()->addImage(writePng("walk.png", 32, 8));
        frames = SpriteFrameCache::getInstance();
        for (int i = 0; i < 4; ++i)
            frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(8.0f * i, 0, 8, 8)),
                                   "walk" + std::to_string(i));
        animations = AnimationCache::getInstance();
    }

    // Wraps animations, keyed by name, in the layout of format 2, with the format number under
    // "properties". Tests that need sheets or another format build the whole map themselves.
    static ValueMap format2(const ValueMap& animationsByName)
    {
        return ValueMap{{"animations", Value(animationsByName)},
                        {"properties", Value(ValueMap{{"format", Value(2)}})}};
    }

    // One frame of a format 2 animation. The units are a multiple of the animation's delayPerUnit,
    // not seconds.
    static Value frameEntry(const std::string& name, float units)
    {
        return Value(ValueMap{{"spriteframe", Value(name)}, {"delayUnits", Value(units)}});
    }

    // Plain pointers, set anew for each test; the fixture retains none of them.
    Texture2D* texture = nullptr;
    SpriteFrameCache* frames = nullptr;
    AnimationCache* animations = nullptr;
};

TEST_F(AnimationCacheTest, DurationIsTheDelayUnitsTimesTheDelayPerUnit)
{
    Vector<SpriteFrame*> spriteFrames;
    for (int i = 0; i < 4; ++i)
        spriteFrames.pushBack(frames->getSpriteFrameByName("walk" + std::to_string(i)));
    // Frames given without units count one each: 4 units x 0.1 s = 0.4 s.
    Animation* animation = Animation::createWithSpriteFrames(spriteFrames, 0.1f);
    EXPECT_FLOAT_EQ(4.0f, animation->getTotalDelayUnits());
    EXPECT_FLOAT_EQ(0.4f, animation->getDuration());
    EXPECT_EQ(1u, animation->getLoops());

    // Unequal units show that the sum is used and not the number of frames: (1 + 2 + 3) x 0.05 s =
    // 0.3 s, where three frames alone would give 0.15 s.
    ValueMap list = format2({{"run", Value(ValueMap{{"delayPerUnit", Value(0.05)},
                                                    {"frames", Value(ValueVector{frameEntry("walk0", 1),
                                                                                 frameEntry("walk1", 2),
                                                                                 frameEntry("walk2", 3)})}})}});
    animations->addAnimationsWithDictionary(list, "list.plist");
    ASSERT_NE(nullptr, animations->getAnimation("run"));
    EXPECT_FLOAT_EQ(0.3f, animations->getAnimation("run")->getDuration());
}

TEST_F(AnimationCacheTest, AFrameGivenTheSpriteFrameItAloneHoldsKeepsIt)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8));
    AnimationFrame* step = AnimationFrame::create(frame, 1.0f, ValueMap());
    // Keeps the step alive when the pool is cleared. The clearing drops the creation references,
    // which leaves the step as the only holder of the sprite frame.
    step->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Setting the frame already held is the risky case: a setter that released the old frame
    // before retaining the new one would destroy it here, as its count is 1.
    step->setSpriteFrame(frame);
    EXPECT_EQ(frame, step->getSpriteFrame());
    EXPECT_EQ(1u, frame->getReferenceCount());
    step->release();
}

TEST_F(AnimationCacheTest, LoopsDefaultToOneAndKeepZero)
{
    // Shared by all three animations, so they differ only in the keys under test.
    const ValueVector oneFrame{frameEntry("walk0", 1)};
    animations->addAnimationsWithDictionary(
        format2({{"absent", Value(ValueMap{{"frames", Value(oneFrame)}})},
                 {"zero", Value(ValueMap{{"frames", Value(oneFrame)}, {"loops", Value(0)}})},
                 {"restoring", Value(ValueMap{{"frames", Value(oneFrame)}, {"restoreOriginalFrame", Value(true)}})}}),
        "list.plist");
    // A missing "loops" means 1, but a written 0 has to stay 0, so the loader cannot treat zero as
    // absent.
    EXPECT_EQ(1u, animations->getAnimation("absent")->getLoops());
    EXPECT_EQ(0u, animations->getAnimation("zero")->getLoops());
    EXPECT_TRUE(animations->getAnimation("restoring")->getRestoreOriginalFrame());
    EXPECT_FALSE(animations->getAnimation("absent")->getRestoreOriginalFrame());
}

TEST_F(AnimationCacheTest, UnknownFramesDropFormatOneAnimationsButNotFormatTwo)
{
    // Without "properties" the list is read as format 1, where frames are bare names and the time
    // is "delay". "ghost" has no frame that is known, "real" has one of two.
    const ValueMap format1{{"animations",
                            Value(ValueMap{{"ghost", Value(ValueMap{{"frames", Value(ValueVector{Value("nope")})},
                                                                    {"delay", Value(0.1)}})},
                                           {"real", Value(ValueMap{{"frames", Value(ValueVector{Value("walk0"),
                                                                                                Value("nope")})},
                                                                   {"delay", Value(0.1)}})}})}};
    animations->addAnimationsWithDictionary(format1, "list.plist");
    // An animation is dropped only when none of its frames is found; "real" stays with the one
    // frame left.
    EXPECT_EQ(nullptr, animations->getAnimation("ghost"));
    ASSERT_NE(nullptr, animations->getAnimation("real"));
    EXPECT_EQ(1u, animations->getAnimation("real")->getFrames().size());

    // "ghost" was not in the cache after the first list, so finding it now shows that format 2
    // adds an animation even with no frame found. Callers have to expect an empty frame list.
    animations->addAnimationsWithDictionary(
        format2({{"ghost", Value(ValueMap{{"frames", Value(ValueVector{frameEntry("nope", 1)})}})}}), "list.plist");
    ASSERT_NE(nullptr, animations->getAnimation("ghost"));
    EXPECT_TRUE(animations->getAnimation("ghost")->getFrames().empty());
}

TEST_F(AnimationCacheTest, AnUnknownFormatLoadsItsSheetsButNoAnimations)
{
    writePng("extra.png", 8, 8);
    // Paths are relative to the file that names them: the sheet reaches its texture one folder up,
    // and the list in the same folder names the sheet without "anim/".
    writePlist("anim/extra.plist", sheetOf(2, {{"extra", format2Frame("{{0,0},{8,8}}")}}, "../extra.png"));
    const ValueMap list{
        {"animations", Value(ValueMap{{"a", Value(ValueMap{{"frames", Value(ValueVector{frameEntry("walk0", 1)})}})}})},
        {"properties",
         Value(ValueMap{{"format", Value(3)}, {"spritesheets", Value(ValueVector{Value("extra.plist")})}})}};
    writePlist("anim/list.plist", list);
    animations->addAnimationsWithFile("anim/list.plist");
    // The sheets are loaded before the format matters, so the frame is there although format 3
    // yields no animation.
    EXPECT_NE(nullptr, frames->getSpriteFrameByName("extra"));
    EXPECT_EQ(0u, animations->getAnimationCount());
}

TEST_F(AnimationCacheTest, SheetsOutsideTheResourceFoldersAreNotLoaded)
{
    // A sibling of the resource folder, so that "../" leads to it from a list at the top of that
    // folder. It is not inside the folder, so the test removes it itself.
    const std::filesystem::path outside = folder.parent_path() / "outside-animations";
    std::filesystem::create_directories(outside);
    PropertyList::writeFile(sheetOf(2, {{"stolen", format2Frame("{{0,0},{8,8}}")}}, "walk.png"),
                            (outside / "sheet.plist").string());
    // The same sheet is named twice, once by climbing out with "../" and once by its absolute
    // path; neither may load it.
    const ValueMap list{
        {"animations", Value(ValueMap{})},
        {"properties", Value(ValueMap{{"format", Value(2)},
                                      {"spritesheets", Value(ValueVector{Value("../outside-animations/sheet.plist"),
                                                                         Value((outside / "sheet.plist").string())})}})}};
    animations->addAnimationsWithDictionary(list, "list.plist");
    EXPECT_EQ(nullptr, frames->getSpriteFrameByName("stolen"));
    std::filesystem::remove_all(outside);
}

TEST_F(AnimationCacheTest, ASheetNamedAgainInOneListIsNotReadAgain)
{
    // A sheet that fails (its texture lies outside the resource folders, which it logs each
    // time it is read), named five times, and the list naming itself.
    const std::filesystem::path outside = folder.parent_path() / "outside-repeated";
    std::filesystem::create_directories(outside);
    writePng((outside / "far.png").string(), 8, 8);
    writePlist("anim/failing.plist",
               sheetOf(2, {{"far", format2Frame("{{0,0},{8,8}}")}}, "../../outside-repeated/far.png"));
    // Eight names for two files: the failing sheet five times and the list itself three times. A
    // failed sheet must be remembered as well as a loaded one, or it would be read and logged five
    // times.
    ValueVector sheets(5, Value("failing.plist"));
    sheets.insert(sheets.end(), 3, Value("list.plist"));
    writePlist("anim/list.plist",
               ValueMap{{"animations", Value(ValueMap{})},
                        {"properties", Value(ValueMap{{"format", Value(2)}, {"spritesheets", Value(sheets)}})}});

    ::testing::internal::CaptureStdout();
    animations->addAnimationsWithFile("anim/list.plist");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    const size_t first = logged.find("lies outside");
    // Has to stop the test when nothing was logged: first + 1 would then wrap round to 0, and the
    // next check would pass without having shown anything.
    ASSERT_NE(std::string::npos, first) << logged;
    EXPECT_EQ(std::string::npos, logged.find("lies outside", first + 1)) << logged;
    EXPECT_EQ(nullptr, frames->getSpriteFrameByName("far"));
    std::filesystem::remove_all(outside);
}

TEST_F(AnimationCacheTest, ASheetNamedInManySpellingsIsReadOnce)
{
    // A sheet that loads, and one that fails (its texture lies outside the resource folders,
    // which it logs each time it is read), each named in five spellings.
    const std::filesystem::path outside = folder.parent_path() / "outside-spelled";
    std::filesystem::create_directories(outside);
    writePng((outside / "far.png").string(), 8, 8);
    writePng("anim/near.png", 8, 8);
    // The folder stays empty but has to exist, because some systems resolve "d/../" only through a
    // real folder.
    std::filesystem::create_directories(folder / "anim/d");
    writePlist("anim/failing.plist",
               sheetOf(2, {{"far", format2Frame("{{0,0},{8,8}}")}}, "../../outside-spelled/far.png"));
    const std::string sheet = writePlist("anim/near.plist", sheetOf(2, {{"near", format2Frame("{{0,0},{8,8}}")}}));
    ValueVector sheets;
    // Five spellings of each sheet make ten entries for two files, so comparing the names as
    // written would not find the repeats.
    for (const char* spelling : {"", "./", ".//", "d/../", "d/./../"})
    {
        sheets.emplace_back(std::string(spelling) + "near.plist");
        sheets.emplace_back(std::string(spelling) + "failing.plist");
    }
    writePlist("anim/list.plist",
               ValueMap{{"animations", Value(ValueMap{})},
                        {"properties", Value(ValueMap{{"format", Value(2)}, {"spritesheets", Value(sheets)}})}});

    // Set up after the sheet is written and just before the list is loaded. It watches the sheet
    // that loads; the failing one is counted by its log line instead.
    FileOpenings openings(sheet);
    ::testing::internal::CaptureStdout();
    animations->addAnimationsWithFile("anim/list.plist");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Taking the count also starts it again, which is why the later check expects 0 and not 1.
    EXPECT_EQ(1, openings.take());
    EXPECT_NE(nullptr, frames->getSpriteFrameByName("near"));
    const size_t first = logged.find("lies outside");
    ASSERT_NE(std::string::npos, first) << logged;
    EXPECT_EQ(std::string::npos, logged.find("lies outside", first + 1)) << logged;
    // The frame cache knows the sheet by every spelling, and reads it no more.
    for (const char* spelling : {"anim/near.plist", "./anim/d/../near.plist", "anim//./near.plist"})
    {
        // These spellings start from the resource folder, while those in the list started from
        // "anim/".
        EXPECT_TRUE(frames->isFileLoaded(spelling)) << spelling;
        frames->addSpriteFramesWithFile(spelling);
    }
    EXPECT_EQ(0, openings.take());
    std::filesystem::remove_all(outside);
}

TEST_F(AnimationCacheTest, ReplacingAnAnimationReleasesTheOldOne)
{
    Animation* first = Animation::create();
    // The count before the cache holds it, used as the base so that the checks measure only the
    // cache's own reference.
    const unsigned int alone = first->getReferenceCount();
    animations->addAnimation(first, "a");
    EXPECT_EQ(alone + 1, first->getReferenceCount());
    animations->addAnimation(Animation::create(), "a");
    // The replaced animation can still be read here because its creation reference is left to the
    // autorelease pool, which is not cleared during the test.
    EXPECT_EQ(alone, first->getReferenceCount());
    // An empty name is passed while "a" is still present; the call has to get through without
    // harm.
    animations->removeAnimation("");
    animations->removeAnimation("a");
    EXPECT_EQ(nullptr, animations->getAnimation("a"));
}

TEST_F(AnimationCacheTest, AClonesSharesItsFramesAndSetFramesKeepsTheTotal)
{
    // Each addSpriteFrame adds one delay unit, so the total is 2 before the frames are taken away.
    Animation* animation = Animation::create();
    animation->addSpriteFrame(frames->getSpriteFrameByName("walk0"));
    animation->addSpriteFrame(frames->getSpriteFrameByName("walk1"));
    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    ASSERT_EQ(2u, copy->getFrames().size());
    // The same pointer, not an equal copy: changing an AnimationFrame through the clone changes it
    // for the original too.
    EXPECT_EQ(animation->getFrames().at(0), copy->getFrames().at(0));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());

    // Even an empty list leaves the total at 2, so after setFrames the total no longer follows
    // from the frames held.
    animation->setFrames(Vector<AnimationFrame*>());
    EXPECT_FLOAT_EQ(2.0f, animation->getTotalDelayUnits());
}

TEST_F(AnimationCacheTest, ASpriteShowsAFrameOfANamedAnimationOnlyInsideItsFrames)
{
    Vector<SpriteFrame*> spriteFrames{frames->getSpriteFrameByName("walk0"), frames->getSpriteFrameByName("walk1")};
    animations->addAnimation(Animation::createWithSpriteFrames(spriteFrames, 0.1f), "walk");
    // Starts on "walk0", so seeing "walk1" afterwards proves that the valid index took effect.
    Sprite* sprite = Sprite::createWithSpriteFrameName("walk0");
    ASSERT_NE(nullptr, sprite);
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName("walk1")));
    // One below the first index, one past the last of two frames, and one far beyond. The sprite
    // keeps "walk1" each time instead of being clamped to an end or cleared.
    for (ssize_t index : {ssize_t{-1}, ssize_t{2}, ssize_t{100}})
    {
        sprite->setDisplayFrameWithAnimationName("walk", index);
        EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName("walk1"))) << index;
    }
    // An unknown name leaves the sprite as it was too, even with an index that would be valid
    // elsewhere.
    sprite->setDisplayFrameWithAnimationName("unknown", 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName("walk1")));
}

} // namespace
} // namespace tesmo::test
