/*
 * Exercises render textures on a headless view, from refused sizes to passes left unbalanced. The
 * usual path is to add a target to the scene, record into it with clear or with begin, visit and
 * end, call pass() to draw a frame, and then read pixels with newImage or readPixel. Reading
 * before pass() would miss what was recorded. Nodes visited by hand are outside the scene, so the
 * tests retain them until the frame is drawn. Several tests also compare matrix stack depths,
 * reference counts or the captured log.
 */
#include "renderer/RenderTexture.h"

#include "core/AutoreleasePool.h"
#include "core/EventDispatcher.h"
#include "core/LayerColor.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/FileUtils.h"
#include "renderer/ClippingNode.h"
#include "renderer/DrawNode.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;

// Four bytes a pixel, rows tightly packed: in an image 16 wide, x 4 of row 15 starts at byte (15 *
// 16 + 4) * 4 = 976. Whether row 0 is the top or the bottom depends on the flag given to newImage.
// x and row must lie inside the image.
Pixel imagePixel(Image* image, int x, int row)
{
    const unsigned char* data = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
    return {data[0], data[1], data[2], data[3]};
}

class RenderTextureTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
        scene = Scene::create();
        director->runWithScene(scene);
        // One frame goes by before the test body, so the tests start with the scene already
        // running.
        pass();
    }

    Scene* scene = nullptr;
};

TEST_F(RenderTextureTest, RefusedSizesAndTargets)
{
    struct Case
    {
        const char* name;
        // Creation is deferred to the loop, so a failure is reported under the name of its case.
        std::function<RenderTexture*()> create;
    };
    // Each case has one reason to be refused: 1 << 20 is 1048576 pixels wide but only 4 high, and
    // the refused depth format comes with an ordinary 8 x 8 size.
    const std::vector<Case> cases = {
        {"zero width", [] { return RenderTexture::create(0, 10); }},
        {"negative height", [] { return RenderTexture::create(10, -1); }},
        {"larger than GL's textures", [] { return RenderTexture::create(1 << 20, 4); }},
        {"depth format GL refuses",
         [] { return RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, 0x1234); }},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.create(), nullptr);
    }
}

// A framebuffer whose colour is a texture of w x h pixels, lent to a render texture; released by
// its last holder, it deletes the framebuffer.
class LentFramebuffer : public Ref
{
public:
    // Starts with one reference, the maker's. Width and height are in pixels, four bytes each, so
    // 8 x 8 uploads 256 bytes.
    LentFramebuffer(int width, int height)
    {
        const std::vector<unsigned char> black(static_cast<size_t>(width * height * 4), 0);
        texture = new Texture2D();
        texture->initWithData(black.data(), static_cast<ssize_t>(black.size()),
                              Texture2D::PixelFormat::RGBA8888, width, height,
                              Size(static_cast<float>(width), static_cast<float>(height)));
        // The framebuffer bound before is put back afterwards, so making the object between frames
        // does not redirect later drawing.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    // Makes GL calls, so the last release must come while the context that made the framebuffer is
    // still current.
    ~LentFramebuffer() override
    {
        glDeleteFramebuffers(1, &framebuffer);
        texture->release();
    }

    // Owned through the reference from new and released in the destructor; a render texture is
    // lent this pointer.
    Texture2D* texture = nullptr;
    GLuint framebuffer = 0;
};

TEST_F(RenderTextureTest, ALentFramebufferIsTakenOnlyWithATextureThatHoldsTheSize)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool texture;
        bool framebuffer;
        bool owner;
        // Logged for a refusal; empty when the render texture is made.
        std::string line;
    };
    // Over a texture of 8 x 8 pixels.
    const std::vector<Case> cases = {
        {"its own size", 8, 8, true, true, true, ""},
        {"smaller than the texture", 6, 4, true, true, true, ""},
        {"one pixel wider", 9, 8, true, true, true,
         "RenderTexture: a texture of 8 x 8 pixels cannot hold 9 x 8"},
        {"one pixel higher", 8, 9, true, true, true,
         "RenderTexture: a texture of 8 x 8 pixels cannot hold 8 x 9"},
        {"no width", 0, 8, true, true, true, "RenderTexture: a render texture of 0 x 8 has no pixels"},
        {"no texture", 8, 8, false, true, true, ""},
        {"no framebuffer", 8, 8, true, false, true, ""},
        {"no owner", 8, 8, true, true, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* lent = new LentFramebuffer(8, 8);
        // The cases lacking a texture, framebuffer or owner expect no particular line, so refusal
        // is worked out from the flags as well as from the text.
        const bool refused = !c.line.empty() || !c.texture || !c.framebuffer || !c.owner;
        ::testing::internal::CaptureStdout();
        // The third and fourth arguments are replaced by null and 0 to stand for what is missing;
        // the size asked for may be smaller than the texture, such as 6 x 4 in 8 x 8, but not
        // larger.
        RenderTexture* target = RenderTexture::createOnFramebuffer(
            c.width, c.height, c.texture ? lent->texture : nullptr, c.framebuffer ? lent->framebuffer : 0,
            c.owner ? lent : nullptr);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        if (!c.line.empty())
        {
            EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
        }
        if (refused)
        {
            EXPECT_EQ(target, nullptr);
            // A refused call must leave the count at the maker's one, or the framebuffer would
            // never be deleted.
            EXPECT_EQ(lent->getReferenceCount(), 1u) << "the owner is not held";
        }
        else
        {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(lent->getReferenceCount(), 2u) << "the owner is held with its framebuffer";
            target->setPosition(Vec2(4, 4));
            scene->addChild(target);
            target->clear(0, 0, 1, 1);
            pass();
            Image* image = target->newImage();
            ASSERT_NE(image, nullptr);
            // Pixel (1, 1) lies inside both accepted sizes, 8 x 8 and 6 x 4.
            EXPECT_EQ(imagePixel(image, 1, 1), (Pixel{0, 0, 255, 255}));
            image->release();
            target->removeFromParent();
            // The count is looked at after another frame, once the removed target has been let go.
            pass();
            EXPECT_EQ(lent->getReferenceCount(), 1u) << "let go with the render texture";
        }
        // Drops the maker's reference, the last one left if the counts above held, which deletes
        // the framebuffer and texture.
        lent->release();
    }
}

