/*
 * Exercises loading armature files through the registry, both within the call and in the
 * background with progress reports. Background files are decoded on a loader thread; a scheduled
 * step on the main thread then registers one finished file per frame and reports the fraction done
 * to a ProgressRecorder. Tests drive frames with pass() or pumpUntil() until what they wait for
 * has happened. The recorder's reference count shows that a waiting load holds its target and lets
 * it go when it finishes or is dropped. Other tests cover how data and sheets are tied to the path
 * they were loaded from.
 */
#include "editor-support/studio/ArmatureFixtures.h"

#include "core/Scheduler.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/TransformHelp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tesmo::test
{
namespace
{

using namespace studio;

// The target of asynchronous loads: records every progress it hears.
class ProgressRecorder : public Ref
{
public:
    void onProgress(float progress)
    {
        // Recorded before the handler runs, so the report is kept even when the handler destroys
        // the registry.
        reported.push_back(progress);
        if (whenCalled)
            whenCalled(progress);
        ++returned;
    }

    std::vector<float> reported;
    // Counted after the handler: a target whose handler drops it is read after that.
    int returned = 0;
    std::function<void(float)> whenCalled;
};

// The scheduler's selector type points to a member of a base class. The cast holds only for
// targets that really are ProgressRecorder objects.
const ScheduleSelector kOnProgress = static_cast<ScheduleSelector>(&ProgressRecorder::onProgress);

class ArmatureLoading : public ArmatureFiles
{
protected:
    void TearDown() override
    {
        // Gives up the fixture's own reference. Loads still waiting hold references of their own,
        // so the recorder lives on until the base class destroys the registry and with it those
        // loads.
        recorder->release();
        ArmatureFiles::TearDown();
    }

    void writeHero(const std::string& file, const std::string& name, const std::vector<std::string>& movements,
                   const std::vector<std::string>& sheets = {})
    {
        writeText(file, jsonOf(heroExport(name, movements, "0.5", "1", sheets)));
    }

    bool stepScheduled()
    {
        // The scheduler knows a callback by selector and target together, so both are needed to
        // find the loader's step.
        return director->getScheduler()->isScheduled(
            static_cast<ScheduleSelector>(&DataReaderHelper::addDataAsyncCallBack), DataReaderHelper::getInstance());
    }

    // Frames until the recorder has heard count reports; each report is checked by check.
    void pumpUntil(size_t count, const std::function<void(size_t)>& check = {})
    {
        // count is a total: reports made before this call, including those made inside a load
        // request, are already in the list.
        size_t seen = recorder->reported.size();
        // The bound ends the wait for a report that does not come. Quiet frames sleep 5 ms to give
        // the loader thread time, so 2000 of them last about ten seconds.
        for (int i = 0; i < 2000 && recorder->reported.size() < count; ++i)
        {
            pass();
            if (recorder->reported.size() != seen)
            {
                ASSERT_EQ(recorder->reported.size(), seen + 1) << "one finished file per frame";
                seen = recorder->reported.size();
                if (check)
                    check(seen);
            }
            else
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ASSERT_EQ(recorder->reported.size(), count);
    }

    // Starts with one reference, the fixture's, so a count of 1 in a test means that no load holds
    // it.
    ProgressRecorder* recorder = new ProgressRecorder();
};

TEST_F(ArmatureLoading, APathIsReadOnceUntilItIsRemoved)
{
    writeHero("hero.ExportJson", "hero", {"walk"});
    manager()->addArmatureFileInfo("hero.ExportJson");
    // The same path now holds another movement, so the movement found tells which writing was
    // read: walk while the path counts as loaded, run after it has been removed.
    writeHero("hero.ExportJson", "hero", {"run"});
    manager()->addArmatureFileInfo("hero.ExportJson");
    EXPECT_NE(manager()->getAnimationData("hero")->getMovement("walk"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero")->getMovement("run"), nullptr);

    manager()->removeArmatureFileInfo("hero.ExportJson");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    manager()->addArmatureFileInfo("hero.ExportJson");
    EXPECT_NE(manager()->getAnimationData("hero")->getMovement("run"), nullptr);
}

TEST_F(ArmatureLoading, ReadersAreChosenByTheExactExtension)
{
    const std::string json = jsonOf(heroExport("hero", {"walk"}));
    writeText("upper.XML", "<s><armatures><armature name=\"upper\"/></armatures></s>");
    writeText("lower.xml", "<s><armatures><armature name=\"lower\"/></armatures></s>");
    writeText("a.json", json);
    writeBytes("b.csb", csbFileOf(heroExport("binary", {"walk"})));
    // Each file defines an armature with a name of its own, so one lookup per file tells whether
    // it was read. The two XML files differ in extension and name alone.
    for (const char* file : {"upper.XML", "lower.xml", "a.json", "b.csb"})
        manager()->addArmatureFileInfo(file);
    EXPECT_EQ(manager()->getArmatureData("upper"), nullptr);
    EXPECT_NE(manager()->getArmatureData("lower"), nullptr);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
    EXPECT_NE(manager()->getArmatureData("binary"), nullptr);
}

TEST_F(ArmatureLoading, AnUnreadableFileLoadsOnceItIsThere)
{
    manager()->addArmatureFileInfo("late.ExportJson");
    // A failed read does not mark the path as loaded; otherwise the second request would skip the
    // file.
    EXPECT_FALSE(DataReaderHelper::isConfigFileLoaded("late.ExportJson"));
    writeHero("late.ExportJson", "late", {"walk"});
    manager()->addArmatureFileInfo("late.ExportJson");
    EXPECT_NE(manager()->getArmatureData("late"), nullptr);
}

TEST_F(ArmatureLoading, ListedSheetsLoadWithTheFileAndLeaveWithIt)
{
    writeSheet("hero0");
    writeSheet("outside");
    // Only the first entry loads a sheet. outside.plist does exist in the resource folder, but
    // neither the absolute entry nor the one beginning with ../ leads to it. The entries name
    // pictures; the sheet is the .plist of the same name.
    writeHero("hero.ExportJson", "hero", {"walk"}, {"hero0.png", "/etc/outside.png", "../outside.png", "gone.png"});
    ::testing::internal::CaptureStdout();
    manager()->addArmatureFileInfo("hero.ExportJson");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("\"gone\" of \"hero.ExportJson\" is not found"), std::string::npos) << log;
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero0_frame"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("hero.ExportJson")->plistFiles, std::vector<std::string>{"hero0.plist"});

    manager()->removeArmatureFileInfo("hero.ExportJson");
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero0_frame"), nullptr);
}

// A listed sheet that is not found is named as the export spells it and by every place it was
// looked for: beside the export, below each search path in turn.
TEST_F(ArmatureLoading, AListedSheetNotFoundIsNamedWithThePlacesLookedIn)
{
    const std::string other = (folder / "other").string() + "/";
    std::filesystem::create_directories(other);
    FileUtils* files = FileUtils::getInstance();
    // The search paths belong to a shared singleton, so they are saved here and put back before
    // the log is compared.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({folder.string() + "/", other});
    // The resource root is searched last.
    const std::vector<std::string> searched = files->getSearchPaths();
    ASSERT_GE(searched.size(), 2u);
    EXPECT_EQ(searched[0], folder.string() + "/");
    EXPECT_EQ(searched[1], other);
    writeHero("anim/mascot.ExportJson", "mascot", {"walk"}, {"images/cards.png"});
    ::testing::internal::CaptureStdout();
    manager()->addArmatureFileInfo("anim/mascot.ExportJson");
    const std::string log = ::testing::internal::GetCapturedStdout();
    files->setSearchPaths(searchPaths);
    // Each place is a search path, the export's folder "anim/" and the entry with .png replaced by
    // .plist. The first place begins with a quote, later ones with a comma and a quote.
    std::string places;
    for (const std::string& path : searched)
        places += (places.empty() ? "\"" : ", \"") + path + "anim/images/cards.plist\"";
    // The captured output is compared whole, so an additional message would fail the test as well.
    EXPECT_EQ(
        log,
        "tesmo: DataReaderHelper: \"images/cards\" of \"anim/mascot.ExportJson\" is not found (looked for " +
            places + "); it is not loaded\n");
}

TEST_F(ArmatureLoading, AGivenSheetLeavesWithItsFile)
{
    writeSheet("given");
    writeHero("hero.ExportJson", "hero", {"walk"}, {"hero0.png"});
    // The sheet is tied to the file named third, so removing that file takes its frame out of the
    // cache. After a load with a given sheet, isAutoLoadSpriteFile is false.
    manager()->addArmatureFileInfo("given.png", "given.plist", "hero.ExportJson");
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("given_frame"), nullptr);
    manager()->removeArmatureFileInfo("hero.ExportJson");
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("given_frame"), nullptr);
}

TEST_F(ArmatureLoading, ABinarySheetListStopsAtAnEntryWithoutValue)
{
    writeSheet("first");
    writeSheet("later");
    // The empty second entry ends the list, so later.png is not loaded although its sheet exists.
    // The texture data in the same file is registered all the same.
    const CsbTreeNode root = CsbTreeNode::object(
        "Root", {CsbTreeNode::array("texture_data", {CsbTreeNode::object("T", {CsbTreeNode::attribute("name", 'S', "t")})}),
                 CsbTreeNode::array("config_file_path", {CsbTreeNode::freeValue("", 5, "first.png"),
                                                         CsbTreeNode::freeValue("", 5, ""),
                                                         CsbTreeNode::freeValue("", 5, "later.png")})});
    writeBytes("list.csb", CsbWriter(root).file(false));
    manager()->addArmatureFileInfo("list.csb");
    EXPECT_NE(manager()->getTextureData("t"), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("first_frame"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("later_frame"), nullptr);
}

TEST_F(ArmatureLoading, ASheetListedAgainIsReadOnce)
{
    writeSheet("first");
    // Five entries for one sheet must leave one entry in plistFiles, and two entries for a missing
    // sheet one message.
    std::vector<CsbTreeNode> listed(5, CsbTreeNode::freeValue("", 5, "first.png"));
    listed.push_back(CsbTreeNode::freeValue("", 5, "missing.png"));
    listed.push_back(CsbTreeNode::freeValue("", 5, "missing.png"));
    writeBytes("again.csb", CsbWriter(CsbTreeNode::object("Root", {CsbTreeNode::array("config_file_path", listed)})).file(false));
    ::testing::internal::CaptureStdout();
    manager()->addArmatureFileInfo("again.csb");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("first_frame"), nullptr);
    ASSERT_NE(manager()->getRelativeData("again.csb"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("again.csb")->plistFiles.size(), 1u);
    // The quote right after the name matters: the places looked in end in missing.plist, so only
    // the entry's own name matches. Searching on from refused + 1 looks for a second message.
    const size_t refused = logged.find("\"missing\"");
    ASSERT_NE(refused, std::string::npos) << logged;
    EXPECT_EQ(logged.find("\"missing\"", refused + 1), std::string::npos) << logged;
}

TEST_F(ArmatureLoading, AFileAndTheSheetsItListsAreReadOnceHoweverTheyAreSpelled)
{
    writeSheet("first");
    // Writing a file into d creates that directory, so a path through d/.. can be followed on
    // disk.
    writeText("d/keep", "");
    std::vector<CsbTreeNode> listed;
    for (const char* spelling : {"first.png", "./first.png", ".//first.png", "d/../first.png"})
        listed.push_back(CsbTreeNode::freeValue("", 5, spelling));
    writeBytes("spelled.csb",
               CsbWriter(CsbTreeNode::object("Root", {CsbTreeNode::array("config_file_path", listed)})).file(false));
    manager()->addArmatureFileInfo("spelled.csb");
    ASSERT_NE(manager()->getRelativeData("spelled.csb"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("spelled.csb")->plistFiles.size(), 1u);

    writeHero("hero.ExportJson", "hero", {"walk"});
    manager()->addArmatureFileInfo("hero.ExportJson");
    writeHero("hero.ExportJson", "hero", {"run"});
    for (const char* spelling : {"./hero.ExportJson", ".//hero.ExportJson", "d/../hero.ExportJson"})
    {
        manager()->addArmatureFileInfo(spelling);
        // The same pointer for each spelling means one record for the file, not equal copies.
        EXPECT_EQ(manager()->getRelativeData(spelling), manager()->getRelativeData("hero.ExportJson")) << spelling;
    }
    EXPECT_EQ(manager()->getAnimationData("hero")->getMovement("run"), nullptr);
    // Removal also goes by the file rather than by its spelling. After it, ./hero.ExportJson is
    // read afresh and yields run.
    manager()->removeArmatureFileInfo("d/./../hero.ExportJson");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    manager()->addArmatureFileInfo("./hero.ExportJson");
    EXPECT_NE(manager()->getAnimationData("hero")->getMovement("run"), nullptr);
}

TEST_F(ArmatureLoading, AsynchronousLoadsReportOnePerFrameWithTheirData)
{
    writeSheet("one");
    writeHero("one.ExportJson", "one", {"walk"}, {"one.png"});
    writeHero("two.ExportJson", "two", {"walk"});
    writeText("three.xml", "<s><armatures><armature name=\"three\"/></armatures></s>");
    for (const char* file : {"one.ExportJson", "two.ExportJson", "three.xml"})
        manager()->addArmatureFileInfoAsync(file, recorder, kOnProgress);
    EXPECT_TRUE(stepScheduled());
    EXPECT_EQ(manager()->getArmatureData("one"), nullptr) << "registered by the frame that reports it";

    const char* names[] = {"one", "two", "three"};
    // After report number seen, the first seen files are registered and the others are not: at 1
    // only "one", at 2 "one" and "two". Requests complete in the order they were made.
    pumpUntil(3, [&](size_t seen) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(manager()->getArmatureData(names[i]) != nullptr, i < seen) << names[i] << " at " << seen;
    });
    // Finished files over requested ones; all three were requested before the first frame, so the
    // divisor is 3 from the start.
    EXPECT_EQ(recorder->reported, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_FALSE(stepScheduled());
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("one_frame"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("one.ExportJson")->armatures, std::vector<std::string>{"one"});
    EXPECT_EQ(recorder->getReferenceCount(), 1u);

    // Loaded already: reported at once, inside the call.
    manager()->addArmatureFileInfoAsync("two.ExportJson", recorder, kOnProgress);
    EXPECT_EQ(recorder->reported.back(), 1.0f);
    EXPECT_EQ(recorder->reported.size(), 4u);
}

TEST_F(ArmatureLoading, ALoadedPathReportsTheFractionWhileOthersRun)
{
    writeHero("one.ExportJson", "one", {"walk"});
    writeHero("two.ExportJson", "two", {"walk"});
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, kOnProgress);
    manager()->addArmatureFileInfoAsync("two.ExportJson", recorder, kOnProgress);
    // "one" is already requested, so this call queues nothing and reports at once: 0 of 2 files
    // finished.
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, kOnProgress);
    EXPECT_EQ(recorder->reported, std::vector<float>{0.0f});
    pumpUntil(2);
    // Again 1 of 2, which gives 0.5: repeated requests do not enlarge the total. The fourth report
    // is then 2 of 2.
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, kOnProgress);
    EXPECT_EQ(recorder->reported, (std::vector<float>{0.0f, 0.5f, 0.5f}));
    pumpUntil(4);
    EXPECT_EQ(recorder->reported.back(), 1.0f);
}

// Under AddressSanitizer: the report of a loaded path holds its target while it runs.
TEST_F(ArmatureLoading, ATargetMayDropItsLastReferenceInTheReportOfALoadedPath)
{
    writeHero("one.ExportJson", "one", {"walk"});
    manager()->addArmatureFileInfo("one.ExportJson");
    auto* target = new ProgressRecorder();
    // Gives up the test's only reference while onProgress is still running, and onProgress then
    // increments returned. The target must live until that is done, so the caller needs a
    // reference of its own. The test does not touch target after the request.
    target->whenCalled = [target](float) { target->release(); };
    manager()->addArmatureFileInfoAsync("one.ExportJson", target, kOnProgress);
    EXPECT_NE(manager()->getArmatureData("one"), nullptr);
}

TEST_F(ArmatureLoading, ATargetWithoutSelectorIsReleased)
{
    writeHero("one.ExportJson", "one", {"walk"});
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, nullptr);
    // The second reference belongs to the waiting load, which holds its target even without a
    // selector to call.
    EXPECT_EQ(recorder->getReferenceCount(), 2u);
    // No report will come, so the loop watches the registry instead of using pumpUntil.
    for (int i = 0; i < 2000 && manager()->getArmatureData("one") == nullptr; ++i)
    {
        pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NE(manager()->getArmatureData("one"), nullptr);
    EXPECT_EQ(recorder->getReferenceCount(), 1u);
    EXPECT_TRUE(recorder->reported.empty());
}

TEST_F(ArmatureLoading, AnAsynchronousUnreadableFileStillReportsAndLoadsLater)
{
    manager()->addArmatureFileInfoAsync("late.ExportJson", recorder, kOnProgress);
    pumpUntil(1);
    // A report says that the request is done, not that data arrived: 1 of 1 gives 1.0 even though
    // the file is not there.
    EXPECT_EQ(recorder->reported, std::vector<float>{1.0f});
    writeHero("late.ExportJson", "late", {"walk"});
    manager()->addArmatureFileInfoAsync("late.ExportJson", recorder, kOnProgress);
    pumpUntil(2);
    EXPECT_NE(manager()->getArmatureData("late"), nullptr);
}

TEST_F(ArmatureLoading, ACallbackMayDestroyTheRegistry)
{
    writeHero("one.ExportJson", "one", {"walk"});
    writeHero("two.ExportJson", "two", {"walk"});
    // The registry is destroyed from inside the step that makes the report, while the second load
    // is still waiting.
    recorder->whenCalled = [](float) { ArmatureDataManager::destroyInstance(); };
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, kOnProgress);
    manager()->addArmatureFileInfoAsync("two.ExportJson", recorder, kOnProgress);
    pumpUntil(1);
    // These frames give a surviving load the chance to report. The single 0.5, 1 of 2, shows that
    // the second was dropped.
    for (int i = 0; i < 20; ++i)
        pass();
    EXPECT_EQ(recorder->reported, std::vector<float>{0.5f});
    EXPECT_EQ(recorder->getReferenceCount(), 1u);
    EXPECT_EQ(manager()->getArmatureData("one"), nullptr);
    EXPECT_EQ(manager()->getArmatureData("two"), nullptr);
}

