/*
 * Tests the view classes on a headless GL surface: buffer depths, reference counts, scaling, empty
 * frames, the keyboard and layout. Later tests draw frames while a second view comes and goes, and
 * read pixels back to show that the Director's own view received them. Two things are shared
 * throughout: the current GL context and the autorelease pool. Tests that create further views
 * therefore make the fixture's view current again before they end or before they read pixels, and
 * clear the pool where an exact reference count matters.
 */
#include "platform/ios/GLView.h"

#include "core/AutoreleasePool.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/LayerColor.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/CCES2Renderer.h"
#include "platform/linux/GLSurface.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

using GLViewTest = HeadlessView;

// Releases at once what autoreleased objects would otherwise keep until the pool is next cleared.
// Anything a test still needs afterwards must be retained first or be held by another object.
void clearPool()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(GLViewTest, TheSurfaceHasDepthAndStencilAndNoMultisampling)
{
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    ASSERT_NE(eaglView, nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(CCEAGLView::kDepth24Stencil8, eaglView->depthFormat());
    EXPECT_FALSE(eaglView->multiSampling());
    GLint bits[3] = {};
    // GL itself is asked here and the context object further down, so the reported depths must
    // match the buffers that really exist.
    glGetIntegerv(GL_DEPTH_BITS, &bits[0]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[1]);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &bits[2]);
    EXPECT_EQ(24, bits[0]);
    EXPECT_EQ(8, bits[1]);
    EXPECT_EQ(0, bits[2]);
    EXPECT_EQ(24, eaglView->context()->getDepthBits());
    EXPECT_EQ(8, eaglView->context()->getStencilBits());

    // Frame, design and surface all have the view's pixel size.
    EXPECT_EQ(Size(640, 960), view->getFrameSize());
    EXPECT_EQ(Size(640, 960), view->getDesignResolutionSize());
    EXPECT_EQ(Size(640, 960), eaglView->surfaceSize());
    EXPECT_EQ(Size(640, 960), director->getWinSize());
    EXPECT_FLOAT_EQ(1.0f, view->getContentScaleFactor());
}

TEST_F(GLViewTest, EndThenReleasingTheViewReleasesTheEAGLViewOnce)
{
    CCEAGLView* eaglView = CCEAGLView::viewWithFrame(Rect(0, 0, 32, 48), CCEAGLView::kColorFormatRGBA8,
                                                     CCEAGLView::kDepth24Stencil8);
    ASSERT_NE(eaglView, nullptr);
    // Creation leaves one reference with the pool. Retaining makes it two, and clearing the pool
    // brings it back to one, which belongs to this test.
    eaglView->retain();
    clearPool();
    ASSERT_EQ(1u, eaglView->getReferenceCount());

    GLView* wrapping = GLView::createWithEAGLView(eaglView);
    ASSERT_NE(wrapping, nullptr);
    EXPECT_EQ(Size(32, 48), wrapping->getFrameSize());
    // One reference is the test's and one is the wrapping view's.
    EXPECT_EQ(2u, eaglView->getReferenceCount());
    // Without this the pool would hold the only reference, and clearing it would destroy the
    // wrapper before end is called.
    wrapping->retain();
    clearPool();

    wrapping->end();
    EXPECT_FALSE(wrapping->isOpenGLReady());
    EXPECT_EQ(nullptr, wrapping->getEAGLView());
    EXPECT_EQ(1u, eaglView->getReferenceCount());
    // A second end and the destruction that follows must not give the reference back again. The
    // count stays at 1, the test's own; a double release would destroy the EAGL view under the
    // test.
    wrapping->end();
    wrapping->release();
    EXPECT_EQ(1u, eaglView->getReferenceCount());

    // Without end, the view's destruction gives the reference back.
    GLView* second = GLView::createWithEAGLView(eaglView);
    EXPECT_EQ(2u, eaglView->getReferenceCount());
    (void)second;
    // Only the pool holds the second view, so clearing it runs the destructor, and the count goes
    // from 2 to 1. The pointer must not be used after this.
    clearPool();
    EXPECT_EQ(1u, eaglView->getReferenceCount());
    eaglView->release();

    EXPECT_EQ(nullptr, GLView::createWithEAGLView(nullptr));
    ASSERT_TRUE(view->getEAGLView() != nullptr);
    // Puts the fixture's context back in place after the other views of this test.
    static_cast<CCEAGLView*>(view->getEAGLView())->makeCurrent();
}

