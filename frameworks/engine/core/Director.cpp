/*
 * Runs the engine's frame and owns the services it needs: scheduler, actions, events, renderer,
 * texture cache, view and scene stack. init makes the services, setOpenGLView adds the GL side,
 * and drawScene then updates, switches scenes, visits the nodes and renders. Scene calls only
 * change the stack and note the next scene; setNextScene carries the switch out inside a frame.
 * Reentry guards keep a handler from starting a frame or a projection change inside the one under
 * way. purgeDirector takes everything down in a fixed order and gives up the Director itself last.
 */
#include "core/Director.h"

#include "3d/Animation3DCache.h"
#include "3d/Bundle3D.h"
#include "3d/MeshCache.h"
#include "3d/MeshSkinDataCache.h"
#include "3d/Sprite3DMaterialCache.h"
#include "actions/ActionManager.h"
#include "core/Configuration.h"
#include "core/Console.h"
#include "core/DisplayLinkDirector.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/PoolManager.h"
#include "core/ReentryGuard.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "core/StatsImageAhead.h"
#include "core/StringUtils.h"
#include "core/math/ViewConversion.h"
#include "effects/GridSurfacePool.h"
#include "effects/TransitionScene.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/UserDefault.h"
#include "platform/ios/GLView.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/FrameClear.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderTexture.h"
#include "renderer/Renderer.h"
#include "renderer/ScriptGLState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/FontFreeType.h"
#include "sprites-text-menus/LabelAtlas.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>