TEST_F(ArmatureLoading, DestroyingTheRegistryDropsWaitingLoadsWithoutReports)
{
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "hero" + std::to_string(i);
        writeHero(name + ".ExportJson", name, {"walk", "run", "jump"});
        manager()->addArmatureFileInfoAsync(name + ".ExportJson", recorder, kOnProgress);
    }
    // Ten waiting loads hold one reference each, and the fixture holds one.
    EXPECT_EQ(recorder->getReferenceCount(), 11u);
    // The count is checked before another frame runs, so the targets must be let go within this
    // call and not by a later step.
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(recorder->getReferenceCount(), 1u);
    for (int i = 0; i < 5; ++i)
        pass();
    EXPECT_TRUE(recorder->reported.empty());
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
}

TEST_F(ArmatureLoading, TheEnginesShutdownStopsTheLoader)
{
    writeHero("one.ExportJson", "one", {"walk"});
    manager()->addArmatureFileInfoAsync("one.ExportJson", recorder, kOnProgress);
    // The view's teardown ends the Director, whose shutdown hook stops the loader thread.
    director->end();
    pass();
    view = nullptr;
    // The waiting load has given its reference back, and its path does not count as loaded.
    EXPECT_EQ(recorder->getReferenceCount(), 1u);
    EXPECT_FALSE(DataReaderHelper::isConfigFileLoaded("one.ExportJson"));
}


