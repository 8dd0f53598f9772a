/*
 * Checks what the director really puts on a headless GL surface: the tests run it pass by pass,
 * then read back pixels, GL state, counters and label texts. The draw fixture adds a stepped clock
 * and a count of drawn frames to the headless view, and the statistics fixture builds on it with
 * the labels switched on. A pass right after the animation starts or restarts has no time and
 * draws nothing, so a test that needs a picture runs one pass more. The shutdown test goes
 * furthest: it ends the director and sets up a second one in the same body.
 */
#include "core/Director.h"

#include "SceneGraphProbes.h"
#include "actions/ActionProbes.h"
#include "core/AutoreleasePool.h"
#include "core/Configuration.h"
#include "core/DisplayLinkDirector.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/PoolManager.h"
#include "core/Scheduler.h"
#include "core/StatsDigitImage.h"
#include "core/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexTypes.h"
#include "sprites-text-menus/LabelAtlas.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/StatsDigitGlyphs.h"
#include "support/TrackedRef.h"

#include <GLES2/gl2.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;
using Pixel = std::array<std::uint8_t, 4>;

// Bytes in red, green, blue, alpha order, compared exactly with what the surface gives back. Red
// is what the test nodes draw, black is the cleared background, and blue is drawn by no scene
// here, so blue that survives a pass shows that the pass neither cleared nor drew.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// An opaque rectangle of one colour, drawn through a quad command.
class SolidNode : public Node
{
public:
    static SolidNode* create(const Size& size, const Color4B& colour)
    {
        // The new node starts with one reference, which the autorelease at the end hands to the
        // pool. The caller has to add it to a parent before the pool is next emptied, or the node
        // is gone.
        auto* node = new SolidNode();
        node->init();
        node->setContentSize(size);
        // Four white texels of four bytes each. White leaves the vertex colour as it is when the
        // two are multiplied, so a red quad reads back as pure red and the texture coordinates do
        // not affect the result.
        const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        node->_texture = new Texture2D();
        node->_texture->initWithData(white, sizeof(white), Texture2D::PixelFormat::RGBA8888, 2, 2,
                                     Size(2, 2));
        node->_quad.bl = {Vec3(0, 0, 0), colour, Tex2F(0, 1)};
        node->_quad.br = {Vec3(size.width, 0, 0), colour, Tex2F(1, 1)};
        node->_quad.tl = {Vec3(0, size.height, 0), colour, Tex2F(0, 0)};
        node->_quad.tr = {Vec3(size.width, size.height, 0), colour, Tex2F(1, 0)};
        node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        node->autorelease();
        return node;
    }

    // The renderer receives the address of the command, and the command the address of the quad.
    // Both are therefore members and not locals: they still exist when the queued command is
    // carried out after this method has returned.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) override
    {
        ++draws;
        _command.init(_globalZOrder, _texture->getName(), getGLProgramState(), BlendFunc::ALPHA_PREMULTIPLIED,
                      &_quad, 1, transform);
        renderer->addCommand(&_command);
    }

    // Counts the calls to draw, so a test can tell a pass that skipped the scene from one that
    // visited it but left no visible trace.
    int draws = 0;

protected:
    // Gives back the reference that create took with new. The destructor is protected, so outside
    // code ends a node by releasing it and cannot delete it directly.
    ~SolidNode() override { _texture->release(); }

    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad _quad;
    QuadCommand _command;
};

