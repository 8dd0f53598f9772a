// The stamps a cache keeps of the files its entries were read from, and the table of every cache
// keyed on files, closed over the engine's sources.

#include "platform/FileFixtures.h"
#include "platform/FileStampedEntries.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;
using Keys = std::vector<std::string>;

void purge()
{
    FileUtils::getInstance()->purgeCachedEntries();
}

class FileStampedEntriesTest : public ::testing::Test
{
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        testing::writeBytes(folder / name, bytes);
        return folder / name;
    }

    testing::TempFolder folder;
    FileStampedEntries stamps;
};

TEST_F(FileStampedEntriesTest, AChangedFileIsFoundOnceAfterAPurgeAndNeverWithoutOne)
{
    const std::string a = write("a", "one");
    const std::string b = write("b", "one");
    stamps.stamp("entry a", {a});
    stamps.stamp("entry b", {b});
    write("a", "three");
    EXPECT_EQ(stamps.takeChanged(), Keys{}) << "no purge came";
    purge();
    EXPECT_EQ(stamps.takeChanged(), Keys{"entry a"});
    EXPECT_EQ(stamps.takeChanged(), Keys{}) << "once per purge";
    purge();
    EXPECT_EQ(stamps.takeChanged(), Keys{}) << "the changed entry was forgotten, the other is as it was";
}

TEST_F(FileStampedEntriesTest, AnEntryStampedAgainIsComparedWithItsNewStamp)
{
    const std::string a = write("a", "one");
    stamps.stamp("entry", {a});
    write("a", "three");
    stamps.stamp("entry", {a});
    purge();
    EXPECT_EQ(stamps.takeChanged(), Keys{});
}

