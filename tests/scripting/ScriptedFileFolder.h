#pragma once

// A folder of files a test writes, on the search paths, with the Lua engine set up to ask for
// them as a game's scripts do; the armature registry is empty at the start and at the end, and
// sounds, fonts and the autorelease pool are let go at the end.

#include "support/FontTestFolder.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/FontAtlasCache.h"

#include <string>

namespace tesmo::test
{

class ScriptedFileFolder : public FontTestFolder
{
protected:
    void SetUp() override
    {
        FontTestFolder::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        studio::ArmatureDataManager::destroyInstance();
    }

    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        audio::SimpleAudioEngine::end();
        FontAtlasCache::purgeCachedData();
        studio::ArmatureDataManager::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontTestFolder::TearDown();
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }
    std::string full(const std::string& name) const { return (folder / name).string(); }

    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace tesmo::test
