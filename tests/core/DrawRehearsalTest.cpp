/*
 * Checks that a rehearsal draws the Director's coming scene into the framebuffer while leaving
 * frame counts, renderer statistics, scene entry and waiting commands as they were. The fixture
 * fills the framebuffer with blue and then makes black the clear colour, so a pixel read back
 * tells untouched, cleared and drawn areas apart. Tests hand a scene to the Director, call
 * drawNextFrame and read pixels; some then run ordinary passes and compare. drawnFrames counts
 * after-draw events and so separates a shown frame from a rehearsed one.
 */
#include "core/DrawRehearsal.h"

#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/LayerColor.h"
#include "core/Scene.h"
#include "effects/TransitionFade.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderTexture.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/LabelAtlas.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using RehearsalPixel = std::array<std::uint8_t, 4>;

constexpr RehearsalPixel kRehearsalRed{255, 0, 0, 255};
constexpr RehearsalPixel kRehearsalBlack{0, 0, 0, 255};
constexpr RehearsalPixel kRehearsalBlue{0, 0, 255, 255};

class DrawRehearsalTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        ASSERT_NE(view, nullptr);
        director->setProjection(Director::Projection::_2D);
        director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW,
                                                               [this](EventCustom*) { ++drawnFrames; });
        // glClear uses the clear colour current at the call, so blue must be set before it and
        // black after it.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // A scene with a red square of 100 points at the origin, handed to the Director.
    void runRedSquare()
    {
        Scene* scene = Scene::create();
        square = LayerColor::create(Color4B(255, 0, 0, 255), 100.0f, 100.0f);
        scene->addChild(square);
        director->runWithScene(scene);
    }

    LayerColor* square = nullptr;
    int drawnFrames = 0;
};

TEST_F(DrawRehearsalTest, DrawsTheNextSceneUnshownAndMovesNothingElse)
{
    runRedSquare();
    Scene* next = director->getNextScene();
    const unsigned int frames = director->getTotalFrames();

    ASSERT_TRUE(DrawRehearsal::drawNextFrame(*director));
    EXPECT_EQ(kRehearsalRed, HeadlessGL::readPixel(50, 50));
    EXPECT_FALSE(DrawRehearsal::inProgress());
    EXPECT_EQ(0, drawnFrames);
    EXPECT_EQ(frames, director->getTotalFrames());
    // The red pixel above proves that something was drawn, yet the counters must still read zero.
    EXPECT_EQ(0, director->getRenderer()->getDrawnBatches());
    EXPECT_EQ(0, director->getRenderer()->getDrawnVertices());
    EXPECT_EQ(next, director->getNextScene()) << "the scene is entered by the frame, not before";
    EXPECT_FALSE(next->isRunning());
    // A stencil write mask of 0 would also turn later stencil clears into no-ops, so the rehearsal
    // may not leave one behind.
    GLint stencil = -1;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
    EXPECT_NE(0, stencil);

    // The square moves after the rehearsal: the frame shows where it is then, and nothing of before.
    square->setPosition(200.0f, 200.0f);
    pass();
    pass();
    // Two passes yield one drawn frame. The square now spans 200 to 300 on both axes, so (50, 50)
    // shows the black clear colour and (250, 250) the red.
    EXPECT_EQ(1, drawnFrames);
    EXPECT_EQ(kRehearsalBlack, HeadlessGL::readPixel(50, 50));
    EXPECT_EQ(kRehearsalRed, HeadlessGL::readPixel(250, 250));
    EXPECT_GT(director->getRenderer()->getDrawnBatches(), 0);
}

