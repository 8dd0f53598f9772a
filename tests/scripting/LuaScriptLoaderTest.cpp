/*
 * Covers how a module name becomes a file and how that file is loaded. Two plain tests check the
 * helpers that turn a name into a path and package.path into prefixes; the fixture tests then
 * write scripts below a root folder and go through require or the engine. Lookup order,
 * deciphering, running once, reloading and the scripts run at engine creation are tested apart,
 * with one key and sign shared by the cipher tests.
 */
#include "scripting/lua-bindings/manual/LuaScriptLoader.h"

#include "scripting/LuaTestSupport.h"
#include "scripting/XXTEATestCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

TEST(LuaModulePath, OnlyATrailingExtensionIsDropped)
{
    // One trailing .lua or .luac goes first, then the remaining dots become slashes:
    // 'main.lua.lua' is cut to 'main.lua' and ends as 'main/lua'. Inside a name, '.lua' is an
    // ordinary part.
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"app.views.main", "app/views/main"},
        {"src/main.lua", "src/main"},
        {"src/main.luac", "src/main"},
        {"a.luax.b", "a/luax/b"},
        {"a.lua.b", "a/lua/b"},
        {"main.lua.lua", "main/lua"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(luaModulePath(c.name), c.path) << c.name;
}

TEST(LuaSearchPrefixes, EntriesAreCutBeforeTheirPattern)
{
    using Prefixes = std::vector<std::string>;
    EXPECT_EQ(luaSearchPrefixes("./?.lua"), Prefixes{""});
    EXPECT_EQ(luaSearchPrefixes("a/?.lua;./b/?.lua;/abs/?.lua"), (Prefixes{"a/", "b/", "/abs/"}));
    // An entry that doesn't end in '?.lua' stays whole. An empty entry between two separators
    // counts as an empty prefix, while a separator at the end adds none.
    EXPECT_EQ(luaSearchPrefixes("lib/?/init.lua"), Prefixes{"lib/?/init.lua"});
    EXPECT_EQ(luaSearchPrefixes("a;;b"), (Prefixes{"a", "", "b"}));
    EXPECT_EQ(luaSearchPrefixes("a;"), Prefixes{"a"});
    EXPECT_EQ(luaSearchPrefixes(""), Prefixes{});
}

class LuaScriptLoaderTest : public LuaEngineTest
{
protected:
    void writeScript(const std::string& relative, const std::string& bytes)
    {
        testing::writeBytes(_root / relative, bytes);
    }

    // Requires the module protectedly: its result as text, or "error: <message>".
    std::string require(const std::string& name)
    {
        return evalString(L, ("local ok, r = pcall(require, '" + name +
                              "') "
                              "if ok then return r end return 'error: ' .. r")
                                 .c_str());
    }

    static constexpr const char* kKey = "testkey99";
    static constexpr const char* kSign = "TESMO-SIGNED";

    // The numbers are the lengths of kKey and kSign and have to change along with them.
    void enableCipher() { _stack->setXXTEAKeyAndSign(kKey, 9, kSign, 12); }

    std::string ciphered(const std::string& source, const std::string& key = kKey)
    {
        return kSign + xxteaEncrypt(source, key);
    }
};

TEST_F(LuaScriptLoaderTest, CompiledFilesComeFirstUnderOnePrefix)
{
    writeScript("a/b/c.luac", "return 'luac'");
    writeScript("a/b/c.lua", "return 'lua'");
    writeScript("a/b/d.lua", "return 'only lua'");
    EXPECT_EQ(require("a.b.c"), "luac");
    EXPECT_EQ(require("a.b.d"), "only lua");
    const std::string missing = require("src/missing.lua");
    // Offset 7 is the length of the 'error: ' that require() puts in front, so the message has to
    // begin right there.
    EXPECT_EQ(missing.find("module 'src/missing.lua' not found"), 7u);
    EXPECT_NE(missing.find("\n\tno file 'src/missing.luac'\n\tno file 'src/missing.lua'"), std::string::npos)
        << missing;
}

TEST_F(LuaScriptLoaderTest, AnEarlierPrefixBeatsALaterCompiledFile)
{
    // The compiled form wins only within one prefix: both forms are tried under the first folder
    // before the second is looked at.
    testing::TempFolder first;
    testing::TempFolder second;
    testing::writeBytes(first / "x.lua", "return 'first'");
    testing::writeBytes(second / "x.luac", "return 'second'");
    runLua(L, ("package.path = '" + first.path() + "?.lua;" + second.path() + "?.lua'").c_str());
    EXPECT_EQ(require("x"), "first");
}

TEST_F(LuaScriptLoaderTest, AddSearchPathAppendsAnEntry)
{
    testing::TempFolder extra;
    testing::writeBytes(extra / "lib/tool.lua", "return 'tool'");
    // path() ends in a slash, which is cut here because addSearchPath adds its own '/?.lua'.
    const std::string folder = extra.path().substr(0, extra.path().size() - 1);
    _engine->addSearchPath(folder.c_str());
    EXPECT_EQ(evalString(L, "return package.path"), "./?.lua;" + folder + "/?.lua");
    EXPECT_EQ(require("lib.tool"), "tool");
}

TEST_F(LuaScriptLoaderTest, OnlyATrailingExtensionIsStrippedFromModuleNames)
{
    writeScript("a/luax/b.lua", "return 'nested'");
    writeScript("src/main.lua", "return 'main'");
    EXPECT_EQ(require("a.luax.b"), "nested");
    EXPECT_EQ(require("src/main.lua"), "main");
}