TEST_F(GLViewTest, ScreenScaleTurnsPointsIntoPixels)
{
    ScopedEnvironment environment;
    // Set before the view is created, as the view takes its scale from the environment. 320 x 480
    // points at scale 2 become 640 x 960 pixels.
    environment.set("TESMO_CONTENT_SCALE_FACTOR", "2");
    GLView* retina = GLView::createWithRect("retina", Rect(0, 0, 320, 480));
    ASSERT_TRUE(retina->isOpenGLReady());
    auto* eaglView = static_cast<CCEAGLView*>(retina->getEAGLView());
    EXPECT_EQ(640, eaglView->getWidth());
    EXPECT_EQ(960, eaglView->getHeight());
    EXPECT_FLOAT_EQ(2.0f, retina->getContentScaleFactor());
    EXPECT_EQ(Size(640, 960), retina->getFrameSize());
    EXPECT_EQ(Size(640, 960), retina->getDesignResolutionSize());
    EXPECT_EQ(Size(640, 960), eaglView->surfaceSize());
    EXPECT_EQ(Vec2(200, 400), eaglView->convertPointFromViewToSurface(Vec2(100, 200)));
    // Origin and size are both scaled: (10, 20) becomes (20, 40), and 50 x 100 becomes 100 x 200.
    EXPECT_EQ(Rect(20, 40, 100, 200), eaglView->convertRectFromViewToSurface(Rect(10, 20, 50, 100)));
    static_cast<CCEAGLView*>(view->getEAGLView())->makeCurrent();
}

TEST_F(GLViewTest, AViewWithoutASurfaceIsNotReady)
{
    // A zero width is enough to leave the view without a surface. The object is still returned, so
    // callers have to ask isOpenGLReady and not just test for null.
    GLView* empty = GLView::createWithRect("empty", Rect(0, 0, 0, 480));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isOpenGLReady());
    // The frame is reported as zero on both sides, although a height of 480 was asked for.
    EXPECT_EQ(Size::ZERO, empty->getFrameSize());
    // Without a frame the design resolution lays out nothing.
    empty->setDesignResolutionSize(640, 960, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(Rect::ZERO, empty->getViewPortRect());
    EXPECT_FLOAT_EQ(1.0f, empty->getScaleX());
    // These calls have no result to check; the test passes if they return normally without a
    // surface.
    empty->swapBuffers();
    empty->setIMEKeyboardState(true);
    empty->end();
    static_cast<CCEAGLView*>(view->getEAGLView())->makeCurrent();
}

TEST_F(GLViewTest, TheKeyboardFollowsTheFirstResponder)
{
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    EXPECT_FALSE(eaglView->isFirstResponder());
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(eaglView->isFirstResponder());
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(eaglView->isFirstResponder());
}

TEST_F(GLViewTest, LayoutResizesTheSurfaceAndDrawsAFrameAtOnce)
{
    int frames = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW,
                                                           [&](EventCustom*) { ++frames; });
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    eaglView->setFrame(Rect(0, 0, 320, 200));
    // No main loop pass is run here, so a count of 1 proves that the layout call itself drew the
    // frame.
    eaglView->layoutSubviews();
    EXPECT_EQ(Size(320, 200), eaglView->surfaceSize());
    EXPECT_EQ(320, eaglView->context()->getPixelWidth());
    EXPECT_EQ(1, frames);
    // The original rectangle keeps the size at creation and does not follow the new frame.
    EXPECT_EQ(Rect(0, 0, 640, 960), eaglView->getOriginalRect());
}

// A full-screen layer and a green sprite at the centre; each frame is read back from the
// Director's own view, whatever other views came and went around it.
class GLViewContextTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        Scene* scene = Scene::create();
        layer = LayerColor::create(Color4B(0, 0, 0, 255));
        scene->addChild(layer);
        director->runWithScene(scene);
        // One frame is run up front so that the scene is already running when a test starts its
        // own frames.
        pass();
    }

    // A second view, held by the test alone.
    static GLView* makeSecondView()
    {
        // After the pool is cleared the caller holds the last reference, so its release call
        // decides exactly when the view and its context are destroyed. The readiness check is an
        // EXPECT because ASSERT macros need a function that returns void.
        GLView* second = GLView::createWithRect("second", Rect(0, 0, 16, 16));
        EXPECT_TRUE(second->isOpenGLReady());
        second->retain();
        clearPool();
        return second;
    }

    // A sprite of one green texture, made in whatever context is current now.
    void addGreenSprite()
    {
        // Four opaque green RGBA pixels, 16 bytes, for a 2 x 2 texture.
        const std::vector<std::uint8_t> pixels = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Drops the reference that came from new; the sprite keeps the texture alive from here on.
        texture->release();
        // 2 x 2 pixels become 64 x 64 around the centre, which leaves the corner pixel at (8, 8)
        // to the layer.
        sprite->setScale(32.0f);
        sprite->setPosition(Vec2(kWidth / 2, kHeight / 2));
        layer->addChild(sprite);
    }

    std::array<std::uint8_t, 4> directorPixel(int x, int y)
    {
        // Pixels are read from the current context, so the Director's view must be made current
        // first, or a second view's surface could be read instead.
        EXPECT_TRUE(static_cast<CCEAGLView*>(view->getEAGLView())->makeCurrent());
        return HeadlessGL::readPixel(x, y);
    }

    // Not retained: the scene holds the layer, and the pointer is good only while the scene lives.
    LayerColor* layer = nullptr;
};