TEST_F(RenderTextureTest, ClearFillsTheTextureAndTheSpriteShowsIt)
{
    RenderTexture* target = RenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    // Centred at (32, 16), the 64 x 32 target covers x 0 to 63 and y 0 to 31 of the window. So
    // (10, 10) shows the sprite and (100, 10) the untouched background.
    target->setPosition(Vec2(32, 16));
    scene->addChild(target);
    target->clear(0, 0, 1, 1);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(10, 10), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(HeadlessGL::readPixel(100, 10), (Pixel{0, 0, 0, 255}));

    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 32);
    EXPECT_EQ(imagePixel(image, 5, 5), (Pixel{0, 0, 255, 255}));
    image->release();
}

TEST_F(RenderTextureTest, NewImageRowsFollowTheFlipFlag)
{
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    // 16 x 8 in a 16 x 16 target fills only the lower half, which makes the two row orders tell
    // apart.
    LayerColor* bottomHalf = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    // The layer has no parent to hold it, and it must live until pass() has drawn what its visit
    // recorded.
    bottomHalf->retain();
    target->beginWithClear(0, 0, 0, 1);
    bottomHalf->visit();
    target->end();
    pass();
    bottomHalf->release();

    Image* topFirst = target->newImage(true);
    Image* bottomFirst = target->newImage(false);
    ASSERT_NE(topFirst, nullptr);
    ASSERT_NE(bottomFirst, nullptr);
    // With true the top row comes first, so the red bottom half ends at row 15 and row 0 is black;
    // with false row 0 is the bottom and red.
    EXPECT_EQ(imagePixel(topFirst, 4, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(imagePixel(topFirst, 4, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(imagePixel(bottomFirst, 4, 0), (Pixel{255, 0, 0, 255}));
    topFirst->release();
    bottomFirst->release();
}

TEST_F(RenderTextureTest, TheNodeKeepsItsTextureWhenTheSpriteDropsIt)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    target->clear(0, 1, 0, 1);
    pass();
    const std::vector<unsigned char> white(4 * 4 * 4, 0xFF);
    auto* replacement = new Texture2D();
    replacement->initWithData(white.data(), static_cast<ssize_t>(white.size()), Texture2D::PixelFormat::RGBA8888, 4,
                              4, Size(4, 4));
    // The sprite now shows a white 4 x 4 texture. The green read back below must therefore come
    // from the texture the node holds itself, not from whatever its sprite has.
    target->getSprite()->setTexture(replacement);
    // Gives up the reference from new; the sprite keeps the replacement for as long as it uses it.
    replacement->release();
    pass();
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 1, 1), (Pixel{0, 255, 0, 255}));
    image->release();
}

TEST_F(RenderTextureTest, WithoutASpriteNothingHappens)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    target->setSprite(nullptr);
    scene->addChild(target);
    const size_t depth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    target->begin();
    // A begin that can't draw must not push a matrix, because the end after it would have nothing
    // to match.
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), depth);
    target->end();
    // Image and file requests answer null and false without a sprite, and the frame after them
    // must still run.
    EXPECT_EQ(target->newImage(), nullptr);
    EXPECT_FALSE(target->saveToFile("nothing.png"));
    pass();
}

