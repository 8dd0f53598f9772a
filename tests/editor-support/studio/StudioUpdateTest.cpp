// Studio documents written again at their own paths, as a second update writes them, are read
// again once FileUtils::purgeCachedEntries is called; what was made from them before keeps theirs.

#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/ArmatureFixtures.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// The timeline list is empty, so the duration is what tells two versions of a file apart.
std::string actionLasting(int duration)
{
    return "{\"duration\":" + std::to_string(duration) + ",\"speed\":1,\"timelines\":[]}";
}

class TimelineUpdate : public ::testing::Test
{
protected:
    // The cache is reached through getInstance and outlives the test, so its actions are dropped
    // here before they can be met by a later test.
    void TearDown() override
    {
        cache()->purge();
        drainAutoreleased();
    }

    static timeline::ActionTimelineCache* cache() { return timeline::ActionTimelineCache::getInstance(); }

    NodeTreeFiles files;
};

TEST_F(TimelineUpdate, AnActionWrittenAgainInPlaceIsReadAgainAfterAPurgeOnly)
{
    files.write("anim.json", nodeTreeFile("{}", actionLasting(30)));
    timeline::ActionTimeline* first = cache()->loadAnimationActionWithFile("anim.json");
    ASSERT_NE(first, nullptr);
    // Holds the action across the purge, so that its duration can still be read after the cache
    // has replaced it.
    first->retain();

    files.write("anim.json", nodeTreeFile("{}", actionLasting(99)));
    // The file already says 99, yet the cached 30 comes back: writing alone doesn't refresh an
    // action.
    EXPECT_EQ(cache()->createAction("anim.json")->getDuration(), 30) << "no purge, no look at the file";
    FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(cache()->createAction("anim.json")->getDuration(), 99);
    // The new reading makes another action instead of changing this one, so whoever holds the old
    // one keeps 30.
    EXPECT_EQ(first->getDuration(), 30);
    first->release();

    timeline::ActionTimeline* second = cache()->loadAnimationActionWithFile("anim.json");
    FileUtils::getInstance()->purgeCachedEntries();
    // A purge makes the cache look at the file again, but with the same content the pointer stays
    // the same, so users of an unchanged action aren't split between two copies.
    EXPECT_EQ(cache()->loadAnimationActionWithFile("anim.json"), second) << "an unchanged file keeps its action";
}

class ArmatureUpdate : public ArmatureFiles
{
protected:
    // Gives 0 when no animation data is registered under the name, so a lost entry shows as a
    // wrong count instead of a null access.
    size_t movementsOfHero() const
    {
        studio::AnimationData* animation = manager()->getAnimationData("hero");
        return animation != nullptr ? animation->movementDataDic.size() : 0u;
    }
};

TEST_F(ArmatureUpdate, AnExportWrittenAgainInPlaceIsReadAgainAfterAPurgeOnly)
{
    const std::string path = writeText("hero.ExportJson", jsonOf(heroExport("hero", {"walk"})));
    manager()->addArmatureFileInfo(path);
    ASSERT_EQ(movementsOfHero(), 1u);
    studio::AnimationData* first = manager()->getAnimationData("hero");
    // Keeps the first data alive after the manager replaces it, for the check of its movements
    // further down.
    first->retain();

    writeText("hero.ExportJson", jsonOf(heroExport("hero", {"walk", "run", "jump"})));
    manager()->addArmatureFileInfo(path);
    // The second add of the same path is no new reading: the count stays 1 although the file now
    // holds three movements.
    EXPECT_EQ(movementsOfHero(), 1u) << "no purge, no look at the file";
    FileUtils::getInstance()->purgeCachedEntries();
    manager()->addArmatureFileInfo(path);
    EXPECT_EQ(movementsOfHero(), 3u);
    // The replaced data still has its one movement, so the re-read built a new object and didn't
    // fill the old one.
    EXPECT_EQ(first->movementDataDic.size(), 1u);
    first->release();

    studio::AnimationData* second = manager()->getAnimationData("hero");
    FileUtils::getInstance()->purgeCachedEntries();
    manager()->addArmatureFileInfo(path);
    // Comparing pointers rather than counts shows that nothing was rebuilt, since a rebuilt copy
    // would have three movements as well.
    EXPECT_EQ(manager()->getAnimationData("hero"), second) << "an unchanged file is not read again";
}

// An update that puts a folder in front of the search paths brings a file of the name the game
// asked for: it is read from there, by that name, and made again by it.
TEST_F(ArmatureUpdate, AnExportAskedByNameIsReadFromWhereTheNameLeadsAfterAnUpdate)
{
    // Both folders hold the same file name with different numbers of movements, so a count of 1 or
    // 3 tells which one was read.
    writeText("shipped/hero.ExportJson", jsonOf(heroExport("hero", {"walk"})));
    writeText("update/hero.ExportJson", jsonOf(heroExport("hero", {"walk", "run", "jump"})));
    FileUtils* files = FileUtils::getInstance();
    // The search paths belong to the shared FileUtils, so they are saved here and set back at the
    // end of the test.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(pathOf("shipped"));
    manager()->addArmatureFileInfo("hero.ExportJson");
    ASSERT_EQ(movementsOfHero(), 1u);

    std::vector<std::string> updated = files->getSearchPaths();
    // Earlier search paths win, so the update folder must go in front; appended at the end, it
    // would still lose to the shipped file.
    updated.insert(updated.begin(), pathOf("update"));
    files->setSearchPaths(updated);
    files->purgeCachedEntries();
    // No addArmatureFileInfo call comes between the purge and this one, so creating the armature
    // by name must itself lead to the new file.
    studio::Armature* hero = studio::Armature::create("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getAnimation()->getMovementCount(), 3);
    EXPECT_EQ(movementsOfHero(), 3u);
    files->setSearchPaths(searchPaths);
}

} // namespace
} // namespace tesmo::test