TEST_F(DrawRehearsalTest, DrawsNothingWithoutASceneForATransitionOrWhileCommandsWait)
{
    EXPECT_FALSE(DrawRehearsal::drawNextFrame(*director)) << "no scene";

    runRedSquare();
    // A command queued before (a capture of the next frame) is left to that frame.
    CustomCommand waiting;
    int waitingRuns = 0;
    waiting.init(0.0f);
    waiting.func = [&waitingRuns] { ++waitingRuns; };
    director->getRenderer()->addCommand(&waiting);
    EXPECT_FALSE(DrawRehearsal::drawNextFrame(*director));
    EXPECT_EQ(0, waitingRuns);
    // Still queued and not run: the refusal leaves both the queue and the framebuffer alone, which
    // is why the pixel below is still blue.
    EXPECT_EQ(1, director->getRenderer()->getRenderQueueSize(0));
    EXPECT_EQ(kRehearsalBlue, HeadlessGL::readPixel(50, 50));

    pass();
    pass();
    EXPECT_EQ(1, waitingRuns);
    EXPECT_EQ(kRehearsalRed, HeadlessGL::readPixel(50, 50));

    director->replaceScene(TransitionFade::create(1.0f, Scene::create()));
    EXPECT_FALSE(DrawRehearsal::drawNextFrame(*director)) << "a transition sets itself up as it enters";
    // This red is left from the last pass; a rehearsal that cleared before refusing would have
    // turned it black.
    EXPECT_EQ(kRehearsalRed, HeadlessGL::readPixel(50, 50));
}

// A render texture that keeps what it drew (no clear flags) draws its children once per shown frame:
// after a rehearsal and a frame it holds what a frame alone leaves.
TEST_F(DrawRehearsalTest, ARenderTextureThatKeepsWhatItDrewIsNotDrawnInto)
{
    // Returns the target's first texel after one shown frame, with or without a rehearsal before
    // it. The layer is half transparent and the target is not cleared, so a second draw would
    // show: with ordinary alpha blending, 128/255 covers about 0.5 once and about 0.75 twice.
    const auto texelAfterOneFrame = [this](bool rehearse)
    {
        Scene* scene = Scene::create();
        RenderTexture* target = RenderTexture::create(8, 8);
        target->setAutoDraw(true);
        target->setClearFlags(0);
        target->addChild(LayerColor::create(Color4B(255, 0, 0, 128), 8.0f, 8.0f));
        scene->addChild(target);
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        if (rehearse)
        {
            EXPECT_TRUE(DrawRehearsal::drawNextFrame(*director));
        }
        const int framesBefore = drawnFrames;
        for (int i = 0; i < 4 && drawnFrames == framesBefore; ++i)
            pass();
        EXPECT_EQ(framesBefore + 1, drawnFrames);
        Image* image = target->newImage(true);
        const RehearsalPixel texel{image->getData()[0], image->getData()[1], image->getData()[2],
                                   image->getData()[3]};
        image->release();
        return texel;
    };
    // Must differ from an all-zero texel, or the comparison below could hold between two empty
    // textures.
    const RehearsalPixel shownOnly = texelAfterOneFrame(false);
    EXPECT_NE(RehearsalPixel{}, shownOnly);
    EXPECT_EQ(shownOnly, texelAfterOneFrame(true));
}

// The statistics overlay is drawn too, as it reads now, and only when shown.
TEST_F(DrawRehearsalTest, DrawsTheStatisticsOverlayOnlyWhenShownAndLeavesItsTextAsItIs)
{
    director->runWithScene(Scene::create());
    for (const bool shown : {false, true})
    {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        director->setDisplayStats(shown);
        // Blue is both painted and left as the clear colour, so the corner reads blue whether or
        // not the rehearsal clears it, and only overlay pixels can differ. Repainting each round
        // removes the previous round's pixels.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::string fpsText = director->getFPSLabel()->getString();

        ASSERT_TRUE(DrawRehearsal::drawNextFrame(*director));
        const std::vector<std::uint8_t> corner = HeadlessGL::readPixels(0, 0, 120, 60);
        bool onlyClearColour = true;
        for (size_t i = 0; i < corner.size(); i += 4)
            onlyClearColour = onlyClearColour && corner[i] == 0 && corner[i + 1] == 0 && corner[i + 2] == 255;
        EXPECT_EQ(!shown, onlyClearColour);
        EXPECT_EQ(fpsText, director->getFPSLabel()->getString());
    }
}

} // namespace
} // namespace tesmo::test