TEST_F(RenderTextureTest, SavesUnderTheWritableFolderEvenWhenRemovedInTheSameUpdate)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // The folder may not exist yet in a fresh environment.
    std::filesystem::create_directories(writable);
    const std::filesystem::path saved = std::filesystem::path(writable) / "render-texture-shot.png";
    // A file left by an earlier run would make the existence check below succeed without anything
    // being saved.
    std::filesystem::remove(saved);

    // A name that climbs out of the writable folder is refused at once, with false.
    EXPECT_FALSE(target->saveToFile("../escaped.png"));
    target->clear(1, 0, 0, 1);
    EXPECT_TRUE(target->saveToFile("render-texture-shot.png"));
    // The node leaves the scene after the save was accepted but before the frame that carries it
    // out. The file must appear all the same, so the save can't depend on the node still being a
    // child.
    target->removeFromParent();
    pass();
    EXPECT_TRUE(std::filesystem::exists(saved));
    std::filesystem::remove(saved);
}

TEST_F(RenderTextureTest, UnpairedBeginAndEndLeaveTheNextFrameAlone)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    pass();
    // Depths are recorded after a clean frame and serve as the level both stacks must return to.
    const size_t modelView = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    const size_t projection = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // With no pass open, end must pop nothing; a pop here would take a matrix belonging to the
    // director.
    target->end();
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), modelView);
    target->begin();
    // The first frame meets the begin left open and has to undo it; the second shows that nothing
    // of it carries over.
    pass();
    pass();
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), modelView);
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), projection);
    // Far outside the 8 x 8 target, so this pixel shows that the window is drawn normally again.
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), (Pixel{0, 0, 0, 255}));
}

// Native code that leaves its own framebuffer and a small viewport bound between frames: the next
// frame starts from the window's.
TEST_F(RenderTextureTest, AFramebufferAndViewportLeftBoundGoWithTheFrame)
{
    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    GL::bindTexture2D(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    // Bound directly through GL and left that way on purpose, as is the viewport below.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, 8, 8);
    pass();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // (2, 2) would be green even with the 8 x 8 viewport still set; (320, 480) and (639, 959) are
    // reached only when the frame restores the window's own viewport.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{320, 480}, std::pair{639, 959}})
        EXPECT_EQ(HeadlessGL::readPixel(x, y), (Pixel{0, 255, 0, 255})) << x << ", " << y;
    glDeleteFramebuffers(1, &framebuffer);
    GL::deleteTexture(texture);
}

// A virtual viewport the pass could not turn into pixels is refused with a line, and the texture
// draws as before; one with numbers and area places the pass's content.
TEST_F(RenderTextureTest, VirtualViewportsWithoutNumbersOrAreaAreRefused)
{
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    // The name appears in the logged line, which is how the refusal is tied to this target.
    target->setName("minimap");
    scene->addChild(target);
    const float nan = std::nanf("");
    const float infinity = INFINITY;
    const Rect whole(0, 0, 16, 16);
    struct Case
    {
        const char* name;
        Vec2 begin;
        Rect fullRect;
        Rect fullViewport;
    };
    // Each case spoils one argument and leaves the others usable, covering zero and negative
    // extents, NaN and infinity.
    const Case refused[] = {
        {"an empty full rectangle", Vec2::ZERO, Rect(0, 0, 0, 16), whole},
        {"a full rectangle of negative height", Vec2::ZERO, Rect(0, 0, 16, -4), whole},
        {"an empty viewport", Vec2::ZERO, whole, Rect(0, 0, 16, 0)},
        {"a begin that is not a number", Vec2(nan, 0), whole, whole},
        {"an infinite full rectangle", Vec2::ZERO, Rect(0, 0, infinity, 16), whole},
        {"a viewport that is not a number", Vec2::ZERO, whole, Rect(nan, 0, 16, 16)},
        {"an infinite viewport", Vec2::ZERO, whole, Rect(0, 0, 16, infinity)},
    };
    for (const Case& testCase : refused)
    {
        SCOPED_TRACE(testCase.name);
        ::testing::internal::CaptureStdout();
        target->setVirtualViewport(testCase.begin, testCase.fullRect, testCase.fullViewport);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // One newline means one line for one refused call, neither silence nor a repeat for each
        // bad number.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find("RenderTexture \"minimap\" (16 x 16): a virtual viewport"), std::string::npos)
            << logged;
        target->clear(0, 0, 1, 1);
        pass();
        Image* image = target->newImage(false);
        ASSERT_NE(image, nullptr);
        // Near-opposite corners are both blue, so the refused viewport neither moved nor shrank
        // the pass.
        EXPECT_EQ(imagePixel(image, 1, 1), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(imagePixel(image, 14, 14), (Pixel{0, 0, 255, 255}));
        image->release();
    }
    // Half the texture's width to the left: the pass draws a layer at 0 into the texture's right half.
    target->setVirtualViewport(Vec2(-8, 0), whole, whole);
    // The layer is 8 wide at x 0. With begin at -8 it lands at 0 - (-8) = 8 and covers x 8 to 15,
    // so x 4 stays black and x 12 turns red.
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 8, 16);
    layer->retain();
    target->beginWithClear(0, 0, 0, 1);
    layer->visit();
    target->end();
    pass();
    layer->release();
    Image* image = target->newImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 4, 8), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(imagePixel(image, 12, 8), (Pixel{255, 0, 0, 255}));
    image->release();
}