namespace tesmo
{

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

// Set by createInstance and cleared by the destructor, so it does not dangle once the shared
// Director is gone.
Director* Director::s_sharedDirector = nullptr;

namespace
{

// The defaults of the configuration keys the director reads.
constexpr double kDefaultFramesPerSecond = 60.0;
constexpr bool kDefaultDisplayStats = false;
constexpr const char* kDefaultProjection = "3d";
constexpr const char* kDefaultPixelFormatForPNG = "rgba8888";
constexpr bool kDefaultPVRv2HasAlphaPremultiplied = false;

// The statistics overlay's digit image: cells of 12 x 32 pixels from "." on, cached
// under its own key.
constexpr const char* kStatsImageKey = "/cc_fps_images";

// The view the statistics labels were last made in (the Director is one at a time); compared,
// never followed.
const GLView* gStatsLabelsView = nullptr;

constexpr int kStatsCellWidth = 12;
constexpr int kStatsCellHeight = 32;
constexpr int kStatsFirstCharacter = '.';
constexpr float kStatsLineSpacing = 22.0f;
// The overlay refreshes its frame rate at most ten times a second.
constexpr float kStatsRefreshInterval = 0.1f;
// Four frames a second while paused: the picture is still drawn, but at little cost.
constexpr double kPausedAnimationInterval = 1.0 / 4.0;
constexpr size_t kSceneStackReserve = 15;

bool readSystemClock(timeval* now)
{
    return gettimeofday(now, nullptr) == 0;
}

// Puts value in a field that owns one reference. The new object is retained before the old one is
// released, so it survives even if the old one held the last other reference to it. Null empties
// the field, and the same pointer again changes nothing.
template<class T>
void replaceRetained(T*& field, T* value)
{
    if (field == value)
        return;
    if (value != nullptr)
        value->retain();
    if (field != nullptr)
        field->release();
    field = value;
}

// The event is made once and dispatched again in every frame, so no frame allocates one. The
// Director owns it and deletes it in its destructor; listeners find the Director in the user data.
EventCustom* createDirectorEvent(const char* name, Director* director)
{
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

} // namespace

Director* Director::createInstance()
{
    // The shared pointer is set before init runs, so that code reached from init already finds the
    // Director through getInstanceIfCreated.
    s_sharedDirector = new DisplayLinkDirector();
    s_sharedDirector->init();
    return s_sharedDirector;
}

// Does not create a Director: null before createInstance and again after the destructor, so
// callers have to check.
Director* Director::getInstanceIfCreated()
{
    return s_sharedDirector;
}

Director::Director() = default;

// Reads the configuration, falling back on the defaults above for keys that are missing. A
// projection or pixel format text that matches none of the known words leaves the setting as it
// was.
void Director::setDefaultValues()
{
    const Configuration* configuration = Configuration::getInstance();
    double framesPerSecond = configuration->getValue("tesmo.fps", Value(kDefaultFramesPerSecond)).asDouble();
    // Written as a negation so that NaN fails it too, along with zero and negative rates. A rate
    // of 30 gives an interval of 1/30, about 0.033 seconds.
    if (!(framesPerSecond > 0.0))
        framesPerSecond = kDefaultFramesPerSecond;
    _animationInterval = _oldAnimationInterval = 1.0 / framesPerSecond;
    _displayStats = configuration->getValue("tesmo.display_fps", Value(kDefaultDisplayStats)).asBool();

    const std::string projection =
        configuration->getValue("tesmo.gl.projection", Value(kDefaultProjection)).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pixelFormat =
        configuration->getValue("tesmo.texture.pixel_format_for_png", Value(kDefaultPixelFormatForPNG))
            .asString();
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    Texture2D::PVRImagesHavePremultipliedAlpha(configuration
                                                   ->getValue("tesmo.texture.pvrv2_has_alpha_premultiplied",
                                                              Value(kDefaultPVRv2HasAlphaPremultiplied))
                                                   .asBool());
}

bool Director::init()
{
    // A second run would drop the scheduler, renderer, caches and scenes it made the first time.
    if (_scheduler != nullptr)
    {
        log("Director: init is refused on a director already initialised");
        return false;
    }
    // Comes before the services are made, so that they start with the configured settings in
    // place.
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = _frames = 0;
    _scenesStack.reserve(kSceneStackReserve);
    _lastUpdate = timeval{};
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    noteHalfWinSize();
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    // Actions advance through the scheduler: drawScene calls only the scheduler's update, and that
    // reaches the action manager.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new EventDispatcher();

    _eventAfterDraw = createDirectorEvent(EVENT_AFTER_DRAW, this);
    _eventAfterVisit = createDirectorEvent(EVENT_AFTER_VISIT, this);
    _eventAfterUpdate = createDirectorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = createDirectorEvent(EVENT_PROJECTION_CHANGED, this);

    _textureCache = new TextureCache();
    resetMatrixStack();

    _renderer = new Renderer();

    _console = new Console();
    _console->setScheduler(_scheduler);
    Console::setActiveConsole(_console);
    return true;
}

// Releases what purgeDirector has not already let go. The pointers purgeDirector has emptied are
// null here, so nothing is released twice, and each check also covers a Director whose init never
// ran.
Director::~Director()
{
    releaseStatsLabels();
    if (_runningScene != nullptr)
        _runningScene->release();
    _runningScene = nullptr;
    if (_notificationNode != nullptr)
        _notificationNode->release();
    _notificationNode = nullptr;
    if (_scheduler != nullptr)
        _scheduler->release();
    _scheduler = nullptr;
    if (_actionManager != nullptr)
        _actionManager->release();
    _actionManager = nullptr;

    delete _eventAfterUpdate;
    delete _eventAfterDraw;
    delete _eventAfterVisit;
    delete _eventProjectionChanged;

    if (_console != nullptr)
    {
        // Withdrawn first: no log line may reach the console while it goes.
        Console::setActiveConsole(nullptr);
        _console->release();
        _console = nullptr;
    }
    delete _renderer;
    _renderer = nullptr;
    // Normally gone with the shutdown already.
    if (_textureCache != nullptr)
        _textureCache->release();
    _textureCache = nullptr;

    if (_eventDispatcher != nullptr)
        _eventDispatcher->release();
    _eventDispatcher = nullptr;

    PoolManager::destroyInstance();
    // Another Director may have become the shared one meanwhile; its pointer and the shared half
    // window size must then stay.
    if (s_sharedDirector == this)
    {
        s_sharedDirector = nullptr;
        s_halfWinSize = Vec2::ZERO;
    }
}

// ---- Services ----

void Director::setScheduler(Scheduler* scheduler)
{
    replaceRetained(_scheduler, scheduler);
    // The console was given the old scheduler in init and has to be told of the new one.
    if (_console != nullptr)
        _console->setScheduler(_scheduler);
}

void Director::setActionManager(ActionManager* actionManager)
{
    replaceRetained(_actionManager, actionManager);
}

void Director::setEventDispatcher(EventDispatcher* dispatcher)
{
    replaceRetained(_eventDispatcher, dispatcher);
}

// Swaps the view and sets up the GL side for it. Null only drops the current view. For a new view
// the order matters: its context is made current first, then the window size is taken over, and
// only then are the labels and the projection made, since both depend on the size.
void Director::setOpenGLView(GLView* openGLView)
{
    if (openGLView == _openGLView)
        return;
    // The old view is let go only once the new one is in place: a view that dies hands the GL
    // context to the Director's view, which must by then be the new one.
    GLView* previous = _openGLView;
    _openGLView = openGLView;
    if (openGLView == nullptr)
    {
        // previous cannot be null here: had both been null, the comparison at the top would have
        // returned.
        previous->release();
        return;
    }

    openGLView->retain();
    // A surface new to the Director: nothing is known of its depth buffer.
    FrameClear::markDepthTouched();
    // What follows sets up GL state, in the new view's context.
    if (!openGLView->makeCurrent())
        log("Director::setOpenGLView: the view has no GL surface; frames are skipped until a view with one is set");
    Configuration::getInstance()->gatherGPUInfo();
    // Here, with no error of a script's pending that the questions would clear.
    GL::ScriptGLState::learnCapabilities();
    if (previous != nullptr)
        previous->release();

    setWinSize(_openGLView->getDesignResolutionSize());
    // Another view: nothing of the old labels is kept.
    gStatsLabelsView = nullptr;
    createStatsLabel();
    setGLDefaultValues();
    _renderer->initGLView();
    // purgeDirector switches the dispatcher off; attaching a view switches it on.
    _eventDispatcher->setEnabled(true);
}

// The node is drawn after the running scene in every frame and stays when scenes change. Retaining
// before releasing lets the same node be set again without its count touching zero. Null removes
// it.
void Director::setNotificationNode(Node* node)
{
    if (node != nullptr)
        node->retain();
    if (_notificationNode != nullptr)
        _notificationNode->release();
    _notificationNode = node;
}

// ---- Frame ----

void Director::setClock(Clock clock)
{
    _clock = std::move(clock);
}

// The clock given to setClock goes first; without one the system's is read. False means that now
// holds no usable time.
bool Director::readClock(timeval* now) const
{
    return _clock ? _clock(now) : readSystemClock(now);
}

// Sets the time since the last frame, never negative. A zero makes drawScene skip the frame, which
// is how a failed clock, a clock set back and the first frame after resume are all handled.
void Director::calculateDeltaTime()
{
    timeval now{};
    if (!readClock(&now))
    {
        // _lastUpdate is left alone, so the next good reading also covers the time missed here.
        _deltaTime = 0.0f;
        return;
    }
    if (_nextDeltaTimeZero)
    {
        // The time is recorded all the same, so the next frame is measured from here and the
        // scheduler never sees the time that was skipped.
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    }
    else
    {
        // The two differences are added with their signs, so no borrow is needed: from 10 s 900000
        // µs to 11 s 100000 µs is 1 - 0.8 = 0.2 seconds.
        _deltaTime = static_cast<float>(now.tv_sec - _lastUpdate.tv_sec) +
                     static_cast<float>(now.tv_usec - _lastUpdate.tv_usec) / 1000000.0f;
        // A clock set back counts as no time. _lastUpdate still moves to the new reading, so the
        // next frame measures normally.
        if (_deltaTime < 0.0f)
            _deltaTime = 0.0f;
    }
    _lastUpdate = now;
}

// Draws one frame: time, input, updates, clear, scene switch, visits, render, swap. The visits
// receive the renderer and the drawing is carried out by the single render call after them, so
// whatever is to appear in this frame must be visited before that call.
void Director::drawScene()
{
    // Lowered on every way out, early returns included.
    struct FrameDepth
    {
        explicit FrameDepth(unsigned int& depth) : _depth(depth) { ++_depth; }
        ~FrameDepth() { --_depth; }
        unsigned int& _depth;
    } frameDepth(_frameDepth);
    // A handler of the frame (an update, a frame event's listener) drawing a frame inside it would
    // draw over the frame under way, its handlers raised again inside themselves.
    ReentryGuard guard(this, kFrameCalls, "Director::drawScene");
    if (!guard.entered())
        return;

    calculateDeltaTime();
    // The clock counts whole microseconds and one of them is above FLT_EPSILON, so in effect only
    // a delta of zero stops here. The whole frame is then left out, input and scene switch
    // included.
    if (_deltaTime < FLT_EPSILON)
        return;
    // The frame draws with its own view's context, whatever views were made or dropped since the
    // last one; a view without a surface has nothing to draw into.
    if (_openGLView != nullptr && !_openGLView->makeCurrent())
        return;

    dropMatricesLeftOver();
    if (_openGLView != nullptr)
        _openGLView->pollInputEvents();

    // Pausing stops the updates and their event only; scene switches and drawing go on.
    if (!_paused)
    {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    // A script's own GL calls may have left another framebuffer bound, or state the clear obeys; the
    // frame starts from the window's framebuffer and viewport whatever anything left.
    GL::ScriptGLState::putBack();
    GL::bindWindowFramebuffer();
    setViewport();
    FrameClear::clearColourAndDepth();

    // After the updates and before the visit: a scene asked for by an update in this frame is
    // already the one drawn in it.
    if (_nextScene != nullptr)
        setNextScene();

    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // A changed window size marks the transforms of the whole tree dirty for one frame. The flag
    // is lowered before the visit, so a size change made during the visit is kept for the next
    // frame.
    const uint32_t visitFlags = _winSizeChanged ? static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY) : 0u;
    _winSizeChanged = false;
    if (_runningScene != nullptr)
    {
        _runningScene->visit(_renderer, Mat4::IDENTITY, visitFlags);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }
    // A render texture's pass a script left open would take the rest of the frame and the next.
    RenderTexture::closePassesLeftOpen();
    if (_notificationNode != nullptr)
        _notificationNode->visit(_renderer, Mat4::IDENTITY, visitFlags);

    if (_displayStats)
        showStats();
    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);
    // Drawn first in the next frame, rather than taking its scene.
    RenderTexture::closePassesLeftOpen();
    RenderTexture::reportRepeatedLines();

