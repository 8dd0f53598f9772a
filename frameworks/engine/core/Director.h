#pragma once

#include "core/MatrixStack.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "core/math/Mat4.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <functional>
#include <sys/time.h>
#include <vector>

namespace tesmo
{

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The three matrix stacks of the Director; each always holds at least one matrix.
enum class MATRIX_STACK_TYPE
{
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

// The engine's conductor: owns the services every node shares (Scheduler,
// ActionManager, EventDispatcher, Renderer, TextureCache, Console), keeps the scene
// stack and the running scene, the matrix stacks and the projection, draws into the
// GL view with the statistics overlay on top, and runs one frame per mainLoop call.
// Main thread only.
// The statistics digits' texture is kept across design-size and scale changes in one view and
// loaded anew for a new view.
class Director : public Ref
{
public:
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_AFTER_UPDATE;

    enum class Projection
    {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // Reads the wall clock into now; false when it cannot be read.
    using Clock = std::function<bool(timeval* now)>;

    // Creates the director (a DisplayLinkDirector) on first use. The singleton is
    // stored before init runs, so init may reach getInstance again.
    // Inline: every node visit asks for it.
    static Director* getInstance() { return s_sharedDirector != nullptr ? s_sharedDirector : createInstance(); }
    // The director if one exists, without creating one: after the shutdown there is none.
    static Director* getInstanceIfCreated();

    ~Director() override;

    virtual bool init();
    // Takes the frame rate, statistics display, projection and texture defaults from the
    // Configuration.
    void setDefaultValues();
    // Seconds per frame asked of the display link; one that is not from 0 to 1 s is refused with
    // a log line.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One pass of the frame loop.
    virtual void mainLoop() = 0;

    // Services
    Scheduler* getScheduler() const { return _scheduler; }
    // Runs when the Director is purged, before the scheduler goes, the last added first: for
    // services whose threads must end with the engine.
    void addShutdownHook(std::function<void()> hook) { _shutdownHooks.push_back(std::move(hook)); }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    // Created with the director; draws once the GL view is attached.
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    GLView* getOpenGLView() const { return _openGLView; }
    // The debug console, idle until a script asks it to listen.
    Console* getConsole() const { return _console; }
    // Retains the view, takes its design size as the window size, creates the
    // statistics labels and sets the GL defaults in its context, which it makes current first.
    void setOpenGLView(GLView* openGLView);