TEST_F(GLViewContextTest, FramesDrawIntoTheDirectorsViewWhateverViewsCameAndWent)
{
    struct Case
    {
        const char* name;
        // Runs one frame around a second view.
        std::function<void()> frame;
        bool greenSprite;
    };
    const Case cases[] = {
        {"a second view dropped before the frame",
         [this]
         {
             makeSecondView()->release();
             pass();
         },
         false},
        {"a second view alive through the frame",
         [this]
         {
             // Creating the second view comes last before the frame, so the frame has to switch
             // back to the Director's context by itself.
             GLView* second = makeSecondView();
             pass();
             second->release();
         },
         false},
        {"a second view dropped inside the frame",
         [this]
         {
             GLView* second = makeSecondView();
             EventDispatcher* dispatcher = director->getEventDispatcher();
             EventListenerCustom* listener = dispatcher->addCustomEventListener(
                     Director::EVENT_AFTER_UPDATE,
                     [&second](EventCustom*)
                     {
                         // The listener holds the variable by reference. Setting it to null guards
                         // against a second release should the event fire again, and lets the case
                         // check that the listener ran.
                         if (second != nullptr)
                             second->release();
                         second = nullptr;
                     });
             pass();
             // The listener refers to a local of this case, so it has to go before that local
             // does.
             dispatcher->removeEventListener(listener);
             EXPECT_EQ(second, nullptr);
         },
         false},
        {"a texture made while a second view lives",
         [this]
         {
             GLView* second = makeSecondView();
             // The texture is created while the second view is alive but drawn by the Director's
             // view. This works only if the two contexts share their GL objects. The case comes
             // last since the sprite stays on the layer.
             addGreenSprite();
             pass();
             second->release();
         },
         true},
    };
    // There must be at least as many colours as cases, since the loop takes the next one for each
    // case without a bounds check.
    const Color3B layerColours[] = {Color3B(255, 0, 0), Color3B(0, 0, 255), Color3B(255, 0, 255),
                                    Color3B(255, 255, 255)};
    int index = 0;
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A colour of its own per case, so a frame drawn elsewhere leaves the last case's showing.
        const Color3B colour = layerColours[index++];
        layer->setColor(colour);
        testCase.frame();
        const auto corner = directorPixel(8, 8);
        EXPECT_EQ((std::array<std::uint8_t, 4>{colour.r, colour.g, colour.b, 255}), corner);
        if (testCase.greenSprite)
        {
            const auto centre = directorPixel(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2));
            EXPECT_EQ((std::array<std::uint8_t, 4>{0, 255, 0, 255}), centre);
        }
    }
}

TEST(CCES2RendererTest, DescribesItselfWithItsSize)
{
    std::unique_ptr<CCES2Renderer> renderer =
        CCES2Renderer::create(0, GL_RGBA8_OES, nullptr, false, 0, 24, 16);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(Size(24, 16), renderer->backingSize());
    const std::string description = renderer->description();
    // Position 0 means that the text begins with this; the size is looked for separately because
    // what stands between them is not fixed here.
    EXPECT_EQ(0u, description.find("<CCES2Renderer = "));
    EXPECT_NE(std::string::npos, description.find("| size = 24x16>"));
    // A width of zero is refused, and the earlier size is kept.
    EXPECT_FALSE(renderer->resizeFromLayer(0, 16));
    EXPECT_EQ(Size(24, 16), renderer->backingSize());
    EXPECT_EQ(static_cast<GLenum>(GL_RGB565), CCEAGLView::convertPixelFormat(CCEAGLView::kColorFormatRGB565));
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA8_OES),
              CCEAGLView::convertPixelFormat(CCEAGLView::kColorFormatRGBA8));
}

} // namespace
} // namespace tesmo::test