TEST_F(LuaScriptLoaderTest, CipheredScripts)
{
    enableCipher();
    writeScript("enc/good.luac", ciphered("return 'deciphered'"));
    // string.dump gives bytes that may contain zeros, so this case needs every step from
    // evalString to the loader to carry lengths instead of stopping at a zero.
    writeScript("enc/bytecode.luac",
                ciphered(evalString(L, "return string.dump(function() return 'dumped' end)")));
    writeScript("enc/short.lua", std::string(kSign) + "abcd");
    writeScript("enc/wrongkey.luac", ciphered("return 'never'", "another-key"));
    writeScript("enc/badlength.luac", ciphered("return 'never'").substr(0, 12 + 8) + "\xff\xff\xff\x7f");
    // These 8 bytes are fewer than the sign's 12, so looking for the sign has to cope with a file
    // shorter than it.
    writeScript("plain/shorter.lua", "return 1");

    EXPECT_EQ(require("enc.good"), "deciphered");
    EXPECT_EQ(require("enc.bytecode"), "dumped");
    EXPECT_EQ(require("plain.shorter"), "1");
    for (const char* name : {"enc.short", "enc.wrongkey", "enc.badlength"})
    {
        const std::string result = require(name);
        EXPECT_EQ(result.rfind("error: error loading module '" + std::string(name) + "' from file 'enc/", 0), 0u)
            << result;
        EXPECT_NE(result.find("cannot decipher the script 'enc/"), std::string::npos) << result;
        // A file that was found but can't be deciphered is a loading error; 'not found' would send
        // the reader looking for a missing file.
        EXPECT_EQ(result.find("not found"), std::string::npos) << result;
    }
}

TEST_F(LuaScriptLoaderTest, SignedFilesAreLoadedAsTheyAreWhileTheCipherIsOff)
{
    writeScript("enc/good.luac", ciphered("return 'deciphered'"));
    // With the cipher off the sign is just text that doesn't parse as Lua, and the resulting error
    // names the file.
    EXPECT_NE(require("enc.good").find("enc/good.luac"), std::string::npos);
    enableCipher();
    _stack->cleanupXXTEAKeyAndSign();
    writeScript("enc/again.luac", ciphered("return 'deciphered'"));
    EXPECT_NE(require("enc.again"), "deciphered");
}

TEST_F(LuaScriptLoaderTest, FilesRunOnceAndErrorsLeaveAnEmptyStack)
{
    writeScript("counter.lua", "count = (count or 0) + 1 return count");
    writeScript("src/bad.lua", "error('inside')");
    runLua(L, "messages = {} function __G__TRACKBACK__(m) messages[#messages + 1] = m end");

    // The second run finds the module already loaded and still returns 0, so count stays 1.
    EXPECT_EQ(_engine->executeScriptFile("counter.lua"), 0);
    EXPECT_EQ(_engine->executeScriptFile("counter.lua"), 0);
    EXPECT_EQ(evalString(L, "return count"), "1");

    EXPECT_EQ(_engine->executeScriptFile("src/bad.lua"), 0);
    EXPECT_EQ(_engine->executeScriptFile("src/bad.lua"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(evalString(L, "return messages[1]:match('src/bad.lua') .. ' ' .. messages[1]:match('inside')"),
              "src/bad.lua inside");

    // A name that would break a quoted chunk is only a name.
    EXPECT_EQ(_engine->executeScriptFile("x\") count = 100 --"), 0);
    EXPECT_EQ(evalString(L, "return count"), "1");
}

TEST_F(LuaScriptLoaderTest, ReloadRunsAModuleAgain)
{
    writeScript("counter.lua", "count = (count or 0) + 1 return count");
    EXPECT_EQ(_engine->executeScriptFile("counter"), 0);
    // One run by executeScriptFile and one by reload make 2; an empty or null name is refused with
    // 1.
    EXPECT_EQ(_engine->reload("counter"), 0);
    EXPECT_EQ(evalString(L, "return count"), "2");
    EXPECT_EQ(_engine->reload(""), 1);
    EXPECT_EQ(_engine->reload(nullptr), 1);
}

TEST_F(LuaScriptLoaderTest, ASyntaxErrorIsTheLoadersResult)
{
    writeScript("broken.lua", "return (");
    const std::string result = require("broken");
    EXPECT_NE(result.find("broken.lua"), std::string::npos) << result;
    // The word is also part of 'unexpected', so either wording of the parser's message passes.
    EXPECT_NE(result.find("expected"), std::string::npos) << result;
}

TEST_F(LuaScriptLoaderTest, TheEngineRunsTheCompatibilityScriptsWhenCreated)
{
    // The fixture's engine was created before these scripts existed, so it is replaced. Each
    // script after the first appends to the global set before it, and a changed order would give
    // another text or fail on nil. L isn't updated here, hence the state is asked of the new
    // engine.
    ScriptEngineManager::getInstance()->removeScriptEngine();
    writeScript("DeprecatedEnum.lua", "order = 'enum'");
    writeScript("DeprecatedClass.lua", "order = order .. ' class'");
    writeScript("Deprecated.lua", "order = order .. ' api'");
    FileUtils::destroyInstance();
    _engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(_engine);
    EXPECT_EQ(evalString(_engine->getLuaStack()->getLuaState(), "return order"), "enum class api");
}

} // namespace
} // namespace tesmo::test
