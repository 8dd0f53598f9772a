/*
 * Checks how node-tree JSON becomes timeline actions and when the action cache reads a file again.
 * A test writes a file or passes text, asks the cache for an action, then changes the file under
 * the same name; the duration that comes back tells which version was parsed. TearDown drains
 * autoreleased objects but leaves the singleton cache as it is, so the tests keep to different
 * file names.
 */
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"

#include "sprites-text-menus/SpriteFrame.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// The duration is the one value that varies, which makes it the mark of a file version. The rest
// is fixed: speed 0.5 and one timeline with tag 4 and two frames.
std::string rotationAction(int duration)
{
    return "{\"duration\":" + std::to_string(duration) +
           ",\"speed\":0.5,\"timelines\":[{\"frameType\":\"RotationFrame\",\"actionTag\":4,\"frames\":["
           "{\"frameIndex\":0,\"rotation\":10,\"tween\":true},{\"frameIndex\":8,\"rotation\":20}]}]}";
}

class TimelineCache : public ::testing::Test
{
protected:
    timeline::ActionTimelineCache* cache() { return timeline::ActionTimelineCache::getInstance(); }
    void TearDown() override { drainAutoreleased(); }

    NodeTreeFiles files;
};

TEST_F(TimelineCache, CreateActionReadsTheFileOnceAndHandsOutClones)
{
    files.write("anim.json", nodeTreeFile("{}", rotationAction(30)));
    timeline::ActionTimeline* first = cache()->createAction("anim.json");
    // The rewrite would show as 99 if the second call went back to the file.
    files.write("anim.json", nodeTreeFile("{}", rotationAction(99)));
    timeline::ActionTimeline* second = cache()->createAction("anim.json");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getDuration(), 30);
    EXPECT_FLOAT_EQ(second->getTimeSpeed(), 0.5f);
    ASSERT_EQ(second->getTimelines().size(), 1u);
    EXPECT_EQ(second->getTimelines().at(0)->getActionTag(), 4);
    EXPECT_EQ(second->getTimelines().at(0)->getFrames().size(), 2u);

    // This call returns the cached action itself, while createAction returns clones of it. So
    // content given under a name already cached is ignored, and the same pointer comes back
    // instead of an action of duration 5.
    timeline::ActionTimeline* cached = cache()->loadAnimationActionWithFile("anim.json");
    EXPECT_EQ(cache()->loadAnimationActionWithContent("anim.json", nodeTreeFile("{}", rotationAction(5))), cached);
    EXPECT_NE(cached, first);

    cache()->removeAction("never.json");
    // The purge drops the entry of duration 30, so the next call reads the file as rewritten above
    // and gives 99.
    cache()->purge();
    EXPECT_EQ(cache()->createAction("anim.json")->getDuration(), 99) << "the loaders survive a purge";
    cache()->removeAction("anim.json");
    files.write("anim.json", nodeTreeFile("{}", rotationAction(7)));
    EXPECT_EQ(cache()->createAction("anim.json")->getDuration(), 7);
}

TEST_F(TimelineCache, EverySpellingOfAFileSharesItsCachedAction)
{
    files.write("spelled/anim.json", nodeTreeFile("{}", rotationAction(30)));
    // Writing this file makes the directory spelled/d exist, so that "spelled/d/../anim.json"
    // leads through a real directory.
    files.write("spelled/d/keep", "");
    ASSERT_EQ(cache()->createAction("spelled/anim.json")->getDuration(), 30);
    // The cache holds 30 and the file now says 99: a spelling that got an entry of its own would
    // read 99.
    files.write("spelled/anim.json", nodeTreeFile("{}", rotationAction(99)));
    for (const char* spelling : {"./spelled/anim.json", "spelled//anim.json", "spelled/d/../anim.json"})
        EXPECT_EQ(cache()->createAction(spelling)->getDuration(), 30) << spelling;
    // Removal takes any spelling too: it drops the entry made under the plain name, which then
    // reads 99.
    cache()->removeAction("spelled/./anim.json");
    EXPECT_EQ(cache()->createAction("spelled/anim.json")->getDuration(), 99);
    cache()->removeAction("spelled/anim.json");
}