TEST_F(ArmatureLoading, AsynchronousRequestsOfOtherExtensionsReadXml)
{
    writeText("odd.txt", "<s><armatures><armature name=\"odd\"/></armatures></s>");
    writeSheet("given");
    writeHero("hero.ExportJson", "hero", {"walk"});
    // Loaded within the call, the unknown extension yields nothing; requested in the background,
    // the same file is read as XML. The path is removed in between so that the first request
    // cannot answer for the second.
    manager()->addArmatureFileInfo("odd.txt");
    EXPECT_EQ(manager()->getArmatureData("odd"), nullptr);
    manager()->removeArmatureFileInfo("odd.txt");

    manager()->addArmatureFileInfoAsync("odd.txt", recorder, kOnProgress);
    manager()->addArmatureFileInfoAsync("given.png", "given.plist", "hero.ExportJson", recorder, kOnProgress);
    // The given sheet loads at once, and again when its file completes.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("given_frame"), nullptr);
    pumpUntil(2);
    EXPECT_NE(manager()->getArmatureData("odd"), nullptr);
    // Each load of the sheet adds its name, so loading it twice leaves two entries.
    EXPECT_EQ(manager()->getRelativeData("hero.ExportJson")->plistFiles,
              (std::vector<std::string>{"given.plist", "given.plist"}));
}


