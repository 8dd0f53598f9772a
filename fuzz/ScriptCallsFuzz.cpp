// Runs each input as a sequence of bound calls on the real Lua stack while a Director draws a
// scene offscreen: objects of every bound class made through their creators, every bound
// function called with values of the kinds it takes (and now and then of others), Lua functions
// as handlers that run steps themselves, children added and removed, retains and releases,
// frames, touches and garbage collection. The step machine is ScriptCalls/driver.lua; its
// catalogue of classes, functions and argument kinds is generated from the binding tables.
//
// The clock is stepped and nothing is drawn from outside the input, so an input always takes the
// same path; what an input leaves (scenes, timers, listeners, retains, caches, settings) is undone
// before the next. With -print_final_stats=1 the run ends with the share of bound functions it
// called, per module group. SCRIPT_CALLS_DEEPEST=1 lets its chains of nodes, widgets, sequences,
// arrays and bones reach 30,000 and 100,000 links, past the 4,000 of a plain run. Its chains of
// chains add each other from their deepest nodes' enter and exit handlers, so handler levels and
// depth of tree spend the stack together.
//
// Everything, from the set-up to the last input, runs on one thread whose stack is as small as a
// phone's main thread (SCRIPT_CALLS_STACK_KB, 1024 unless set), so a recursion that would end on
// a desktop's 8 MB shows; the GL context is made there, so all GL work happens there.
#include "FuzzRequire.h"
#include "ScriptCallsCatalogue.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "core/ScriptEngineManager.h"
#include "3d/Animation3DCache.h"
#include "3d/MeshCache.h"
#include "3d/Sprite3DMaterialCache.h"
#include "actions/ActionManager.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/UserDefault.h"
#include "platform/ios/GLView.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/ScriptGLState.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptLinkSetters.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <GLES2/gl2.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/time.h>

using tesmo::fuzz::require;

namespace
{

constexpr float kViewWidth = 320.0f;
constexpr float kViewHeight = 480.0f;
constexpr long long kFrameMicroseconds = 16667;
constexpr size_t kDefaultStackKilobytes = 1024;

// One long-lived thread of a chosen stack size that runs the jobs handed to it, one at a time,
// while the caller waits.
class SmallStackThread
{
public:
    explicit SmallStackThread(size_t stackBytes)
    {
        pthread_attr_t attributes;
        require(pthread_attr_init(&attributes) == 0);
        require(pthread_attr_setstacksize(&attributes, stackBytes) == 0);
        pthread_t thread;
        require(pthread_create(&thread, &attributes, &SmallStackThread::loop, this) == 0);
        pthread_attr_destroy(&attributes);
        pthread_detach(thread);
    }