TEST_F(TimelineCache, AnUnreadableFileIsReadAgainAndContentThatIsNoJsonIsCached)
{
    // A file that can't be read gives an empty action, not null, and leaves no entry behind, so
    // the file is found once it exists.
    timeline::ActionTimeline* missing = cache()->createAction("later.json");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getTimelines().empty());
    EXPECT_EQ(missing->getDuration(), 0);
    files.write("later.json", nodeTreeFile("{}", rotationAction(12)));
    EXPECT_EQ(cache()->createAction("later.json")->getTimelines().size(), 1u);

    files.write("broken.json", "{ not json");
    // Text that was read but does not parse is cached as an empty action, so the corrected file
    // written next goes unnoticed.
    EXPECT_TRUE(cache()->createAction("broken.json")->getTimelines().empty());
    files.write("broken.json", nodeTreeFile("{}", rotationAction(12)));
    EXPECT_TRUE(cache()->createAction("broken.json")->getTimelines().empty());
}

TEST_F(TimelineCache, FramesLoadWithTheFilesDefaults)
{
    // Three of the six timelines survive, in file order with tags 2, 3 and 4. The file format
    // calls the anchor kind "AnchorFrame", so the class name "AnchorPointFrame" is as unknown as
    // "NoSuchFrame" or a timeline without a frameType.
    const std::string action = R"({"duration":10,"timelines":[
        {"frameType":"AnchorPointFrame","actionTag":1,"frames":[{"frameIndex":0,"x":1,"y":1}]},
        {"frameType":"AnchorFrame","actionTag":2,"frames":[{"frameIndex":3,"x":0.25,"y":1,"tween":true}]},
        {"frameType":"ScaleFrame","actionTag":3,"frames":[{"y":2}]},
        {"frameType":"ColorFrame","actionTag":4,"frames":[{"red":511,"green":-1}]},
        {"frameType":"NoSuchFrame","actionTag":5,"frames":[{}]},
        {"actionTag":6,"frames":[{}]}]})";
    timeline::ActionTimeline* loaded = cache()->loadAnimationActionWithContent("frames.json", nodeTreeFile("{}", action));
    const auto& timelines = loaded->getTimelines();
    ASSERT_EQ(timelines.size(), 3u);

    auto* anchor = dynamic_cast<timeline::AnchorPointFrame*>(timelines.at(0)->getFrames().at(0));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(timelines.at(0)->getActionTag(), 2);
    EXPECT_EQ(anchor->getAnchorPoint(), Vec2(0.25f, 1.0f));
    EXPECT_EQ(anchor->getFrameIndex(), 3u);
    EXPECT_TRUE(anchor->isTween());

    auto* scale = dynamic_cast<timeline::ScaleFrame*>(timelines.at(1)->getFrames().at(0));
    ASSERT_NE(scale, nullptr);
    // A member missing from the file reads as 0 or false, not as the value a newly created frame
    // has: there both scales are 1 and tween is on.
    EXPECT_FLOAT_EQ(scale->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 2.0f);
    EXPECT_FALSE(scale->isTween());

    auto* color = dynamic_cast<timeline::ColorFrame*>(timelines.at(2)->getFrames().at(0));
    ASSERT_NE(color, nullptr);
    // Channels keep their low 8 bits: 511 and -1 both become 255. Alpha and blue are missing and
    // read 0.
    EXPECT_EQ(color->getAlpha(), 0);
    EXPECT_EQ(color->getColor(), Color3B(255, 255, 0));
}

TEST_F(TimelineCache, TextureFramesTakeTheReadersPathUnlessTheyNameASpriteFrame)
{
    // The name must be registered before the action is loaded, since the lookup decides whether
    // the reader's path goes in front.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 1, 1)), "hero_idle");
    timeline::NodeReader::getInstance()->setJsonPath("ui/");
    const std::string action = R"({"duration":10,"timelines":[{"frameType":"TextureFrame","frames":[
        {"value":"hero_idle"},{"frameIndex":1,"value":"hero.png"},{"frameIndex":2,"value":"../../../../etc/passwd"},
        {"frameIndex":3,"value":"/etc/passwd"},{"frameIndex":4}]}]})";
    timeline::ActionTimeline* loaded = cache()->loadAnimationActionWithContent("textures.json", nodeTreeFile("{}", action));
    ASSERT_EQ(loaded->getTimelines().size(), 1u);
    std::vector<std::string> names;
    for (timeline::Frame* frame : loaded->getTimelines().at(0)->getFrames())
        names.push_back(static_cast<timeline::TextureFrame*>(frame)->getTextureName());
    // Five frames give three names. The registered sprite frame keeps its name, "hero.png" gets
    // "ui/" in front, the two paths into /etc add no frame, and the frame without a value is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"hero_idle", "ui/hero.png", ""}));
}

} // namespace
} // namespace tesmo::test