// Fixture for the tests that draw. Its clock moves by 16667 microseconds per reading and not with
// real time, so the number of passes, and not the speed of the machine, decides how far timers and
// actions get.
class DirectorDrawTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        // The base goes first because the lines below need its view and director. If the view is
        // missing, the assertion leaves SetUp with a fatal failure and the test body does not run.
        HeadlessView::SetUp();
        ASSERT_NE(view, nullptr);
        useSteppedClock(16667);
        // Counts completed frames from the outside: a pass that is skipped sends no after-draw
        // event and leaves the number alone.
        director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW,
                                                               [this](EventCustom*) { ++drawnFrames; });
    }

    // Fills the surface with a colour the frame's clear replaces.
    static void paint(const Pixel& colour)
    {
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is lasting GL state. Left at the painted colour, it would tint a later
        // clear that relies on it, and the black background expected beside the square would not
        // be there.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // A scene with a red square of 100 points at the origin.
    Scene* redSquareScene()
    {
        Scene* scene = Scene::create();
        // The fixture keeps a plain pointer and no reference. The scene owns the square as its
        // child, so the pointer is good for as long as that scene lives, and a second call makes
        // it point at the newer square.
        square = SolidNode::create(Size(100, 100), Color4B(255, 0, 0, 255));
        scene->addChild(square);
        return scene;
    }

    SolidNode* square = nullptr;
    int drawnFrames = 0;
    // Outlives the test body, as do the autoreleased objects that write to it.
    std::vector<std::string> destroyed;
};

// Walks through run, pause, resume and stop and counts drawn frames: 0 after the first pass, 1
// after the second, 2 after two paused passes, still 2 after the first resumed one, and 3 after
// the next. Painting the surface blue beforehand makes a skipped pass visible in the pixels.
TEST_F(DirectorDrawTest, TheFirstPassAfterRunOrResumeDrawsNothingButEmptiesThePool)
{
    director->setProjection(Director::Projection::_2D);
    director->runWithScene(redSquareScene());

    // The tracked object writes its label into the list when it is destroyed. Nothing else holds
    // it, so the label appears once the pass has emptied the pool, although that pass draws
    // nothing.
    TrackedRef::create("first", &destroyed);
    paint(kBlue);
    pass();
    EXPECT_EQ(0, drawnFrames);
    EXPECT_EQ(0, square->draws);
    EXPECT_EQ(kBlue, HeadlessGL::readPixel(50, 50));
    EXPECT_EQ((std::vector<std::string>{"first"}), destroyed);

    pass();
    EXPECT_EQ(1, drawnFrames);
    EXPECT_EQ(kRed, HeadlessGL::readPixel(50, 50));
    // The square covers 0 to 100 in both directions, so (50, 50) lies inside it and (150, 150)
    // outside, where the frame's clear has replaced the blue paint.
    EXPECT_EQ(kBlack, HeadlessGL::readPixel(150, 150));

    // Pausing restarts the animation at its slower pace, which starts without time too.
    director->pause();
    // Of these two passes the first has no time and the second draws, which takes the count from 1
    // to 2.
    pass();
    pass();
    EXPECT_EQ(2, drawnFrames);

    director->resume();
    TrackedRef::create("resumed", &destroyed);
    paint(kBlue);
    pass();
    EXPECT_EQ(2, drawnFrames);
    EXPECT_EQ(kBlue, HeadlessGL::readPixel(50, 50));
    EXPECT_EQ((std::vector<std::string>{"first", "resumed"}), destroyed);
    pass();
    EXPECT_EQ(kRed, HeadlessGL::readPixel(50, 50));

    // A stopped animation neither draws nor empties the pool.
    static_cast<DisplayLinkDirector*>(director)->stopAnimation();
    TrackedRef::create("stopped", &destroyed);
    pass();
    EXPECT_EQ(3, drawnFrames);
    // The list still holds just "first" and "resumed". The third object is still waiting in the
    // pool and writes its label after the body has ended, which is why the list belongs to the
    // fixture.
    EXPECT_EQ(2u, destroyed.size());
}