    // Frame
    void drawScene();
    // True while drawScene runs, whoever started it: the handlers that run inside a frame
    // must not start another one.
    bool isDrawingFrame() const { return _frameDepth > 0; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    double getAnimationInterval() const { return _animationInterval; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    // Replaces the wall clock that calculateDeltaTime and startAnimation read; an
    // empty clock restores the system's.
    void setClock(Clock clock);
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }

    // Pausing stops the scheduler and the actions; drawing goes on at 4 frames per second.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // The next pass of the loop shuts the director down.
    void end();
    // What scripts call to end the game.
    void endToLua() { end(); }
    bool isPurgeDirectorInNextLoop() const { return _purgeDirectorInNextLoop; }

    // Scenes. The calls that read the top of the stack are refused, with a log
    // line, while the stack is empty.
    Scene* getRunningScene() const { return _runningScene; }
    // The scene the next frame switches to, null when none is queued.
    Scene* getNextScene() const { return _nextScene; }
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    void popToRootScene();
    // Level 0 ends the director; level n keeps the bottom n scenes.
    void popToSceneStackLevel(int level);
    ssize_t getSceneStackSize() const { return static_cast<ssize_t>(_scenesStack.size()); }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    Node* getNotificationNode() const { return _notificationNode; }
    // Visited after the scene every frame; retained.
    void setNotificationNode(Node* node);

    // Matrix stacks. Unknown types are ignored; getMatrix then reads the model-view stack.
    void pushMatrix(MATRIX_STACK_TYPE type);
    // Never removes the last matrix of a stack.
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& matrix);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& matrix);
    // What a node's visit does around its children, inline and in one step each: push the
    // model-view stack with matrix on top (a push then a load), and pop it again. The stack keeps
    // where the matrix lies, not a copy: it must stay there, unchanged, until the pop, as a node's
    // own model-view does while the node is visited.
    void pushModelViewMatrix(const Mat4& matrix) { _modelViewMatrixStack.push(matrix); }
    void popModelViewMatrix()
    {
        if (!_modelViewMatrixStack.pop())
            popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }
    // A node released while its model-view is pushed (during its own draw) leaves a copy in its
    // place, so that what reads the stack until the pop reads no freed memory.
    void forgetModelViewMatrix(const Mat4& leaving) { _modelViewMatrixStack.forget(leaving); }
    Mat4 getMatrix(MATRIX_STACK_TYPE type) const;
    size_t getMatrixStackDepth(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();
    // A push whose level is taken out again by its mark, whatever was pushed or taken out below it
    // meanwhile (see MatrixStack::pushMarked); 0, pushing nothing, for an unknown type.
    uint64_t pushMarkedMatrix(MATRIX_STACK_TYPE type);
    void dropMarkedMatrix(MATRIX_STACK_TYPE type, uint64_t mark);
    // The top level's mark; 0 when it has none.
    uint64_t topMatrixMark(MATRIX_STACK_TYPE type) const;

    // Projection, GL state and sizes
    Projection getProjection() const { return _projection; }
    // Announces "director_projection_changed" once per call. Asked for again from inside a
    // listener of that event, it applies the last kind asked for once after the current call.
    void setProjection(Projection projection);
    float getZEye() const;
    // The group of ReentryGuard marks of a frame (mainLoop, drawScene): neither runs inside the
    // other from a handler the frame raised.
    static constexpr const char* kFrameCalls = "Director frame";
    // Premultiplied alpha blending on, depth test off, the current projection,
    // clear colour opaque black.
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    // The GL view's viewport over the whole window.
    void setViewport();
    const Size& getWinSize() const { return _winSizeInPoints; }
    // The window size in points while no GL view is attached; attaching one replaces it.
    // A new size makes the next frame's visit move every node, so that what culled itself by the
    // old window (a sprite that stood still) checks again.
    void setWinSize(const Size& size)
    {
        if (size != _winSizeInPoints)
            _winSizeChanged = true;
        _winSizeInPoints = size;
        noteHalfWinSize();
    }
    // Half the shared Director's window size in points, zero while there is none: the visibility
    // test that every moved sprite's draw runs reads it here instead of reaching the Director and
    // halving its size each time. Every change of the size writes it at once.
    static const Vec2& getHalfWinSize() { return s_halfWinSize; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // A new factor re-creates the statistics labels.
    void setContentScaleFactor(float scaleFactor);

    // Statistics overlay: frame rate and seconds per frame, draw calls and vertices.
    // (Re)creates the three labels in the window's lower left corner.
    void createStatsLabel();
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

    // Drops what caches hold but nobody uses (memory warnings).
    void purgeCachedData();

    // Coordinates: view (origin top left) to scene (origin bottom left) and back.
    void GLToClipTransform(Mat4* transform) const;
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;

protected:
    Director();

    void setNextScene();
    // Null scenes and transitions never initialised are refused, with a log line.
    static bool isUsableScene(Scene* scene, const char* caller);
    void calculateDeltaTime();
    // Between frames a stack holds its bottom level and the marked levels of what is still open (a
    // render texture's pass begun before the frame); anything else a script or handler left would
    // draw this frame and every later one through it, so the frame starts without it.
    void dropMatricesLeftOver();
    // One pass of setProjection.
    void applyProjection(Projection projection);
    void purgeDirector();
    void showStats();
    void releaseStatsLabels();
    // The projection or texture stack; null for the model-view stack, which is kept apart, and for
    // unknown types.
    MatrixStack* stackOf(MATRIX_STACK_TYPE type);
    const MatrixStack* stackOf(MATRIX_STACK_TYPE type) const;
    // The size the GL view's design resolution gives, or the window size without a view.
    Size designSize() const;
    bool readClock(timeval* now) const;

    MatrixStack _modelViewMatrixStack;
    MatrixStack _projectionMatrixStack;
    MatrixStack _textureMatrixStack;
    bool _matricesLeftOverNamed = false;

    bool _purgeDirectorInNextLoop = false;
    std::vector<std::function<void()>> _shutdownHooks;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;

    float _deltaTime = 0.0f;
    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;

    double _animationInterval = 0.0;
    double _oldAnimationInterval = 0.0;

    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // The counts the labels show; a label changes only with its count.
    unsigned long _shownDrawnBatches = 0;
    unsigned long _shownDrawnVertices = 0;

    bool _paused = false;
    // drawScene passes under way.
    unsigned int _frameDepth = 0;
    unsigned int _totalFrames = 0;
    unsigned int _frames = 0;
    float _secondsPerFrame = 0.0f;

    Scene* _runningScene = nullptr;
    // Held by the scene stack, not retained.
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    timeval _lastUpdate{};
    Clock _clock;
    bool _nextDeltaTimeZero = false;

    Projection _projection = Projection::DEFAULT;
    // The kind a listener of the projection's change asked for, applied after the change.
    Projection _projectionAskedAgain = Projection::DEFAULT;
    Size _winSizeInPoints;
    // Set by a new window size, cleared by the next frame's visit.
    bool _winSizeChanged = false;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    Console* _console = nullptr;

    static Director* s_sharedDirector;
    static inline Vec2 s_halfWinSize;
    void noteHalfWinSize()
    {
        if (this == s_sharedDirector)
            s_halfWinSize = Vec2(_winSizeInPoints.width / 2.0f, _winSizeInPoints.height / 2.0f);
    }
    // getInstance's first call: makes the director and runs its init.
    static Director* createInstance();
};

} // namespace tesmo