    void run(const std::function<void()>& job)
    {
        std::unique_lock lock(mutex_);
        job_ = &job;
        changed_.notify_all();
        changed_.wait(lock, [this] { return job_ == nullptr; });
    }

private:
    static void* loop(void* self)
    {
        // libFuzzer's unit timer is read on the thread that called it, which waits here meanwhile.
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        auto* thread = static_cast<SmallStackThread*>(self);
        std::unique_lock lock(thread->mutex_);
        for (;;)
        {
            thread->changed_.wait(lock, [thread] { return thread->job_ != nullptr; });
            (*thread->job_)();
            thread->job_ = nullptr;
            thread->changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
};

SmallStackThread* g_thread = nullptr;

size_t stackBytes()
{
    const char* kilobytes = std::getenv("SCRIPT_CALLS_STACK_KB");
    const long chosen = kilobytes != nullptr ? std::strtol(kilobytes, nullptr, 10) : 0;
    return (chosen > 0 ? static_cast<size_t>(chosen) : kDefaultStackKilobytes) * 1024;
}

struct Harness
{
    std::filesystem::path folder;
    tesmo::Director* director = nullptr;
    tesmo::GLView* view = nullptr;
    tesmo::Scheduler* scheduler = nullptr;
    tesmo::ActionManager* actionManager = nullptr;
    tesmo::EventDispatcher* eventDispatcher = nullptr;
    lua_State* L = nullptr;
    int driver = LUA_NOREF;
    long long clockMicroseconds = 1000000;
    bool finalStats = false;
    bool runEnded = false;
};

Harness g_harness;

// The game's application object, which scripts ask about the device.
class FuzzApplication final : public tesmo::Application
{
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void writeText(const std::string& name, const std::string& text)
{
    std::ofstream(g_harness.folder / name, std::ios::binary) << text;
}

void writeImage(const std::string& name, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * 37) & 0xFF);
    auto* image = new tesmo::Image();
    require(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false));
    require(image->saveToFile((g_harness.folder / name).string(), false));
    image->release();
}

// The files the input's strings may name: an image, a sprite sheet over it, a bitmap font, a char
// map, a model and a tile map.
void writeResources()
{
    writeImage("fuzz.png", 32, 32);
    writeImage("chars.png", 80, 16);
    writeText("sheet.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
              "<key>a.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key>"
              "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict>"
              "<key>b.png</key><dict><key>frame</key><string>{{16,0},{16,16}}</string><key>offset</key>"
              "<string>{0,0}</string><key>rotated</key><true/><key>sourceSize</key><string>{16,16}</string></dict>"
              "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
              "<string>fuzz.png</string></dict></dict></plist>");
    std::string font = "info face=\"Fuzz\" size=8\ncommon lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\n"
                       "page id=0 file=\"fuzz.png\"\nchars count=4\n";
    const char letters[] = "ab 1";
    for (int i = 0; i < 4; ++i)
        font += "char id=" + std::to_string(static_cast<int>(letters[i])) + " x=" + std::to_string(i * 8) +
                " y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=8 page=0\n";
    font += "kernings count=1\nkerning first=97 second=98 amount=-1\n";
    writeText("font.fnt", font);
    writeText("model.obj", "v 0 0 0\nv 16 0 0\nv 0 16 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n");
    writeText("map.tmx",
              "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"4\" height=\"4\" "
              "tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" "
              "tileheight=\"16\"><image source=\"fuzz.png\" width=\"32\" height=\"32\"/></tileset>"
              "<layer name=\"ground\" width=\"4\" height=\"4\"><data encoding=\"csv\">"
              "1,2,3,4,0,1,2,3,4,0,1,2,3,4,0,1</data></layer><objectgroup name=\"things\">"
              "<object name=\"spot\" x=\"8\" y=\"8\" width=\"16\" height=\"16\"/></objectgroup></map>");
    // The readers' inputs: a node tree, a layout, armatures, models, a Builder document and a scene.
    for (const ScriptCallsResource* resource = kScriptCallsResources; resource->name != nullptr; ++resource)
        writeText(resource->name, std::string(resource->bytes, resource->size));
}

// The strings of the pool: the resource files first, then a missing file and plain texts, then the
// readers' inputs and names found in them.
const char* const kPoolStrings[] = {
        "fuzz.png", "sheet.plist", "a.png", "font.fnt", "map.tmx", "chars.png", "model.obj", "b.png", "ground", "missing.png",
        "", "abc", "name", "spot", "0123", "Arial", "ab 1", "things", "fuzz", "missing.plist", "1", "a\nb",
        "tree.json", "layout.json", "armature.json", "armature.xml", "model.c3t", "model.c3b", "doc.ccbi", "scene.json",
        "hero", "arm", "body", "run", "walk", "Intro", "onDone", "cc.Node", "cc.Sprite", "ccui.Widget", "CCArray",
        // Events a listener may serve by calling what raised them.
        "director_projection_changed", "director_after_draw",
};

void setStrings(lua_State* L)
{
    const auto& strings = kPoolStrings;
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_harness.driver);
    lua_getfield(L, -1, "setStrings");
    lua_newtable(L);
    int index = 1;
    for (const char* text : strings)
    {
        lua_pushstring(L, text);
        lua_rawseti(L, -2, index++);
    }
    require(lua_pcall(L, 1, 0, 0) == 0);
    lua_pop(L, 1);
}

int hostFrames(lua_State* L)
{
    const int count = static_cast<int>(luaL_checknumber(L, 1));
    for (int frame = 0; frame < count; ++frame)
        g_harness.director->mainLoop();
    return 0;
}