TEST_F(DirectorDrawTest, PausedTimersAndActionsStandStillWhileFramesGoOn)
{
    // Differs from the default of 1/60 on purpose: after the pause, a return to 1/30 shows that
    // the earlier interval was restored and not the default.
    director->setAnimationInterval(1.0 / 30.0);
    Scene* scene = redSquareScene();
    int timerCalls = 0;
    director->getScheduler()->schedule([&](float) { ++timerCalls; }, this, 0.0f, false, "count");
    // Ten seconds is far longer than the handful of passes below, so the action cannot finish and
    // its progress still has room to grow after the resume.
    ProbeInterval* action = ProbeInterval::create(10.0f);
    square->runAction(action);
    director->runWithScene(scene);
    // No time, then the scene's entry, then the action's first step (progress 0).
    for (int i = 0; i < 4; ++i)
        pass();
    ASSERT_FALSE(action->progress.empty());
    // Both values are taken just before the pause. They must be above zero, since a timer or
    // action that had never run would pass the standstill checks without proving anything.
    const float progress = action->progress.back();
    const int calls = timerCalls;
    EXPECT_GT(progress, 0.0f);
    EXPECT_GT(calls, 0);

    director->pause();
    EXPECT_DOUBLE_EQ(0.25, director->getAnimationInterval());
    // Four passes add three frames: the first has no time because pausing restarts the animation.
    // The progress and the timer count must stay put across those three drawn frames.
    const unsigned int frames = director->getTotalFrames();
    // The slower pace starts without time; the other passes draw.
    for (int i = 0; i < 4; ++i)
        pass();
    EXPECT_EQ(frames + 3, director->getTotalFrames());
    EXPECT_FLOAT_EQ(progress, action->progress.back());
    EXPECT_EQ(calls, timerCalls);

    director->resume();
    EXPECT_DOUBLE_EQ(1.0 / 30.0, director->getAnimationInterval());
    // The first pass after the resume has no time, so it takes the second one to move the action
    // and the timer on.
    pass();
    pass();
    EXPECT_GT(action->progress.back(), progress);
    EXPECT_GT(timerCalls, calls);
}

// Checks the 3D projection at its depth limits and on the screen. For a window 960 high the eye
// stands at 960 / 1.1566 = 830.02 above the z = 0 plane in which the nodes lie.
TEST_F(DirectorDrawTest, ThreeDimensionalProjectionOfTheWindow)
{
    ASSERT_EQ(Director::Projection::_3D, director->getProjection());
    EXPECT_NEAR(830.02f, director->getZEye(), 0.01f);
    Mat4 clip;
    director->GLToClipTransform(&clip);
    // The far plane lies zEye + h / 2 = 1310.02 from the eye, the near one 10.
    const float zEye = director->getZEye();
    // Points on the eye's axis are used, so just the depth matters. The far point is at z = 830.02
    // - 1310.02 = -480 and the near one at z = 820.02; after division by w, GL's depth range puts
    // them at 1 and -1.
    Vec4 far;
    clip.transformVector(Vec4(320, 480, zEye - 1310.02f, 1), &far);
    EXPECT_NEAR(1.0f, far.z / far.w, 1e-3f);
    Vec4 near;
    clip.transformVector(Vec4(320, 480, zEye - 10.0f, 1), &near);
    EXPECT_NEAR(-1.0f, near.z / near.w, 1e-3f);

    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 640, 960}), viewport);

    // A point-sized node at the window's centre lands on the screen's centre.
    Scene* scene = Scene::create();
    SolidNode* dot = SolidNode::create(Size(2, 2), Color4B(255, 0, 0, 255));
    // The quad runs from its own (0, 0) to (2, 2), so here it covers 319 to 321 across and 479 to
    // 481 up. Pixel (320, 480) is inside and (324, 484) is clear of it.
    dot->setPosition(Vec2(319, 479));
    scene->addChild(dot);
    director->runWithScene(scene);
    pass();
    pass();
    EXPECT_EQ(kRed, HeadlessGL::readPixel(320, 480));
    EXPECT_EQ(kBlack, HeadlessGL::readPixel(324, 484));
}

TEST_F(DirectorDrawTest, ProjectionChangesAreAnnouncedOnceAndSetTheViewport)
{
    int announced = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++announced; });
    // On the 640 by 960 surface this design size is scaled by 2 both ways, so nothing is left over
    // for borders and the expected viewport is the full surface.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    // Starts the count again after the change of design size, so that just the three calls in the
    // loop are measured.
    announced = 0;
    // A viewport that is plainly wrong. Reading the full surface afterwards proves that
    // setProjection wrote it; the loop spoils it again after each check so that a later projection
    // cannot profit from an earlier one.
    glViewport(0, 0, 1, 1);
    for (auto projection :
         {Director::Projection::_2D, Director::Projection::_3D, Director::Projection::CUSTOM})
    {
        director->setProjection(projection);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ((std::array<GLint, 4>{0, 0, 640, 960}), viewport);
        glViewport(0, 0, 1, 1);
    }
    EXPECT_EQ(3, announced);
}