    // Pairs with the push before the visit. A new early return between the two would leave the
    // matrix on the stack.
    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    ++_totalFrames;

    if (_openGLView != nullptr)
        _openGLView->swapBuffers();

    if (_displayStats)
    {
        // Measured from _lastUpdate, the start of this frame, to just after the swap, so it is the
        // frame's own working time and not the gap between frames. The label shows it at a later
        // refresh; if the clock fails, the earlier figure stays.
        timeval now{};
        if (readClock(&now))
            _secondsPerFrame = static_cast<float>(now.tv_sec - _lastUpdate.tv_sec) +
                               static_cast<float>(now.tv_usec - _lastUpdate.tv_usec) / 1000000.0f;
    }
}

// Slows the frames down and stops updates. A second call must do nothing: it would save the slow
// interval as the one to return to. At 60 frames a second, 1/60 is saved, 1/4 is used, and resume
// brings 1/60 back.
void Director::pause()
{
    if (_paused)
        return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    _paused = true;
}

void Director::resume()
{
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    // Otherwise the first updates after the pause would be given the time since the last slow
    // frame.
    setNextDeltaTimeZero(true);
}

// Only raises a flag, so a scene can ask for the end from its own handler without being destroyed
// underneath it. purgeDirector does the work.
void Director::end()
{
    _purgeDirectorInNextLoop = true;
}

// Shuts everything down in dependency order: hooks and scenes while all services still work, then
// caches, then the view whose GL context they used, and last the Director's own reference.
void Director::purgeDirector()
{
    // The list is swapped out first, so a hook that adds another does not disturb the loop. Hooks
    // run in reverse order: what was set up last is shut down first.
    std::vector<std::function<void()>> hooks;
    hooks.swap(_shutdownHooks);
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
        (*hook)();

    // Timers and events are stopped before the scene leaves, so none reaches a scene that is half
    // taken down.
    _scheduler->unscheduleAll();
    _eventDispatcher->setEnabled(false);

    if (_runningScene != nullptr)
    {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.clear();

    stopAnimation();
    // The labels use a texture of the cache and the view's GL context, so they go before both.
    // Their pointers become null, and the destructor's call then finds nothing to do.
    releaseStatsLabels();

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();

    // The texture loader reads through FileUtils and the Configuration: it ends
    // before they go.
    if (_textureCache != nullptr)
        _textureCache->waitForQuit();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    // Meshes hold buffers of this GL context and the material cache holds textures: both go
    // while the context and the texture cache still live, and a later Director loads afresh.
    Bundle3D::destroyInstance();
    MeshCache::destroyInstance();
    Sprite3DMaterialCache::destroyInstance();
    MeshSkinDataCache::destroyInstance();
    Animation3DCache::destroyInstance();
    GridSurfacePool::clear();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    Configuration::destroyInstance();
    UserDefault::destroyInstance();

    // The remembered GL state describes a context about to go; a later view must not be judged by
    // it.
    GL::invalidateStateCache();
    if (_textureCache != nullptr)
    {
        _textureCache->waitForQuit();
        _textureCache->release();
        _textureCache = nullptr;
    }

    if (_openGLView != nullptr)
    {
        _openGLView->end();
        _openGLView->release();
        _openGLView = nullptr;
    }

    // May destroy this object, so no member may be touched after it.
    release();
}

// Drops cached data that can be loaded again while the program goes on running. Without a view the
// sprite frames and textures are left as they are.
void Director::purgeCachedData()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    GridSurfacePool::clear();
    if (_openGLView != nullptr)
    {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        logEachLine(_textureCache->getCachedTextureInfo());
    }
    if (FileUtils* fileUtils = FileUtils::getInstance())
        fileUtils->purgeCachedEntries();
}

// ---- Scenes ----

void Director::runWithScene(Scene* scene)
{
    if (!isUsableScene(scene, "runWithScene"))
        return;
    if (_runningScene != nullptr)
    {
        log("Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::pushScene(Scene* scene)
{
    if (!isUsableScene(scene, "pushScene"))
        return;
    // The scene underneath will be shown again, so it is exited but not cleaned up at the switch.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene)
{
    if (!isUsableScene(scene, "replaceScene"))
        return;
    // Already the scene waiting to be shown. Going on would clean it up just before it is entered.
    if (scene == _nextScene)
        return;
    if (_scenesStack.empty())
    {
        log("Director::replaceScene: there is no scene to replace; use runWithScene");
        return;
    }

    // A scene still waiting for its switch is dropped in favour of the new one. setNextScene will
    // not see it, so its cleanup has to happen here.
    if (_nextScene != nullptr)
    {
        if (_nextScene->isRunning())
            _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Only the top changes: replacing on a stack of A, B with C gives A, C, and a later pop still
    // returns to A.
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

// Goes back to the scene underneath; popping the last one ends the Director. The popped scene
// stays alive while it is the running one, because _runningScene holds a reference of its own
// until the switch.
void Director::popScene()
{
    if (_scenesStack.empty())
    {
        log("Director::popScene: the scene stack is empty");
        return;
    }
    _scenesStack.popBack();
    if (_scenesStack.empty())
    {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::popToRootScene()
{
    popToSceneStackLevel(1);
}

// Cuts the stack down to level scenes and shows the new top. With A, B, C, D on the stack, D
// running and level 2, D is taken off without further calls, C is cleaned up and removed, and B is
// shown next. Level 0 ends the Director, and a level at or above the stack's size changes nothing.
void Director::popToSceneStackLevel(int level)
{
    if (level == 0)
    {
        end();
        return;
    }
    if (level < 0)
    {
        log("Director::popToSceneStackLevel: level %d is negative", level);
        return;
    }
    if (_scenesStack.empty())
    {
        log("Director::popToSceneStackLevel: the scene stack is empty");
        return;
    }
    const size_t keep = static_cast<size_t>(level);
    if (keep >= _scenesStack.size())
        return;

    // The running scene gets its exit and cleanup from the scene switch.
    if (_scenesStack.back() == _runningScene)
        _scenesStack.popBack();

    while (_scenesStack.size() > keep)
    {
        Scene* current = _scenesStack.back();
        // Only scenes that were entered are exited; one covered by a pushed scene has had its exit
        // already and needs the cleanup alone.
        if (current->isRunning())
            current->onExit();
        current->cleanup();
        _scenesStack.popBack();
    }

    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

// Performs the switch noted in _nextScene, which must not be null. Going from A through transition
// T to B runs it twice: first T is entered while A is left alone, as T's outgoing scene; then T is
// exited and B takes over without being entered again.
void Director::setNextScene()
{
    auto* leavingTransition = dynamic_cast<TransitionScene*>(_runningScene);
    auto* nextTransition = dynamic_cast<TransitionScene*>(_nextScene);
    // Only the incoming scene of the transition being left was entered by that transition.
    const bool handingOver = leavingTransition != nullptr && leavingTransition->getInScene() == _nextScene;
    if (leavingTransition != nullptr)
        leavingTransition->onLeftFor(_nextScene);

    // A transition exits its own outgoing scene; any other running scene is exited here.
    const bool keptByTransition = nextTransition != nullptr && nextTransition->getOutScene() == _runningScene;
    if (_runningScene != nullptr && !keptByTransition)
    {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        // True after a replace or a pop, where the scene leaves the stack for good; false after a
        // push, where it must keep its actions and timers for its return.
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }

    Scene* previous = _runningScene;
    _runningScene = _nextScene;
    // Retained before the previous scene is released, which keeps the object alive even when both
    // are the same one or the previous scene held it.
    _runningScene->retain();
    _nextScene = nullptr;
    if (previous != nullptr)
        previous->release();

    if (!handingOver)
    {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// Shared check of the calls that put a scene on the stack; caller is the method's name for the
// log. A refused scene leaves the stack and the waiting scene unchanged.
bool Director::isUsableScene(Scene* scene, const char* caller)
{
    if (scene == nullptr)
    {
        log("Director::%s: the scene is null", caller);
        return false;
    }
    auto* transition = dynamic_cast<TransitionScene*>(scene);
    if (transition != nullptr && !transition->isInitialised())
    {
        log("Director::%s: the transition was never initialised", caller);
        return false;
    }
    return true;
}

// ---- Matrix stacks ----

MatrixStack* Director::stackOf(MATRIX_STACK_TYPE type)
{
    // Goes through the const overload so that the choice of stack is written once. The cast is
    // sound because this object is not const here.
    return const_cast<MatrixStack*>(static_cast<const Director*>(this)->stackOf(type));
}

const MatrixStack* Director::stackOf(MATRIX_STACK_TYPE type) const
{
    switch (type)
    {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        return &_modelViewMatrixStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        return &_projectionMatrixStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return &_textureMatrixStack;
    }
    // Reached only by a value outside the enumeration. Callers check for null and turn it into a
    // call without effect.
    return nullptr;
}

void Director::pushMatrix(MATRIX_STACK_TYPE type)
{
    if (MatrixStack* stack = stackOf(type))
        stack->pushTop();
}

void Director::popMatrix(MATRIX_STACK_TYPE type)
{
    MatrixStack* stack = stackOf(type);
    if (stack != nullptr && !stack->pop())
        log("Director::popMatrix: a matrix stack keeps its last matrix");
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

// Replaces the top matrix only; the ones pushed below keep their values for the pops to come.
void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& matrix)
{
    if (MatrixStack* stack = stackOf(type))
        stack->writableTop() = matrix;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& matrix)
{
    if (MatrixStack* stack = stackOf(type))
        stack->writableTop().multiply(matrix);
}

// Returns a copy, which stays valid through later pushes and pops. An unknown type gives the
// model-view matrix.
Mat4 Director::getMatrix(MATRIX_STACK_TYPE type) const
{
    const MatrixStack* stack = stackOf(type);
    return stack != nullptr ? stack->top() : _modelViewMatrixStack.top();
}

size_t Director::getMatrixStackDepth(MATRIX_STACK_TYPE type) const
{
    const MatrixStack* stack = stackOf(type);
    return stack != nullptr ? stack->depth() : 0;
}

void Director::resetMatrixStack()
{
    for (MatrixStack* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack})
        stack->reset();
}

// Pushes like pushMatrix but returns a mark, by which dropMarkedMatrix can later name this very
// push. 0 comes back for an unknown type.
uint64_t Director::pushMarkedMatrix(MATRIX_STACK_TYPE type)
{
    MatrixStack* stack = stackOf(type);
    return stack != nullptr ? stack->pushMarked() : 0;
}

void Director::dropMarkedMatrix(MATRIX_STACK_TYPE type, uint64_t mark)
{
    if (MatrixStack* stack = stackOf(type))
        stack->dropMarked(mark);
}

uint64_t Director::topMatrixMark(MATRIX_STACK_TYPE type) const
{
    const MatrixStack* stack = stackOf(type);
    return stack != nullptr ? stack->topMark() : 0;
}

void Director::dropMatricesLeftOver()
{
    const struct
    {
        MatrixStack* stack;
        const char* name;
    } stacks[] = {{&_modelViewMatrixStack, "model-view"},
                  {&_projectionMatrixStack, "projection"},
                  {&_textureMatrixStack, "texture"}};
    // Gathers one text for all three stacks, for example "2 model-view, 1 texture".
    std::string dropped;
    for (const auto& kind : stacks)
    {
        if (const size_t count = kind.stack->dropUnmarked(); count > 0)
            dropped += (dropped.empty() ? "" : ", ") + std::to_string(count) + " " + kind.name;
    }
    // The matrices are dropped in every frame; only the message is held back after the first time.
    if (dropped.empty() || _matricesLeftOverNamed)
        return;
    _matricesLeftOverNamed = true;
    log("Director: matrices left pushed before a frame are dropped (%s); a push is popped in the frame it is "
        "made in (said once)",
        dropped.c_str());
}

// ---- Projection, sizes and coordinates ----

float Director::getZEye() const
{
    // The eye's distance from the z = 0 plane in the 3D projection. A height of 640 gives about
    // 553.3.
    return _winSizeInPoints.height / 1.1566f;
}

void Director::setViewport()
{
    if (_openGLView != nullptr)
        _openGLView->setViewPortInPoints(0.0f, 0.0f, _winSizeInPoints.width, _winSizeInPoints.height);
}

// setProjection is called with the mode already held, to rebuild the matrices and the viewport for
// the current window size.
void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Director::setAlphaBlending(bool on)
{
    if (on)
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        GL::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on)
{
    if (on)
    {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        FrameClear::markDepthTouched();
        // Less or equal, so that of two things at the same depth the one drawn later still shows,
        // as flat scenes expect.
        glDepthFunc(GL_LEQUAL);
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
}

// A listener of the projection event may call this again while it runs. The nested request is
// stored, the latest replacing any before it, and applied once the outer one has finished, so the
// matrices are not rebuilt in the middle of the event.
void Director::setProjection(Projection projection)
{
    ReentryGuard guard(this, "Director projection", "Director::setProjection", ReentryGuard::Nested::RunsOnceMore);
    if (!guard.entered())
    {
        if (guard.deferred())
            _projectionAskedAgain = projection;
        return;
    }
    applyProjection(projection);
    while (guard.runsOnceMore())
        applyProjection(_projectionAskedAgain);
}

void Director::applyProjection(Projection projection)
{
    const float width = _winSizeInPoints.width;
    const float height = _winSizeInPoints.height;
    setViewport();

    // A window without area has no projection to build: the stacks stay as they are.
    const bool hasArea = width > 0.0f && height > 0.0f;
    switch (projection)
    {
    case Projection::_2D:
        if (hasArea)
        {
            Mat4 orthographic;
            // One unit is one point, with the origin in the lower left corner. In a window of 480
            // x 320 the point (240, 160) lands in the middle of clip space, at (0, 0).
            Mat4::createOrthographicOffCenter(0.0f, width, 0.0f, height, -1024.0f, 1024.0f, &orthographic);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
            multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthographic);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        }
        break;
    case Projection::_3D:
        if (hasArea)
        {
            const float zEye = getZEye();
            // The angle that shows the z = 0 plane from zEye at exactly the window's size: with 60
            // degrees (the angle for h / 1.1547) every edge fell half a point or more inside.
            const double fieldOfView = 2.0 * std::atan(static_cast<double>(height) / 2.0 / zEye) * 180.0 / M_PI;
            Mat4 perspective;
            // For a height of 640 the angle is about 60.1 degrees and the far plane lies at 553.3
            // + 320 = 873.3, so things stay visible up to half a window height behind the z = 0
            // plane.
            Mat4::createPerspective(static_cast<float>(fieldOfView), width / height, 10.0f, zEye + height / 2.0f,
                                    &perspective);
            Mat4 lookAt;
            Mat4::createLookAt(Vec3(width / 2.0f, height / 2.0f, zEye),
                               Vec3(width / 2.0f, height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), &lookAt);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
            multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, perspective);
            // The look-at matrix is multiplied in second, so a point is first moved in front of
            // the eye and then projected. Both go on the projection stack, leaving the model-view
            // stack at identity for the nodes.
            multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, lookAt);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        }
        break;
    // The custom mode loads no matrices; a listener of the event below can load its own.
    default:
        break;
    }

    // Stored before the event goes out, so a listener that asks for the projection gets the new
    // one.
    _projection = projection;
    GL::setProjectionMatrixDirty();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

Size Director::getWinSizeInPixels() const
{
    return _winSizeInPoints * _contentScaleFactor;
}

Size Director::getVisibleSize() const
{
    return _openGLView != nullptr ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView != nullptr ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

// Sets how many pixels go to a point and remakes the statistics labels, whose scale depends on it.
// Zero, negative, infinite and NaN factors are refused and the old one stays.
void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor == _contentScaleFactor)
        return;
    // Everything measured in pixels divides by it.
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.0f)
    {
        log("Director: a content scale factor of %g is refused; it stays %g",
            static_cast<double>(scaleFactor), static_cast<double>(_contentScaleFactor));
        return;
    }
    _contentScaleFactor = scaleFactor;
    createStatsLabel();
}

// The size that touch and scene conversions work in; without a view the window size in points
// stands in for it.
Size Director::designSize() const
{
    return _openGLView != nullptr ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
}

// ---- Statistics ----

void Director::releaseStatsLabels()
{
    // Walks the addresses of the members rather than their values, so that each member itself is
    // set to null and a second call is harmless.
    for (LabelAtlas** label : {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel})
    {
        if (*label != nullptr)
            (*label)->release();
        *label = nullptr;
    }
}

namespace
{

// The digits' texture decoded and uploaded afresh; null when the image does not load.
Texture2D* loadStatsTexture(TextureCache* cache)
{
    // The default pixel format is global to all textures. It is changed for this one and put back
    // below, also when loading fails.
    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    // The program may have decoded it on another thread while it started.
    Image* image = StatsImageAhead::take();
    if (image == nullptr)
        image = StatsImageAhead::decode();
    Texture2D* texture = nullptr;
    if (image != nullptr)
    {
        texture = cache->addImage(image, kStatsImageKey);
        // The image came with a reference owned by this function; after the upload it is no longer
        // needed here.
        image->release();
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    if (texture == nullptr)
        log("Director: the statistics image cannot be loaded");
    return texture;
}

// The label is returned with a reference for the caller, which releaseStatsLabels gives back.
LabelAtlas* createRetainedStatsLabel(const char* text, Texture2D* texture, float scale)
{
    LabelAtlas* label = LabelAtlas::create();
    label->retain();
    // The cells are texture pixels whatever the screen.
    label->setIgnoreContentScaleFactor(true);
    label->initWithString(text, texture, kStatsCellWidth, kStatsCellHeight, kStatsFirstCharacter);
    label->setScale(scale);
    return label;
}

} // namespace

// Makes the three overlay labels, for a new view or a new scale. On failure the label pointers
// stay null, which showStats accepts, so the game runs on without the overlay.
void Director::createStatsLabel()
{
    // The labels live in the view's GL context; attaching a view makes them.
    if (_openGLView == nullptr)
        return;

    // A new scale or design size in the same view keeps the digits' texture: only the labels are
    // made again (decoding and uploading the image twice while the view starts up is time lost).
    const bool haveLabels =
        _FPSLabel != nullptr && _drawnBatchesLabel != nullptr && _drawnVerticesLabel != nullptr;
    Texture2D* texture = haveLabels && gStatsLabelsView == _openGLView
                             ? _textureCache->getTextureForKey(kStatsImageKey)
                             : nullptr;
    // Reuse needs the labels' own texture to be the one still cached under the key; otherwise the
    // digits are loaded afresh.
    if (texture != nullptr && texture == _FPSLabel->getTexture())
    {
        releaseStatsLabels();
    }
    else
    {
        if (haveLabels)
        {
            releaseStatsLabels();
            _textureCache->removeTextureForKey(kStatsImageKey);
            if (FileUtils* fileUtils = FileUtils::getInstance())
                fileUtils->purgeCachedEntries();
        }
        texture = loadStatsTexture(_textureCache);
        if (texture == nullptr)
            return;
    }

    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    // Undoes the content scale so that a cell keeps its size in pixels: at a factor of 2 the
    // labels are drawn at 0.5.
    const float scale = 1.0f / _contentScaleFactor;
    _FPSLabel = createRetainedStatsLabel("00.0", texture, scale);
    _drawnBatchesLabel = createRetainedStatsLabel("000", texture, scale);
    _drawnVerticesLabel = createRetainedStatsLabel("00000", texture, scale);
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    gStatsLabelsView = _openGLView;
    // Matches the zeros the new labels start with, so showStats writes a figure as soon as one
    // differs.
    _shownDrawnBatches = 0;
    _shownDrawnVertices = 0;

    // Cut to whole points: a factor of 1.5 gives 22 / 1.5 = 14.67, so 14, and the lines sit at 0,
    // 14 and 28 above the visible origin.
    const float spacing = static_cast<float>(static_cast<int>(kStatsLineSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0.0f, spacing * 2.0f));
    _drawnBatchesLabel->setPosition(origin + Vec2(0.0f, spacing));
    _FPSLabel->setPosition(origin);
}

// Called by drawScene before its render call, so the batch and vertex figures it reads come from
// drawing already done, not from the frame being put together.
void Director::showStats()
{
    ++_frames;
    _accumDt += _deltaTime;
    if (!_displayStats || _FPSLabel == nullptr || _drawnBatchesLabel == nullptr ||
        _drawnVerticesLabel == nullptr)
        return;

    if (_accumDt > kStatsRefreshInterval)
    {
        // An average over the frames since the last refresh: with frames of 0.03 s the fourth
        // brings the sum to 0.12 s, and 4 / 0.12 shows as 33.3.
        _frameRate = static_cast<float>(_frames) / _accumDt;
        _frames = 0;
        _accumDt = 0.0f;
        _FPSLabel->setString(StringUtils::format("%.1f / %.3f", static_cast<double>(_frameRate),
                                                 static_cast<double>(_secondsPerFrame)));
    }

    const auto drawnBatches = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto drawnVertices = static_cast<unsigned long>(_renderer->getDrawnVertices());
    // The text is set only when the figure has changed, which saves rebuilding the label in frames
    // that draw the same amount.
    if (drawnBatches != _shownDrawnBatches)
    {
        _drawnBatchesLabel->setString(StringUtils::format("GL calls:%6lu", drawnBatches));
        _shownDrawnBatches = drawnBatches;
    }
    if (drawnVertices != _shownDrawnVertices)
    {
        _drawnVerticesLabel->setString(StringUtils::format("GL verts:%6lu", drawnVertices));
        _shownDrawnVertices = drawnVertices;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

// Joins the current projection and model-view matrices into the one that takes a scene point to
// clip space. The result depends on what is on top of both stacks at the time of the call.
void Director::GLToClipTransform(Mat4* transform) const
{
    if (transform == nullptr)
        return;
    *transform = getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) *
                 getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Turns a point of the view into a scene point by the current matrices, so it follows whichever
// projection is set. convertToUI goes the other way with the same transform and size.
Vec2 Director::convertToGL(const Vec2& point) const
{
    Mat4 transform;
    GLToClipTransform(&transform);
    return sceneFromView(transform, point, designSize());
}

Vec2 Director::convertToUI(const Vec2& point) const
{
    Mat4 transform;
    GLToClipTransform(&transform);
    return viewFromScene(transform, point, designSize());
}

} // namespace tesmo