// touch(phase, id, x, y): phase 0 begins, 1 moves, 2 ends, 3 cancels.
int hostTouch(lua_State* L)
{
    const int phase = static_cast<int>(luaL_checknumber(L, 1));
    const intptr_t ids[] = {static_cast<intptr_t>(luaL_checknumber(L, 2))};
    const float xs[] = {static_cast<float>(luaL_checknumber(L, 3))};
    const float ys[] = {static_cast<float>(luaL_checknumber(L, 4))};
    tesmo::GLView* view = g_harness.view;
    switch (phase)
    {
    case 0: view->handleTouchesBegin(1, ids, xs, ys); break;
    case 1: view->handleTouchesMove(1, ids, xs, ys); break;
    case 2: view->handleTouchesEnd(1, ids, xs, ys); break;
    default: view->handleTouchesCancel(1, ids, xs, ys); break;
    }
    return 0;
}

int hostSceneStackSize(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(g_harness.director->getSceneStackSize()));
    return 1;
}

void loadDriver(lua_State* L)
{
    require(luaL_loadbuffer(L, kScriptCallsCatalogue, sizeof kScriptCallsCatalogue - 1, "catalogue") == 0);
    require(lua_pcall(L, 0, 1, 0) == 0);
    if (luaL_loadbuffer(L, kScriptCallsDriver, sizeof kScriptCallsDriver - 1, "driver") != 0)
    {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_insert(L, -2);
    lua_newtable(L);
    lua_pushboolean(L, std::getenv("SCRIPT_CALLS_TRACE") != nullptr);
    lua_setfield(L, -2, "tracing");
    lua_pushboolean(L, std::getenv("SCRIPT_CALLS_DEEPEST") != nullptr);
    lua_setfield(L, -2, "deepest");
    lua_pushcfunction(L, hostFrames);
    lua_setfield(L, -2, "frames");
    lua_pushcfunction(L, hostTouch);
    lua_setfield(L, -2, "touch");
    lua_pushcfunction(L, hostSceneStackSize);
    lua_setfield(L, -2, "sceneStackSize");
    if (lua_pcall(L, 2, 1, 0) != 0)
    {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    g_harness.driver = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Calls driver[name](argument) protected; false with the message printed when it raised.
bool callDriver(const char* name, const uint8_t* data = nullptr, size_t size = 0)
{
    lua_State* L = g_harness.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_harness.driver);
    lua_getfield(L, -1, name);
    int arguments = 0;
    if (data != nullptr || size > 0)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        arguments = 1;
    }
    const bool ok = lua_pcall(L, arguments, 0, 0) == 0;
    if (!ok)
        std::fprintf(stderr, "ScriptCalls: the driver's %s raised: %s\n", name, lua_tostring(L, -1));
    lua_settop(L, 0);
    return ok;
}

void printReport()
{
    lua_State* L = g_harness.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_harness.driver);
    lua_getfield(L, -1, "report");
    if (lua_pcall(L, 0, 1, 0) == 0)
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_settop(L, 0);
}

void useSteppedClock()
{
    g_harness.clockMicroseconds = 1000000;
    g_harness.director->setClock(
        [](timeval* now)
        {
            now->tv_sec = static_cast<time_t>(g_harness.clockMicroseconds / 1000000);
            now->tv_usec = static_cast<suseconds_t>(g_harness.clockMicroseconds % 1000000);
            g_harness.clockMicroseconds += kFrameMicroseconds;
            return true;
        });
}

// The pixel store and pixel buffers as a new context has them, through the engine's cache, which
// remembers what scripts set there.
void restorePixelStore()
{
    for (const GLenum setting : {0x0CF2u, 0x0CF3u, 0x0CF4u, 0x0D02u, 0x0D03u, 0x0D04u})
        tesmo::GL::pixelStore(setting, 0);
    tesmo::GL::pixelStore(GL_UNPACK_ALIGNMENT, 4);
    tesmo::GL::pixelStore(GL_PACK_ALIGNMENT, 4);
    for (const GLenum target : {0x88EBu, 0x88ECu})
        tesmo::GL::bindBuffer(target, 0);
}

// The view's frame (and with it the design size) as the harness made it: an input may set others.
void restoreFrameSize()
{
    g_harness.view->setFrameSize(kViewWidth, kViewHeight);
}

