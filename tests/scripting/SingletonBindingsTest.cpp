// The shared objects that scripts reach: the file utilities, the user defaults and the
// Director, with the handles that outlive a destroyed instance and the folders scripts may
// write to.

#include "scripting/BindingTestSupport.h"

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/PreferencesStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{
namespace
{

class SingletonBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        // Dropped ahead of the base teardown, so the next test's getInstance() builds a new object
        // and takes over nothing this test left in memory.
        UserDefault::destroyInstance();
        BindingTest::TearDown();
    }

    // A file in the resource root, which the default search path finds.
    void writeResource(const std::string& name, const std::string& text)
    {
        // Binary mode and the string's own length put the bytes into the file as given, zero bytes
        // included. The temporary stream closes at the end of the statement, so the file is
        // complete before a script reads it.
        std::ofstream(_root.path() + "/" + name, std::ios::binary) << text;
    }
};

TEST_F(SingletonBindingsTest, GetStringFromFileReadsUpToTheFirstZeroByte)
{
    // The length is passed because a bare literal would end at its zero byte: 5 letters + 1 zero +
    // 5 letters = 11.
    writeResource("greeting.txt", std::string("hello\0world", 11));
    EXPECT_EQ("hello", eval("return cc.FileUtils:getInstance():getStringFromFile('greeting.txt')"));
    // A missing file gives an empty string, not nil; joining nil with ".." would raise a Lua
    // error.
    EXPECT_EQ("[]", eval("return '[' .. cc.FileUtils:getInstance():getStringFromFile('missing.txt') .. ']'"));
    // select('#') counts results, so "0" means that a wrong argument gives no value at all; a
    // single nil would count as 1.
    EXPECT_EQ("0", eval("return select('#', cc.FileUtils:getInstance():getStringFromFile({}))"));
}

TEST_F(SingletonBindingsTest, UserDefaultsRoundTrip)
{
    // "ud" is a global so that the later chunks can use it. The integer setter cuts 2.9 to 2, and
    // the string setter takes the number 12 as "12".
    run("ud = cc.UserDefault:getInstance() ud:setIntegerForKey('level', 2.9) ud:setBoolForKey('sound', true) "
        "ud:setFloatForKey('volume', 0.5) ud:setDoubleForKey('score', 1/3) ud:setStringForKey('name', 12)");
    // table.concat() accepts only strings and numbers, hence tostring() around the booleans. 0.5
    // is exact even as a float, while 1/3 is compared inside Lua, where a loss of double precision
    // would show.
    EXPECT_EQ("2,true,0.5,true,12",
              eval("return table.concat({ud:getIntegerForKey('level'), "
                   "tostring(ud:getBoolForKey('sound')), ud:getFloatForKey('volume'), "
                   "tostring(ud:getDoubleForKey('score') == 1/3), ud:getStringForKey('name')}, ',')"));
    EXPECT_EQ("0,7,[]",
              eval("return ud:getIntegerForKey('absent') .. ',' .. ud:getIntegerForKey('absent', 7) "
                   ".. ',[' .. ud:getStringForKey('absent') .. ']'"));
    // A number is no boolean default.
    EXPECT_EQ("0", eval("return select('#', ud:getBoolForKey('absent', 1))"));
}

TEST_F(SingletonBindingsTest, UserDefaultStringsKeepTheirZeroBytesAndThePathNamesTheStore)
{
    // "\\0" in C++ reaches Lua as "\0", so the value is the four bytes a, 0, b, 0. The flush has
    // to come before the check below that the file exists.
    run("ud = cc.UserDefault:getInstance() ud:setStringForKey('saved', 'a\\0b\\0') ud:flush()");
    // Length and content are compared in Lua, so the zero bytes need not pass through eval(). A
    // string cut at its first zero would give a length of 1.
    EXPECT_EQ("4 true", eval("local s = ud:getStringForKey('saved') return #s .. ' ' .. tostring(s == 'a\\0b\\0')"));
    EXPECT_EQ("true", eval("return ud:getStringForKey('absent', 'x\\0y') == 'x\\0y'"));
    const std::string path = eval("return cc.UserDefault:getXMLFilePath()");
    EXPECT_EQ(PreferencesStore::standardPath(), path);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the values are in the named file";
}

TEST_F(SingletonBindingsTest, UserDefaultKeysHoldingAZeroByteAreRefused)
{
    ::testing::internal::CaptureStdout();
    // The plain 'zname' is stored first: if the second key were cut at its zero byte, it would
    // become 'zname' and overwrite 'kept' with 'cut'.
    run("ud = cc.UserDefault:getInstance() ud:setStringForKey('zname', 'kept') ud:setStringForKey('zname\\0x', 'cut') "
        "ud:setIntegerForKey('zlevel\\0', 4)");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("a key holding a zero byte is refused"), std::string::npos);
    // 'zlevel' reads 0 because the refused write did not land under the shortened key. Reads with
    // a zero byte in the key answer their defaults, 'd' and 7, even though 'zname' has a value.
    EXPECT_EQ("kept,0,d,7", eval("return table.concat({ud:getStringForKey('zname'), ud:getIntegerForKey('zlevel'), "
                                 "ud:getStringForKey('zname\\0x', 'd'), ud:getIntegerForKey('zname\\0', 7)}, ',')"));
}