// Reads back GL state straight after the fixture has attached its view, then switches blending and
// the depth test to see that the setters reach GL.
TEST_F(DirectorDrawTest, AttachingTheViewSetsTheGLDefaults)
{
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // One and one-minus-source-alpha is the blend pair for colours already multiplied by their
    // alpha, the form in which the quads of these tests are drawn too.
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(GL_ONE, value);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, value);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ((std::array<GLfloat, 4>{0, 0, 0, 1}), clear);
    EXPECT_EQ(view, director->getOpenGLView());
    EXPECT_EQ(Size(640, 960), director->getWinSize());
    EXPECT_EQ(Size(640, 960), director->getVisibleSize());
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    // The GPU facts are filled in once a view is attached; the shutdown test relies on the
    // reverse, an empty value in a new configuration.
    EXPECT_FALSE(Configuration::getInstance()->getValue("gl.vendor").isNull());

    director->setAlphaBlending(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    director->setAlphaBlending(true);
    director->setDepthTest(true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Switching the depth test on also sets its comparison and clear value. With less-or-equal, a
    // later fragment at the same depth still replaces an earlier one, and a cleared depth of 1 is
    // the farthest there is.
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(GL_LEQUAL, value);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(1.0f, depth);
    director->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(DirectorDrawTest, DefaultsComeFromTheConfiguration)
{
    EXPECT_DOUBLE_EQ(1.0 / 60.0, director->getAnimationInterval());
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(Director::Projection::_3D, director->getProjection());
    EXPECT_EQ(Texture2D::PixelFormat::RGBA8888, Texture2D::getDefaultAlphaPixelFormat());
    ASSERT_NE(nullptr, director->getConsole());
    ASSERT_NE(nullptr, director->getTextureCache());
    ASSERT_NE(nullptr, director->getRenderer());
    // This marks the director to be purged by a later pass. No pass follows in the body, so the
    // flag can still be read from a living director.
    director->endToLua();
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

TEST_F(DirectorDrawTest, PurgingCachedDataDropsTexturesNobodyUses)
{
    const fs::path file = fs::path(::testing::TempDir()) / "director-purge-digits.png";
    // The stream is a temporary that closes at the end of this statement, so the whole image is on
    // disk before the cache opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(cc_fps_images_png), cc_fps_images_len());
    TextureCache* cache = director->getTextureCache();
    // The test takes no reference to the returned texture. The cache is then its one holder, which
    // is the condition for the purge to drop it.
    ASSERT_NE(nullptr, cache->addImage(file.string()));
    director->purgeCachedData();
    EXPECT_EQ(nullptr, cache->getTextureForKey(file.string()));
    // The statistics image is held by its labels.
    EXPECT_NE(nullptr, cache->getTextureForKey("/cc_fps_images"));
    fs::remove(file);
}

// ---- Shutdown ----

TEST_F(DirectorDrawTest, EndTearsEverythingDownAndANewDirectorDraws)
{
    // A hundred images queued for the loader thread, which reads them through
    // FileUtils while the shutdown destroys FileUtils.
    const fs::path folder = fs::path(::testing::TempDir()) / "director-shutdown";
    fs::create_directories(folder);
    // Counts finished images. It has to be zero still once the director has ended, however far the
    // loader has come by then.
    int delivered = 0;
    for (int i = 0; i < 100; ++i)
    {
        const fs::path file = folder / ("image" + std::to_string(i) + ".png");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(cc_fps_images_png), cc_fps_images_len());
        director->getTextureCache()->addImageAsync(file.string(), [&](Texture2D*) { ++delivered; });
    }

    CallLog log;
    director->runWithScene(ProbeScene::create("A", &log));
    pass();
    pass();
    // The view, its platform view and a label are retained here so that they outlive the shutdown.
    // Afterwards a count of 1 is the test's own reference: 2 would mean one was never given up.
    view->retain();
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    eaglView->retain();
    director->setDisplayStats(true);
    LabelAtlas* fpsLabel = director->getFPSLabel();
    fpsLabel->retain();
    // A mark left in the old FileUtils. If it shows up in the search paths after the shutdown, the
    // old instance or its settings have survived.
    FileUtils::getInstance()->addSearchPath(folder.string());

    log.clear();
    // The call itself only asks for the end; the following pass carries it out. That is why the
    // log is cleared before and compared after the pass.
    director->end();
    pass();
    EXPECT_EQ((CallLog{"A exit", "A cleanup"}), log);
    EXPECT_EQ(0, delivered);
    // The view ended and was released once; so were the labels.
    EXPECT_EQ(nullptr, view->getEAGLView());
    EXPECT_EQ(1u, view->getReferenceCount());
    EXPECT_EQ(1u, eaglView->getReferenceCount());
    EXPECT_EQ(1u, fpsLabel->getReferenceCount());
    // The references are given back after the last check that reads these objects, since each
    // release here drops the final one.
    view->release();
    eaglView->release();
    fpsLabel->release();
    // The singletons are new: no search path and no GPU facts.
    EXPECT_TRUE(Configuration::getInstance()->getValue("gl.vendor").isNull());
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths())
        EXPECT_EQ(std::string::npos, path.find("director-shutdown"));

    // The next director starts afresh and draws.
    director = Director::getInstance();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(nullptr, director->getRunningScene());
    // The old view ended with the old director, so the new one needs its own view and its own
    // stepped clock before it can draw. The timeless first pass applies to it as well.
    ASSERT_NE(nullptr, attachView(kWidth, kHeight));
    useSteppedClock(16667);
    director->setProjection(Director::Projection::_2D);
    director->runWithScene(redSquareScene());
    pass();
    pass();
    EXPECT_EQ(kRed, HeadlessGL::readPixel(50, 50));
    fs::remove_all(folder);
}

// ---- Statistics ----

class DirectorStatsTest : public DirectorDrawTest
{
protected:
    void SetUp() override
    {
        DirectorDrawTest::SetUp();
        director->setDisplayStats(true);
        director->setProjection(Director::Projection::_2D);
        director->runWithScene(Scene::create());
        // Uses up the timeless pass, so the first pass in a test body already draws. The labels
        // still show their starting texts at this point.
        pass();
    }

    static std::string textOf(LabelAtlas* label) { return label->getString(); }
};

// The labels are stacked 22 points apart. Their texts are the starting ones, because the single
// pass in SetUp drew nothing and so measured nothing.
TEST_F(DirectorStatsTest, TheThreeLabelsSitInTheLowerLeftCorner)
{
    EXPECT_EQ(Vec2(0, 0), director->getFPSLabel()->getPosition());
    EXPECT_EQ(Vec2(0, 22), director->getDrawnBatchesLabel()->getPosition());
    EXPECT_EQ(Vec2(0, 44), director->getDrawnVerticesLabel()->getPosition());
    EXPECT_EQ("00.0", textOf(director->getFPSLabel()));
    EXPECT_EQ("000", textOf(director->getDrawnBatchesLabel()));
    EXPECT_EQ("00000", textOf(director->getDrawnVerticesLabel()));

    // Under no border they follow the visible origin.
    GLView* tall = attachView(640, 1136);
    ASSERT_NE(tall, nullptr);
    // No border takes the larger scale, 1136 / 960 = 1.1833. The 640 pixels of width then show
    // 540.85 points, and half of the missing 99.15 gives the origin of 49.58; the height fits
    // exactly.
    tall->setDesignResolutionSize(640, 960, ResolutionPolicy::NO_BORDER);
    const Vec2 origin = tall->getVisibleOrigin();
    EXPECT_NEAR(49.58f, origin.x, 0.01f);
    EXPECT_EQ(origin, director->getFPSLabel()->getPosition());
    EXPECT_EQ(origin + Vec2(0, 44), director->getDrawnVerticesLabel()->getPosition());
}

TEST_F(DirectorStatsTest, ANewDesignSizeKeepsTheDigitsTextureAndANewViewLoadsItAgain)
{
    Texture2D* texture = director->getFPSLabel()->getTexture();
    ASSERT_NE(texture, nullptr);
    texture->retain(); // alive whatever happens, so a new texture cannot take its address
    // A new design size must keep the texture object that is already loaded, so the test compares
    // addresses for the three labels and the cache entry. The text is checked too, since it has to
    // survive the change.
    director->getOpenGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    for (LabelAtlas* label :
         {director->getFPSLabel(), director->getDrawnBatchesLabel(), director->getDrawnVerticesLabel()})
        EXPECT_EQ(texture, label->getTexture());
    EXPECT_EQ(texture, director->getTextureCache()->getTextureForKey("/cc_fps_images"));
    EXPECT_EQ("00.0", textOf(director->getFPSLabel()));

    ASSERT_NE(nullptr, attachView(kWidth, kHeight));
    EXPECT_NE(texture, director->getFPSLabel()->getTexture());
    EXPECT_NE(texture, director->getTextureCache()->getTextureForKey("/cc_fps_images"));
    // Released after the last comparison; until then the old address stays taken.
    texture->release();
}

TEST_F(DirectorStatsTest, TheFrameRateRefreshesAfterATenthOfASecond)
{
    // Each drawn frame reads the clock twice, 15 ms apart: 30 ms frames, each timed
    // at 15 ms. The first frame follows the skipped one by a single 16.7 ms reading.
    useSteppedClock(15000);
    // The time since the last refresh runs 16.7, 46.7, 76.7, 106.7 ms, so the fourth frame is the
    // first past 0.1 s and gives 4 / 0.1067 = 37.5. From there 30, 60 and 90 ms change nothing,
    // and 120 ms gives 4 / 0.12 = 33.3.
    const std::vector<const char*> shown = {"00.0", "00.0", "00.0",
                                            // 4 frames in 0.1067 s
                                            "37.5 / 0.015", "37.5 / 0.015", "37.5 / 0.015", "37.5 / 0.015",
                                            // 4 frames in 0.12 s
                                            "33.3 / 0.015"};
    for (const char* text : shown)
    {
        pass();
        EXPECT_EQ(text, textOf(director->getFPSLabel()));
    }
    EXPECT_NEAR(33.3f, director->getFrameRate(), 0.1f);
}

TEST_F(DirectorStatsTest, CallAndVertexTextsChangeOnlyWithTheirCounts)
{
    // Frames of 120 ms refresh the frame rate every frame, so once the texts have
    // their final lengths every frame draws the same.
    useSteppedClock(60000);
    // The labels are part of what they count: a longer text draws more vertices in the next frame.
    // The padded texts are 15 characters long for counts up to 999999, so a few passes are enough
    // for the numbers to settle.
    for (int i = 0; i < 6; ++i)
        pass();
    Renderer* renderer = director->getRenderer();
    // The cast gives the argument the exact type that %lu reads; a variadic call does not convert
    // it.
    const auto calls = static_cast<unsigned long>(renderer->getDrawnBatches());
    const auto vertices = static_cast<unsigned long>(renderer->getDrawnVertices());
    EXPECT_EQ(StringUtils::format("GL calls:%6lu", calls), textOf(director->getDrawnBatchesLabel()));
    EXPECT_EQ(StringUtils::format("GL verts:%6lu", vertices), textOf(director->getDrawnVerticesLabel()));

    // With the same counts the texts are left alone...
    director->getDrawnBatchesLabel()->setString("..");
    // These marks are texts the director does not write itself, so finding them after a pass
    // proves that the pass left the label alone. They are also shorter, which lowers the vertex
    // count of the frame that draws them.
    director->getDrawnVerticesLabel()->setString("//");
    pass();
    EXPECT_EQ("..", textOf(director->getDrawnBatchesLabel()));
    EXPECT_EQ("//", textOf(director->getDrawnVerticesLabel()));

    // ...and the frame with the shorter texts drew fewer vertices in as many calls:
    // only the vertex text follows.
    const auto fewerVertices = static_cast<unsigned long>(renderer->getDrawnVertices());
    // The next step rests on both conditions: the calls must be equal and the vertices fewer, or
    // the pass below would not tell the two labels apart.
    ASSERT_EQ(calls, static_cast<unsigned long>(renderer->getDrawnBatches()));
    ASSERT_LT(fewerVertices, vertices);
    pass();
    EXPECT_EQ("..", textOf(director->getDrawnBatchesLabel()));
    EXPECT_EQ(StringUtils::format("GL verts:%6lu", fewerVertices), textOf(director->getDrawnVerticesLabel()));
}

// Compares the drawn labels with a separate set of reference glyphs, pixel by pixel, so a wrong
// character, position or scale shows up as mismatches.
TEST_F(DirectorStatsTest, TheLabelsGlyphsReadBack)
{
    useSteppedClock(60000);
    for (int frame = 0; frame < 4; ++frame)
        pass();
    const StatsDigitGlyphs glyphs;
    ASSERT_TRUE(glyphs.ready());
    // The lines are 22 points apart: a label is compared over the rows its glyphs
    // use, which its neighbours' glyphs never reach.
    const int firstRow = glyphs.firstInkRow();
    const int rows = glyphs.inkRowCount();
    ASSERT_GT(rows, 0);
    // The rows with ink must fit into the 22 points between two labels; otherwise the band read
    // for one label would contain pixels of the next.
    ASSERT_LE(rows, 22);
    for (LabelAtlas* label :
         {director->getFPSLabel(), director->getDrawnBatchesLabel(), director->getDrawnVerticesLabel()})
    {
        const std::string text = textOf(label);
        const int width = StatsDigitGlyphs::kCellWidth * static_cast<int>(text.size());
        const std::vector<std::uint8_t> pixels =
            HeadlessGL::readPixels(static_cast<int>(label->getPositionX()),
                                   static_cast<int>(label->getPositionY()) + firstRow, width, rows);
        const std::vector<bool> expected = glyphs.expected(text);
        // The expected mask holds full cells, row after row with one entry per column. Skipping
        // firstRow * width entries drops the empty rows, to match the read that starts firstRow
        // higher. With a width of 120 and a first row of 3, the band starts at entry 360.
        const std::vector<bool> band(expected.begin() + firstRow * width,
                                     expected.begin() + (firstRow + rows) * width);
        EXPECT_EQ(0, StatsDigitGlyphs::countMismatches(band, pixels)) << text;
    }
    // A frame takes two readings of 60 ms, so the rate is 1 / 0.12 = 8.3, and the time between the
    // two readings is 0.060.
    EXPECT_EQ("8.3 / 0.060", textOf(director->getFPSLabel()));
    EXPECT_EQ("GL calls:", textOf(director->getDrawnBatchesLabel()).substr(0, 9));
    EXPECT_EQ("GL verts:", textOf(director->getDrawnVerticesLabel()).substr(0, 9));
}

TEST_F(DirectorStatsTest, OnlyANewScaleFactorMakesNewLabels)
{
    LabelAtlas* before = director->getFPSLabel();
    // Keeps the old label alive, so a new one cannot be placed at the same address and look
    // unchanged.
    before->retain();
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(before, director->getFPSLabel());
    director->setContentScaleFactor(2.0f);
    EXPECT_NE(before, director->getFPSLabel());
    // With a factor of 2 the label is scaled to 1 / 2, and the step between the lines shrinks from
    // 22 to 11 points.
    EXPECT_FLOAT_EQ(0.5f, director->getFPSLabel()->getScale());
    EXPECT_EQ(Vec2(0, 11), director->getDrawnBatchesLabel()->getPosition());
    before->release();
    // Leaves the factor at 1, as the test found it.
    director->setContentScaleFactor(1.0f);
}

} // namespace
} // namespace tesmo::test
