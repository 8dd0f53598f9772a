/*
 * Runs small Lua chunks that call createDownloadDir, deleteDownloadDir and addSearchPath, then
 * compares the text each returns with what is really on disk or in the search paths. The fixture
 * gives each test an absent download folder and a file outside it, whose survival shows that a
 * deletion stayed within bounds. The last test also asks isAllowedSearchPath directly, without
 * going through Lua.
 */
#include "DownloadDirectoryFunctions.h"

#include "RuntimeFixture.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

class DownloadDirectoryFunctionsTest : public RuntimeFixture
{
protected:
    // The base set-up must run first: it sets the environment and destroys the old FileUtils, so
    // the paths read here come from a fresh one.
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        register_assetsmanager_test_sample(L);
        downloads = downloadDirectoryPath();
        fs::remove_all(downloads);
        outside = FileUtils::getInstance()->getWritablePath() + "keep-me";
        std::ofstream(outside) << "kept";
    }

    void TearDown() override
    {
        fs::remove_all(downloads);
        fs::remove(outside);
        RuntimeFixture::TearDown();
    }

    // Runs a chunk and returns its first result as text; "<nil>" for nil, "<none>" for no result.
    std::string run(const std::string& chunk)
    {
        const int top = lua_gettop(L);
        // A chunk that fails to load and one that fails while running both leave their message on
        // top of the stack, so one branch serves both.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        {
            std::string message = lua_tostring(L, -1);
            lua_settop(L, top);
            return "<error " + message + ">";
        }
        std::string result = "<none>";
        // Nil is tested first because lua_tostring gives a null pointer for it, which std::string
        // can't take. The text is copied before the stack is cut back.
        if (lua_gettop(L) > top)
            result = lua_isnil(L, top + 1) ? "<nil>" : lua_tostring(L, top + 1);
        lua_settop(L, top);
        return result;
    }

    lua_State* L = nullptr;
    std::string downloads;
    std::string outside;
};

TEST_F(DownloadDirectoryFunctionsTest, CreateTwiceGivesTheSameOwnPrivateFolder)
{
    EXPECT_EQ(run("return createDownloadDir()"), downloads);
    EXPECT_EQ(run("return createDownloadDir()"), downloads);
    struct stat info
    {
    };
    // lstat doesn't follow links, so a link to a directory would fail the next check.
    ASSERT_EQ(lstat(downloads.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(run("return createDownloadDir(1)"), "<none>");
}

TEST_F(DownloadDirectoryFunctionsTest, CreateRefusesWhatIsNotItsFolder)
{
    // The link leads to a real directory, so a check that followed links would accept it.
    fs::create_symlink(fs::temp_directory_path(), downloads);
    EXPECT_EQ(run("return createDownloadDir()"), "<nil>");
    fs::remove(downloads);
    std::ofstream(downloads) << "a file";
    EXPECT_EQ(run("return createDownloadDir()"), "<nil>");
}

TEST_F(DownloadDirectoryFunctionsTest, DeleteRemovesOnlyInsideTheDownloadFolder)
{
    ASSERT_EQ(run("return createDownloadDir()"), downloads);
    fs::create_directories(downloads + "/pack/inner");
    std::ofstream(downloads + "/pack/inner/file") << "x";
    // A link inside leading out: deleting through it or the link itself leaves its target alone.
    fs::create_symlink(fs::path(outside).parent_path(), downloads + "/out");

    // The last entry shares the folder's leading characters but is a sibling, so comparing plain
    // prefixes would let it through.
    for (const std::string& refused : {outside, downloads + "/../keep-me", downloads + "/out/keep-me",
                                       std::string(""), std::string("keep-me"), downloads + "-other"})
    {
        EXPECT_EQ(run("return deleteDownloadDir('" + refused + "')"), "<none>");
        EXPECT_TRUE(fs::exists(outside)) << refused;
        EXPECT_TRUE(fs::exists(downloads + "/pack/inner/file")) << refused;
    }

    run("deleteDownloadDir('" + downloads + "/out')");
    // symlink_status looks at the link itself; exists on the path would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(downloads + "/out")));
    EXPECT_TRUE(fs::exists(outside));

    run("deleteDownloadDir('" + downloads + "/pack')");
    EXPECT_FALSE(fs::exists(downloads + "/pack"));
    run("deleteDownloadDir('" + downloads + "')");
    EXPECT_FALSE(fs::exists(downloads));
    run("deleteDownloadDir('" + downloads + "')"); // gone already: nothing happens
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(DownloadDirectoryFunctionsTest, AddSearchPathPutsAFolderFirstForRequire)
{
    // Both folders hold a module of the same name, and the returned word tells which one require
    // found.
    writeScript("shadowed.lua", "return 'bundle'\n");
    ASSERT_EQ(run("return createDownloadDir()"), downloads);
    std::ofstream(downloads + "/shadowed.lua") << "return 'download'\n";
    forgetModule("shadowed");

    EXPECT_EQ(run("return require('shadowed')"), "bundle");
    forgetModule("shadowed");
    run("addSearchPath('" + downloads + "')"); // one argument changes nothing
    EXPECT_EQ(run("return require('shadowed')"), "bundle");
    forgetModule("shadowed");

    run("addSearchPath('" + downloads + "', true)");
    // rfind from position 0 is a starts-with test, so a slash added at the end still passes.
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().front().rfind(downloads, 0), 0u);
    EXPECT_EQ(run("return require('shadowed')"), "download");
    forgetModule("shadowed");
}

TEST_F(DownloadDirectoryFunctionsTest, AddSearchPathRefusesFoldersOutsideTheApp)
{
    const std::vector<std::string> before = FileUtils::getInstance()->getSearchPaths();
    // The last path begins in "src" but ends two levels above the folder holding it.
    for (const char* refused : {"/etc", "../..", "/tmp/../etc", "src/../../.."})
    {
        run(std::string("addSearchPath('") + refused + "', true)");
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), before) << refused;
    }
    EXPECT_TRUE(isAllowedSearchPath("src"));
    EXPECT_TRUE(isAllowedSearchPath(root.string() + "/src"));
    EXPECT_TRUE(isAllowedSearchPath(FileUtils::getInstance()->getCachesPath() + "x"));
}

} // namespace
} // namespace tesmo::test