TEST_F(SingletonBindingsTest, HandlesOfDestroyedSingletonsReachTheLiveInstance)
{
    run("ud = cc.UserDefault:getInstance() ud:setIntegerForKey('kept', 5) cc.UserDefault:destroyInstance()");
    // The old handle does not name a freed object: it reaches the instance made anew.
    EXPECT_EQ("5", eval("return ud:getIntegerForKey('kept')"));
    // rawequal() bypasses any __eq metamethod, so both calls must return the very same Lua value
    // and not just two that compare equal.
    EXPECT_EQ("true", eval("return rawequal(cc.FileUtils:getInstance(), cc.FileUtils:getInstance())"));
}

TEST_F(SingletonBindingsTest, DestroyingTheFileUtilitiesFromAScriptResetsThem)
{
    FileUtils* before = FileUtils::getInstance();
    // One entry is added to each list so that the reset can be seen: without it both counts below
    // would be 2.
    run("files = cc.FileUtils:getInstance() files:addSearchPath('extra') "
        "files:addSearchResolutionsOrder('hd') "
        "cc.FileUtils:destroyInstance()");
    // The loader thread may be reading through them, so they stay, back in their first state.
    EXPECT_EQ(before, FileUtils::getInstance());
    EXPECT_EQ("1 1", eval("return #files:getSearchPaths() .. ' ' .. #files:getSearchResolutionsOrder()"));
}

TEST_F(SingletonBindingsTest, ScriptsWriteOnlyInsideTheAppsFolders)
{
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // Made beforehand, so that a missing folder cannot be why a write fails.
    std::filesystem::create_directories(writable);
    const std::string inside = writable + "saved.plist";
    // Paths below the writable folder pass, also when spelled with "./". Leaving it through "..",
    // an absolute path elsewhere, a relative path and the folder itself are refused.
    const struct
    {
        std::string path;
        const char* expected;
    } cases[] = {
        {inside, "true"},
        {writable + "./other.plist", "true"},
        {writable + "../escaped.plist", "false"},
        {"/tmp/outside.plist", "false"},
        {"relative.plist", "false"},
        {writable, "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  eval("return tostring(cc.FileUtils:getInstance():writeToFile({a = 1}, '" + c.path + "'))"))
            << c.path;
    EXPECT_TRUE(std::filesystem::exists(inside));
    // The writable path ends in a slash, so the first parent_path() only strips that and the
    // second one goes up: "/a/b/" becomes "/a/b", then "/a", where "../escaped.plist" would have
    // landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(writable).parent_path().parent_path() /
                                         "escaped.plist"));
    EXPECT_EQ("false", eval("local image = cc.Image:new() return tostring(image:saveToFile('/tmp/x.png'))"));
}

TEST_F(SingletonBindingsTest, DirectorScenesAndMatrixStacks)
{
    run("director = cc.Director:getInstance()");
    EXPECT_EQ("cc.Director", eval("return tolua.type(director)"));
    // A scene is required; the stack stays empty without one.
    run("director:runWithScene(nil) director:pushScene(cc.Node:create())");
    EXPECT_EQ(nullptr, director->getRunningScene());
    EXPECT_EQ(0, director->getSceneStackSize());
    // Lua counts from 1, so the diagonal of the 16 entries is 1, 6, 11 and 16. Of the entries
    // picked here only m[1] and m[16] lie on it.
    EXPECT_EQ("1,0,0,0,0,1", eval("director:loadIdentityMatrix(1) local m = director:getMatrix(1) "
                                  "return table.concat({m[1], m[2], m[5], m[12], m[13], m[16]}, ',')"));
    // The last matrix of a stack stays, however often a script pops.
    run("director:popMatrix(0) director:popMatrix(0) director:loadMatrix(0, {2})");
    EXPECT_EQ(1u, director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
    // Only the first entry was given to loadMatrix(). m[6], the next one on the diagonal, still
    // reads 1, so a short table leaves no zeros or nils there.
    EXPECT_EQ("2,1", eval("local m = director:getMatrix(0) return m[1] .. ',' .. m[6]"));
    // Fifteen decimals tell a double from a float: 1/60 passed through a float would print
    // 0.016666667535901.
    EXPECT_EQ("0.016666666666667", eval("director:setAnimationInterval(1/60) "
                                        "return string.format('%.15f', director:getAnimationInterval())"));
}

} // namespace
} // namespace tesmo::test