// Passes a script could nest or queue without end are bounded: the begin past either bound is
// refused with a line, and its end is then one without a begin, named once in the frame.
TEST_F(RenderTextureTest, PassesNestedOrQueuedPastTheirBoundsAreRefused)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    ::testing::internal::CaptureStdout();
    // The <= makes 65 begins for a bound of 64; the last is refused and the open count stays at
    // 64.
    for (size_t open = 0; open <= RenderTexture::kMostOpenPasses; ++open)
        target->begin();
    EXPECT_EQ(RenderTexture::openPassCount(), RenderTexture::kMostOpenPasses);
    // 64 ends close the open passes and the 65th finds none, which is the first end without a
    // begin.
    for (size_t open = 0; open <= RenderTexture::kMostOpenPasses; ++open)
        target->end();
    // The nesting loop already used 64 passes of this frame. Counting from 64 to 1024 inclusive
    // gives 961 begins: 960 fill the frame up to 1024 and the last is refused, leaving its end as
    // the second without a begin.
    for (size_t queued = RenderTexture::kMostOpenPasses; queued <= RenderTexture::kMostPassesAFrame; ++queued)
    {
        target->begin();
        target->end();
    }
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(RenderTexture::openPassCount(), 0u);
    EXPECT_NE(logged.find("RenderTexture (8 x 8): a begin with 64 passes open is refused"), std::string::npos);
    EXPECT_NE(logged.find("RenderTexture (8 x 8): a begin past 1024 passes in one frame is refused"),
              std::string::npos);
    // Both ends then without a begin are named once, with their count when the frame is drawn.
    EXPECT_NE(logged.find("RenderTexture (8 x 8): an end without its begin is ignored\n"), std::string::npos);
    // Three lines in all: one for each bound and one for the first unmatched end. The second such
    // end is only counted, which keeps a runaway script from flooding the log.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 3) << logged;
    ::testing::internal::CaptureStdout();
    pass();
    // Drawing the frame reports the total, 2, for the line that was held back.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tesmo: RenderTexture (8 x 8): an end without its begin is ignored: 2 times in that frame\n");
    // Drawn, the passes are free again.
    ::testing::internal::CaptureStdout();
    target->clear(0, 1, 0, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    pass();
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 4, 4), (Pixel{0, 255, 0, 255}));
    image->release();
}