// What the thread checker watches in its build: the main thread loads, reads, removes, makes data
// objects and converts transforms while three loads decode on the loader thread (an XML file whose
// animation finds its bones' parents in its own file, a JSON file whose duplicate bone names drop
// objects there, a binary file).
TEST_F(ArmatureLoading, TheMainThreadWorksOnWhileThreeLoadsDecode)
{
    // arm hangs below root. Its second frame is written at x 7 while root stands at 5; frames are
    // stored relative to the parent, which gives the 2 expected at the end.
    std::string xml = "<s><armatures><armature name=\"x\"><b name=\"root\"/><b name=\"arm\" parent=\"root\"/>"
                      "</armature></armatures><animations><animation name=\"x\">";
    for (int m = 0; m < 40; ++m)
        xml += "<mov name=\"m" + std::to_string(m) + "\"><b name=\"root\"><f x=\"5\" dr=\"5\"/></b>"
               "<b name=\"arm\"><f x=\"9\" dr=\"2\"/><f x=\"7\" dr=\"3\"/></b></mov>";
    writeText("parents.xml", xml + "</animation></animations></s>");
    // 200 bones share one name, with x running from 0 to 199. Each replaces the one before it, so
    // 199 is the value that remains.
    std::string bones;
    for (int b = 0; b < 200; ++b)
        bones += std::string(b > 0 ? "," : "") + "{\"name\":\"same\",\"x\":" + std::to_string(b) + "}";
    writeText("duplicates.json", "{\"armature_data\":[{\"name\":\"dup\",\"bone_data\":[" + bones + "]}]}");
    writeBytes("binary.csb", csbFileOf(heroExport("binary", {"walk", "run", "jump"})));
    writeHero("local.ExportJson", "local", {"walk"});

    for (const char* file : {"parents.xml", "duplicates.json", "binary.csb"})
        manager()->addArmatureFileInfoAsync(file, recorder, kOnProgress);
    // pumpUntil would only wait between frames; here each round also loads, reads and converts on
    // the main thread.
    for (int i = 0; i < 2000 && recorder->reported.size() < 3; ++i)
    {
        manager()->addArmatureFileInfo("local.ExportJson");
        static_cast<void>(manager()->getArmatureData("local"));
        // Removing the file in each round makes the next request read and register it again
        // instead of returning early.
        manager()->removeArmatureFileInfo("local.ExportJson");
        BaseData node;
        node.skewX = 0.1f * static_cast<float>(i);
        BaseData parent;
        parent.x = 3.0f;
        TransformHelp::transformFromParent(node, parent);
        // A new object starts with one reference, so release() destroys it at once: each round
        // creates and destroys a data object on this thread.
        auto* made = new FrameData();
        made->copy(&node);
        made->release();
        DictionaryHelper::destroyInstance();
        pass();
    }
    ASSERT_EQ(recorder->reported.size(), 3u);
    EXPECT_EQ(manager()->getArmatureData("dup")->getBoneData("same")->x, 199.0f);
    EXPECT_NEAR(manager()->getAnimationData("x")->getMovement("m3")->getMovementBoneData("arm")->getFrameData(1)->x,
                2.0f, 1e-4f);
    EXPECT_NE(manager()->getAnimationData("binary"), nullptr);
}

} // namespace
} // namespace tesmo::test