// Puts GL back as the engine's state cache takes it after a new context: a script's raw calls (or
// a node's own GL work) may leave arrays switched on that point into memory long gone, buffers,
// tests and masks that the cache does not know of.
void restoreGL()
{
    // What a script changed that the engine puts back goes back first, as the next frame would.
    tesmo::GL::ScriptGLState::putBack();
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    tesmo::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glUseProgram(0);
    for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                    GL_POLYGON_OFFSET_FILL, GL_DITHER})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFF);
    restorePixelStore();
    glActiveTexture(GL_TEXTURE0);
    tesmo::GL::invalidateStateCache();
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Puts back what a script may have changed on the Director, its parts, its caches and the file
// lookup, so that the next input starts from the same state: a crash file is a reproduction.
void restoreEngine()
{
    tesmo::Director* director = g_harness.director;
    if (director->getOpenGLView() != g_harness.view)
        director->setOpenGLView(g_harness.view);
    if (director->getScheduler() != g_harness.scheduler)
        director->setScheduler(g_harness.scheduler);
    if (tesmo::ActionManager* replaced = director->getActionManager(); replaced != g_harness.actionManager)
    {
        // Its actions may hold nodes that hold it, out of any later input's reach.
        if (replaced != nullptr)
            replaced->removeAllActions();
        director->setActionManager(g_harness.actionManager);
    }
    if (director->getEventDispatcher() != g_harness.eventDispatcher)
        director->setEventDispatcher(g_harness.eventDispatcher);
    g_harness.eventDispatcher->setEnabled(true);
    restoreFrameSize();
    g_harness.scheduler->setTimeScale(1.0f);
    director->setNotificationNode(nullptr);
    director->setDisplayStats(false);
    director->setContentScaleFactor(1.0f);
    director->setDefaultValues();
    director->setProjection(tesmo::Director::Projection::DEFAULT);
    director->setDepthTest(false);
    director->resume();
    director->setNextDeltaTimeZero(false);
    useSteppedClock();

    const intptr_t ids[] = {0, 1, 2};
    const float zeros[] = {0.0f, 0.0f, 0.0f};
    g_harness.view->handleTouchesCancel(3, ids, zeros, zeros);

    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    files->setFilenameLookupDictionary({});
    files->setSearchResolutionsOrder({""});
    files->setSearchPaths({g_harness.folder.string()});
    files->purgeCachedEntries();
    tesmo::UserDefault::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(g_harness.folder / "data", ignored);

    // A fresh scene alone on the stack; the next passes run the old one's exit and drain the pool.
    director->popToRootScene();
    director->mainLoop();
    director->replaceScene(tesmo::Scene::create());
    // Work the input left outside the tree: listeners, timers and actions of objects it lost track
    // of, which would otherwise run in the inputs after it.
    g_harness.eventDispatcher->removeAllEventListeners();
    g_harness.scheduler->unscheduleAllWithMinPriority(tesmo::Scheduler::PRIORITY_NON_SYSTEM_MIN);
    g_harness.actionManager->removeAllActions();
    restoreGL();
    director->mainLoop();
    director->mainLoop();
    tesmo::SpriteFrameCache::getInstance()->removeSpriteFrames();
    tesmo::AnimationCache::destroyInstance();
    tesmo::Animation3DCache::destroyInstance();
    tesmo::MeshCache::destroyInstance();
    tesmo::Sprite3DMaterialCache::destroyInstance();
    tesmo::GLProgramStateCache::getInstance()->removeAllGLProgramState();
    director->purgeCachedData();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

// SCRIPT_CALLS_DUMP=<file>: writes the machine's numbering for the seed encoder.
void dumpNumbering(const char* path)
{
    lua_State* L = g_harness.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_harness.driver);
    lua_getfield(L, -1, "dump");
    require(lua_pcall(L, 0, 1, 0) == 0);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::ofstream(path, std::ios::binary).write(text, static_cast<std::streamsize>(length));
    lua_settop(L, 0);
}

bool wantsFinalStats(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-print_final_stats=1") == 0)
            return true;
    return false;
}

} // namespace