TEST_F(RenderTextureTest, ATargetOutlivesNoneOfTheListenersItLeftWithTheDispatchers)
{
    EventDispatcher* original = director->getEventDispatcher();
    // Replacing the dispatcher below drops the director's hold on this one, so the test keeps its
    // own until it is put back.
    original->retain();
    // Every listener dropped, then the target freed.
    RenderTexture* cleared = RenderTexture::create(8, 8);
    cleared->retain();
    // A begin and end pair gets the target to register its listeners; without it there would be
    // nothing to leave behind.
    cleared->begin();
    cleared->end();
    original->removeAllEventListeners();
    cleared->release();
    // The dispatcher replaced while the target lives, and put back after it is freed.
    RenderTexture* replaced = RenderTexture::create(8, 8);
    replaced->retain();
    replaced->begin();
    replaced->end();
    auto* other = new EventDispatcher();
    director->setEventDispatcher(other);
    // The director holds the new dispatcher now, so the reference from new is given up.
    other->release();
    replaced->release();
    // Clearing the pool drops the references create left there, so the targets are freed while the
    // other dispatcher is installed and before the original returns.
    PoolManager::getInstance()->getCurrentPool()->clear();
    director->setEventDispatcher(original);
    original->release();
    // A listener still pointing at a freed target would be called during these frames.
    pass();
    pass();
}

TEST_F(RenderTextureTest, ClippingWorksInsideADepthStencilTarget)
{
    // Clipping masks with the stencil buffer, so the target needs a depth format that brings one;
    // a target with colour alone would have nothing to mask with.
    RenderTexture* target = RenderTexture::create(32, 32, Texture2D::PixelFormat::RGBA8888, 0x88F0);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    DrawNode* stencil = DrawNode::create();
    // The stencil covers x 0 to 16 of the 32 wide target, while the red layer covers all of it. So
    // x 8 is red and x 24 keeps the black of the clear.
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(16, 0), Vec2(16, 32), Vec2(0, 32)};
    stencil->drawPolygon(corners, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 32, 32));
    // Visited by hand and in no scene, so it is kept alive until the frame has drawn it, along
    // with its stencil and child.
    clipper->retain();
    target->beginWithClear(0, 0, 0, 1, 0, 0);
    clipper->visit();
    target->end();
    pass();
    clipper->release();

    Image* image = target->newImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 8, 16), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(imagePixel(image, 24, 16), (Pixel{0, 0, 0, 255}));
    image->release();
}

TEST_F(RenderTextureTest, TextureSidesArePowersOfTwoWithoutNonPowerOfTwoSupport)
{
    struct Case
    {
        float scale;
        bool npot;
        int width;
        int height;
        int pixelsWide;
        int pixelsHigh;
    };
    // Size times scale, then rounded up for each side when NPOT is missing: 100 x 50 at 2 is 200 x
    // 100 and becomes 256 x 128. Sides that are already powers of two stay, as in 64 x 32, and 1
    // counts as one, so 1 x 3 becomes 1 x 4.
    const Case cases[] = {
        {1.0f, true, 100, 50, 100, 50},  {1.0f, false, 100, 50, 128, 64}, {2.0f, true, 100, 50, 200, 100},
        {2.0f, false, 100, 50, 256, 128}, {1.0f, false, 64, 32, 64, 32},  {1.0f, false, 1, 3, 1, 4},
    };
    // The director is shared by the cases, so the scale is put back after the loop.
    const float savedScale = director->getContentScaleFactor();
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.width) + "x" + std::to_string(testCase.height) + " at " +
                     std::to_string(testCase.scale) + (testCase.npot ? " with" : " without") + " NPOT");
        Configuration::Capabilities capabilities = Configuration::getInstance()->getCapabilities();
        capabilities.supportsNPOT = testCase.npot;
        // Must be in force before create, which picks the texture's size, and it ends with this
        // case so the next starts from the real capabilities.
        ScopedCapabilities scoped(capabilities);
        director->setContentScaleFactor(testCase.scale);
        RenderTexture* target = RenderTexture::create(testCase.width, testCase.height);
        ASSERT_NE(target, nullptr);
        Texture2D* texture = target->getSprite()->getTexture();
        EXPECT_EQ(texture->getPixelsWide(), testCase.pixelsWide);
        EXPECT_EQ(texture->getPixelsHigh(), testCase.pixelsHigh);
        // The padding of a power-of-two texture is no part of what the target shows.
        const Size shown(testCase.width * testCase.scale, testCase.height * testCase.scale);
        EXPECT_EQ(texture->getContentSizeInPixels(), shown);
        // The sprite's size is in points: 100 x 50 whatever the scale or padding.
        EXPECT_EQ(target->getSprite()->getContentSize(), Size(testCase.width, testCase.height));
    }
    director->setContentScaleFactor(savedScale);
}

} // namespace
} // namespace tesmo::test