// Each file of a two-file entry changed alone, first or last, changes the entry; so does a file
// that goes.
TEST_F(FileStampedEntriesTest, EachFileOfAnEntryChangingOrGoingAloneChangesIt)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& first, const std::string& last)> change;
    };
    const Case cases[] = {
        {"first rewritten", [this](const std::string&, const std::string&) { write("a", "three"); }},
        {"last rewritten", [this](const std::string&, const std::string&) { write("b", "three"); }},
        {"first gone", [](const std::string& first, const std::string&) { fs::remove(first); }},
        {"last gone", [](const std::string&, const std::string& last) { fs::remove(last); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::string a = write("a", "one");
        const std::string b = write("b", "one");
        FileStampedEntries entries;
        entries.stamp("ab", {a, b});
        entries.stamp("a alone", {a, ""});
        each.change(a, b);
        purge();
        Keys changed = entries.takeChanged();
        std::sort(changed.begin(), changed.end());
        const bool firstChanged = std::string(each.name).starts_with("first");
        EXPECT_EQ(changed, (firstChanged ? Keys{"a alone", "ab"} : Keys{"ab"}));
    }
}

// A packer that keeps the package's times, or sets them back, writes a file of the same size
// with the same modification time: the stamp still tells, whether the file was written in place
// or made anew under the name.
TEST_F(FileStampedEntriesTest, ARewriteOfTheSameSizeAndModificationTimeIsSeen)
{
    for (const bool inPlace : {true, false})
    {
        SCOPED_TRACE(inPlace ? "in place" : "made anew");
        const std::string a = write("a", "one");
        const fs::file_time_type packed = fs::last_write_time(a) - std::chrono::hours(24);
        fs::last_write_time(a, packed);
        FileStampedEntries entries;
        entries.stamp("a", {a});
        if (!inPlace)
            fs::remove(a);
        write("a", "two");
        fs::last_write_time(a, packed);
        purge();
        EXPECT_EQ(entries.takeChanged(), Keys{"a"});
    }
}

TEST_F(FileStampedEntriesTest, APurgeBeforeTheCacheExistedIsNotItsConcern)
{
    const std::string a = write("a", "one");
    purge();
    FileStampedEntries fresh;
    fresh.stamp("entry", {a});
    write("a", "three");
    EXPECT_EQ(fresh.takeChanged(), Keys{});
    fresh.forget("entry");
    purge();
    EXPECT_EQ(fresh.takeChanged(), Keys{}) << "a forgotten entry is not looked at";
}

// Every cache keyed on files, by the engine source that holds it (relative to frameworks/engine),
// with the test that writes its files twice in place and checks a new object shows the second,
// or why it is left as it is; and the test that updates them as a game gets updates, through the
// updater from a server (UpdatedFiles/EveryUpdatedFile.*/<kind>, in the extensions tests), or why
// a game cannot meet the cache there.
struct FileKeyedCache
{
    const char* source;
    const char* updateTestOrReasonLeft;
    const char* updaterTestOrReason;
};

const FileKeyedCache kFileKeyedCaches[] = {
    {"renderer/TextureCache.h", "SecondUpdate/EveryFileKeyedCache.*/Picture",
     "UpdatedFiles/EveryUpdatedFile.*/Picture, and every kind drawn from a picture"},
    {"sprites-text-menus/FontAtlasCache.cpp",
     "SecondUpdate/EveryFileKeyedCache.*/TrueTypeFont, */BitmapFont, */CharMapList, */CharMapPicture",
     "UpdatedFiles/EveryUpdatedFile.*/TrueTypeFont, */BitmapFontAndPage, */CharMapList, */CharMapPicture"},
    {"sprites-text-menus/FontAtlasCache.h", "the same cache as FontAtlasCache.cpp",
     "the same cache as FontAtlasCache.cpp"},
    {"sprites-text-menus/FontFreeType.cpp", "SecondUpdate/EveryFileKeyedCache.*/TrueTypeFont (the font's bytes)",
     "UpdatedFiles/EveryUpdatedFile.*/TrueTypeFont"},
    {"sprites-text-menus/FontFNT.cpp", "SecondUpdate/EveryFileKeyedCache.*/BitmapFont (configurations)",
     "UpdatedFiles/EveryUpdatedFile.*/BitmapFontAndPage"},
    {"sprites-text-menus/SpriteFrameCache.h", "SecondUpdate/EveryFileKeyedCache.*/SpriteSheet",
     "UpdatedFiles/EveryUpdatedFile.*/SpriteSheetReadAtLaunch, UpdatedFilesTest.ASheetFollowsEachOfItsFilesPutInFrontAlone"},
    {"sprites-text-menus/AnimationCache.h",
     "left: keyed on animation names; each addAnimationsWithFile reads the list again and its sheets "
     "through SpriteFrameCache",
     "left: holds frames, not files; its sheets are SpriteFrameCache's row"},
    {"3d/MeshCache.h", "ModelUpdateTest.*", "UpdatedFiles/EveryUpdatedFile.*/ModelSkinAndAnimation, */ObjModelAndMaterialLibrary"},
    {"3d/Bundle3D.h", "ModelUpdateTest.* (the open bundle)", "UpdatedFiles/EveryUpdatedFile.*/ModelSkinAndAnimation"},
    {"3d/Sprite3DMaterialCache.h", "ModelUpdateTest.*",
     "UpdatedFiles/EveryUpdatedFile.*/ModelSkinAndAnimation, */ObjModelAndMaterialLibrary"},
    {"3d/Animation3DCache.h", "ModelUpdateTest.*", "UpdatedFiles/EveryUpdatedFile.*/ModelSkinAndAnimation"},
    {"3d/MeshSkinDataCache.h", "ModelUpdateTest.*", "UpdatedFiles/EveryUpdatedFile.*/ModelSkinAndAnimation"},
    {"editor-support/studio/timeline/ActionTimelineCache.h", "TimelineUpdate.*",
     "UpdatedFiles/EveryUpdatedFile.*/Timeline"},
    {"editor-support/studio/armature/DataReaderHelper.cpp", "ArmatureUpdate.*",
     "UpdatedFiles/EveryUpdatedFile.*/ArmatureExport"},
    {"editor-support/studio/timeline/ParticleListCache.h",
     "left: lives for one read of a document, which no purge comes in the middle of",
     "left: lives for one read of a document, which no update comes in the middle of"},
    {"audio/ios/native/CDBufferManager.h", "CDBufferManagerTest.AFileWrittenAgainInPlaceIsLoadedAgainAfterAPurgeOnly",
     "UpdatedSounds.*"},
    {"audio/ios/native/CDLongAudioSource.h", "CDAudioManagerTest.MusicWrittenAgainInPlaceIsReadAgainAfterAPurgeOnly",
     "UpdatedSounds.*"},
    {"scripting/lua-bindings/manual/LuaHandleCache.h", "left: script handles by number, no file",
     "left: script handles by number, no file"},
    {"renderer/GLProgramCache.h", "left: programs by name, built from shader texts in the code",
     "left: shader texts are in the code, which an update does not bring"},
    {"renderer/GLProgramStateCache.h", "left: program states by program, no file", "left: no file"},
    {"renderer/ProgramBinaryCache.h",
     "left: keyed on a hash of the shader texts and the driver, in the caches folder an update does not write",
     "left: in the caches folder, which an update does not write"},
};

// The engine sources that hold file stamps, and the headers of classes named as caches.
std::set<std::string> fileKeyedCacheSources()
{
    // The sample resources lie in frameworks/runtime-src/res of the source tree.
    const fs::path engine = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path() / "engine";
    const std::regex cacheClass(R"(\bclass\s+\w*Cache\b\s*(:|\{|$))", std::regex::multiline);
    const std::regex heldStamps(R"(\bFileStampedEntries\s+\w+\s*;)");
    std::set<std::string> sources;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(engine))
    {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        const std::string relative = path.lexically_relative(engine).generic_string();
        if (relative.starts_with("platform/FileStampedEntries.") || relative == "platform/FileUtils.cpp")
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        // The plain searches first: the expressions are slow over the whole tree.
        const bool holdsStamps =
            body.find("FileStampedEntries ") != std::string::npos && std::regex_search(body, heldStamps);
        const bool declaresCache = path.extension() == ".h" && body.find("Cache") != std::string::npos &&
                                   std::regex_search(body, cacheClass);
        if (holdsStamps || declaresCache)
            sources.insert(relative);
    }
    return sources;
}

TEST(FileKeyedCaches, EveryCacheOfTheEngineHasARowAndEveryRowsSourceIsOne)
{
    std::set<std::string> rows;
    for (const FileKeyedCache& cache : kFileKeyedCaches)
        rows.insert(cache.source);
    const std::set<std::string> found = fileKeyedCacheSources();
    ASSERT_FALSE(found.empty()) << "the engine sources were not found";
    for (const std::string& source : found)
        EXPECT_TRUE(rows.count(source)) << source << " keeps a cache: give it a row here and a test that updates it";
    for (const std::string& source : rows)
        EXPECT_TRUE(found.count(source)) << source << " has a row but keeps no cache";
}

TEST(FileKeyedCaches, EveryRowNamesItsUpdaterTestOrWhyAGameCannotMeetIt)
{
    for (const FileKeyedCache& cache : kFileKeyedCaches)
    {
        const std::string updater = cache.updaterTestOrReason;
        EXPECT_TRUE(updater.starts_with("Updated") || updater.starts_with("left: ") ||
                    updater.starts_with("the same cache as "))
            << cache.source << ": " << updater;
    }
}

} // namespace
} // namespace tesmo::test