// Fontconfig keeps what it learns about a font name for the life of the process; every name of the
// pool is looked up once here, so that no input is charged with those blocks as a leak.
void warmFontLookups()
{
    for (const char* name : kPoolStrings)
    {
        tesmo::Label* label = tesmo::Label::createWithSystemFont("ab", name, 12.0f);
        if (label != nullptr)
            label->getContentSize();
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Fontconfig fills caches of its own the first time an input's label asks for a name or a face,
// in blocks it keeps without a pointer LeakSanitizer can follow; the check runs after every input,
// so those show as leaks of the input that came first. Every block named here is allocated inside
// fontconfig itself.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The process ends as a game's run does: the Director ends, then the scripts' state closes. What
// a script loop keeps alive until then (a timeline whose handler names it, a node and the action
// manager it holds) is given back, so the leak check at exit finds only what the engine lost.
static void endRun()
{
    if (g_harness.finalStats)
        printReport();
    g_harness.director->end();
    g_harness.director->mainLoop();
    tesmo::ScriptEngineManager::destroyInstance();
}

// The end of the run must come before the destructors of the statics an input made first (the
// engine's registries and caches), and exit handlers run in the reverse order of their
// registration: so it is registered again after every input, and runs once.
static void registerEndOfRun()
{
    std::atexit(
        []
        {
            if (!std::exchange(g_harness.runEnded, true))
                g_thread->run(endRun);
        });
}

// Runs on the small-stack thread; true when the run ends here (the numbering was asked for).
static bool initialize(bool finalStats)
{
    // The headless set-up of the tests, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

    char folder[] = "/tmp/script-calls-fuzz-XXXXXX";
    require(mkdtemp(folder) != nullptr);
    g_harness.folder = folder;
    setenv("XDG_DATA_HOME", (g_harness.folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_harness.folder / "cache").c_str(), 1);
    setenv("TESMO_RESOURCE_ROOT", folder, 1);

    // Kept to the end of the process, as a game's is.
    static auto* application = new FuzzApplication();
    (void)application;
    g_harness.director = tesmo::Director::getInstance();
    useSteppedClock();
    g_harness.view = tesmo::GLView::createWithRect("ScriptCallsFuzz", tesmo::Rect(0, 0, kViewWidth, kViewHeight));
    require(g_harness.view != nullptr && g_harness.view->isOpenGLReady());
    g_harness.director->setOpenGLView(g_harness.view);
    // The harness keeps the parts a script may swap out, so it can put them back.
    g_harness.view->retain();
    g_harness.scheduler = g_harness.director->getScheduler();
    g_harness.scheduler->retain();
    g_harness.actionManager = g_harness.director->getActionManager();
    g_harness.actionManager->retain();
    g_harness.eventDispatcher = g_harness.director->getEventDispatcher();
    g_harness.eventDispatcher->retain();

    writeResources();
    tesmo::FileUtils::getInstance()->setSearchPaths({g_harness.folder.string()});

    tesmo::LuaEngine* engine = tesmo::LuaEngine::getInstance();
    tesmo::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    g_harness.L = engine->getLuaStack()->getLuaState();
    loadDriver(g_harness.L);
    setStrings(g_harness.L);
    if (const char* dumpPath = std::getenv("SCRIPT_CALLS_DUMP"))
    {
        dumpNumbering(dumpPath);
        return true;
    }

    warmFontLookups();
    g_harness.director->runWithScene(tesmo::Scene::create());
    // The first input starts from the state every later one starts from.
    restoreEngine();
    g_harness.finalStats = finalStats;
    registerEndOfRun();
    return false;
}

static void runInput(const uint8_t* data, size_t size)
{
    // Collection happens at the input's own steps and between inputs, never at a moment the
    // allocator's history picks.
    lua_gc(g_harness.L, LUA_GCSTOP, 0);
    callDriver("run", data, size);
    callDriver("reset");
    lua_gc(g_harness.L, LUA_GCRESTART, 0);
    restoreEngine();
    lua_gc(g_harness.L, LUA_GCCOLLECT, 0);
    // Parents and owners the input set on objects it no longer has are given back now, so no later
    // input (nor the leak check at the end) finds them held.
    tesmo::bindings::ScriptLinkSetters::sweep();
    registerEndOfRun();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Kept to the end of the process, which ends with it waiting for a job.
    g_thread = new SmallStackThread(stackBytes());
    const bool finalStats = wantsFinalStats(*argc, *argv);
    bool ends = false;
    g_thread->run([&] { ends = initialize(finalStats); });
    if (ends)
        std::exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_thread->run([data, size] { runInput(data, size); });
    return 0;
}
