/*
 * Checks that a frame clears the depth buffer when something may have changed it and skips that
 * clear otherwise, with the picture right in both cases. frameClearedDepth() runs one frame and
 * compares the clear counter before and after; the tests set up a situation, run frames through it
 * and look at the result and the pixels. What a frame does depends on the frame before it, so the
 * order of the steps within a test matters. A last test moves a stencil to show that no clipping
 * is left over from earlier frames.
 */
#include "renderer/FrameClear.h"

#include "RenderFixtures.h"

#include "core/Scene.h"
#include "core/LayerColor.h"
#include "renderer/ClippingNode.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/StencilShapes.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tesmo::test::frame_clear
{
namespace
{

using Colour = std::array<std::uint8_t, 4>;
const Colour kNearRed{255, 0, 0, 255};
const Colour kFarGreen{0, 255, 0, 255};
const Colour kBackground{0, 0, 0, 255};

// A 10 x 10 square drawn as 3D sprites draw: a mesh command with the depth test on, at the node's
// position and z (the 2D projection puts a larger z nearer).
class DepthSquare : public Node
{
public:
    // The program state and the buffers are borrowed, so the mesh they come from has to stay valid
    // for as long as the node is drawn.
    static DepthSquare* create(GLProgramState* state, const GLuint (&buffers)[2], const Vec4& colour)
    {
        auto* square = new DepthSquare();
        square->_state = state;
        square->_buffers[0] = buffers[0];
        square->_buffers[1] = buffers[1];
        square->_colour = colour;
        square->autorelease();
        return square;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) override
    {
        // Six unsigned short indices make the two triangles of the square. The command is set up
        // again at each draw, so it follows the node's present transform.
        _command.init(_globalZOrder, 0, _state, BlendFunc::DISABLE, _buffers[0], _buffers[1], GL_TRIANGLES,
                      GL_UNSIGNED_SHORT, 6, transform);
        _command.setDepthTestEnabled(true);
        _command.setDisplayColor(_colour);
        _command.genMaterialID(0, _state, nullptr, BlendFunc::DISABLE);
        renderer->addCommand(&_command);
    }

private:
    GLProgramState* _state = nullptr;
    GLuint _buffers[2] = {};
    Vec4 _colour;
    // The renderer is given this command's address, so it lives in the node and not on the stack
    // of draw().
    MeshCommand _command;
};

class FrameClearTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
        // Made after the base set-up, because the buffers need a GL context.
        ASSERT_TRUE(mesh.make());
    }

    void TearDown() override
    {
        // Dropped before the base class tears the view down, while the context that owns the
        // buffers is still there.
        mesh.drop();
        HeadlessView::TearDown();
    }

    // The first pass after a new view or scene may skip its frame.
    void show(Node* node) { showInNewScene(director, node); }

    // Runs one frame; true when its clear took the depth buffer too.
    bool frameClearedDepth()
    {
        const unsigned long before = FrameClear::getDepthClearCount();
        const unsigned int framesBefore = director->getTotalFrames();
        pass();
        // A skipped frame would leave the clear counter alone and look like a frame that chose not
        // to clear, so the frame count is checked too.
        EXPECT_EQ(director->getTotalFrames(), framesBefore + 1) << "the pass drew a frame";
        return FrameClear::getDepthClearCount() != before;
    }

    SquareMesh mesh;
};

TEST_F(FrameClearTest, DepthTestedMeshesDrawRightOverFramesWithAndWithoutTheDepthClear)
{
    DepthSquare* nearSquare = DepthSquare::create(mesh.state, mesh.buffers, Vec4(1, 0, 0, 1));
    DepthSquare* farSquare = DepthSquare::create(mesh.state, mesh.buffers, Vec4(0, 1, 0, 1));
    nearSquare->setPositionZ(100);
    // Drawn after the near one: only the depth test keeps it behind.
    Node* root = Node::create();
    root->addChild(nearSquare);
    root->addChild(farSquare);
    show(root);
    struct Frame
    {
        const char* name;
        bool nearShown;
        float nearX;
        bool farShown;
        Colour atOrigin;
        // Whether this frame began with a depth clear, which follows from what the frame before it
        // drew.
        bool depthCleared;
    };
    // The third frame draws nothing with depth but clears after the second; the fourth finds the
    // buffer still at its clear value and skips, and so does the fifth. The fifth draws, so the
    // sixth clears. The seventh shows why this matters: with the near square's depth left from the
    // sixth, the far square would fail the depth test and not appear.
    const Frame frames[] = {
        {"the near square hides the far one", true, 0, true, kNearRed, true},
        {"the near square moved away", true, 100, true, kFarGreen, true},
        {"no depth-tested drawing", false, 0, false, kBackground, true},
        {"still none: the depth buffer holds its clear value", false, 0, false, kBackground, false},
        {"the far square alone", false, 0, true, kFarGreen, false},
        {"the near square alone", true, 0, false, kNearRed, true},
        {"the far square alone again", false, 0, true, kFarGreen, true},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        nearSquare->setVisible(frame.nearShown);
        nearSquare->setPositionX(frame.nearX);
        farSquare->setVisible(frame.farShown);
        EXPECT_EQ(frameClearedDepth(), frame.depthCleared);
        EXPECT_EQ(HeadlessGL::readPixel(5, 5), frame.atOrigin);
        // The squares are 10 wide, so the near one reaches this pixel when it has moved to x =
        // 100, and nothing else does.
        EXPECT_EQ(HeadlessGL::readPixel(105, 5), frame.nearShown && frame.nearX == 100 ? kNearRed : kBackground);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(FrameClearTest, WhatMayTouchTheDepthBufferHasTheNextFramesClearIt)
{
    show(Node::create());
    struct Case
    {
        const char* name;
        void (*touch)(Director*);
        void (*undo)(Director*);
        // The second value tells whether the cause persists: false once a clear has made the
        // buffer's content known again, true while something keeps it in doubt.
        std::array<bool, 2> nextTwoFramesClear;
    };
    // GL limits a clear to the scissor box and skips depth when depth writes are off. In the last
    // two cases the first clear therefore proves nothing about the buffer, and the second frame
    // has to clear again.
    const Case cases[] = {
        {"nothing", [](Director*) {}, [](Director*) {}, {false, false}},
        {"the Director's depth test on", [](Director* d) { d->setDepthTest(true); },
         [](Director* d) { d->setDepthTest(false); }, {true, true}},
        {"raw GL calls", [](Director*) { GL::forgetGLState(); }, [](Director*) {}, {true, false}},
        {"another clear depth", [](Director*) { glClearDepthf(0.5f); }, [](Director*) { glClearDepthf(1.0f); },
         {true, false}},
        {"raw GL calls leaving a scissor box on, so that the clear does not reach",
         [](Director*)
         {
             GL::forgetGLState();
             glEnable(GL_SCISSOR_TEST);
         },
         [](Director*) { glDisable(GL_SCISSOR_TEST); }, {true, true}},
        {"raw GL calls leaving depth writes off, so that the clear does not reach",
         [](Director*)
         {
             GL::forgetGLState();
             glDepthMask(GL_FALSE);
         },
         [](Director*) { glDepthMask(GL_TRUE); }, {true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lets the effects of the previous case run out, such as the clear that follows from its
        // undo putting the clear depth back to 1. The third frame must then skip, or the case
        // would start from the wrong state.
        frameClearedDepth();
        frameClearedDepth();
        ASSERT_FALSE(frameClearedDepth()) << "settled";
        c.touch(director);
        EXPECT_EQ(frameClearedDepth(), c.nextTwoFramesClear[0]);
        EXPECT_EQ(frameClearedDepth(), c.nextTwoFramesClear[1]);
        c.undo(director);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A new surface: nothing is known of its depth buffer.
    frameClearedDepth();
    // The flag has to be down before the new view is attached, or finding it up afterwards would
    // show nothing.
    ASSERT_FALSE(FrameClear::isDepthTouched());
    // Released while its own view is still attached. TearDown() drops the mesh again, so a second
    // drop() has to be harmless.
    mesh.drop();
    attachView(kWidth, kHeight);
    EXPECT_TRUE(FrameClear::isDepthTouched());
    show(Node::create());
    // The frames run by show() have already cleared the new surface, so this one need not.
    EXPECT_FALSE(frameClearedDepth());
}

TEST_F(FrameClearTest, AMovingStencilClipsRightFrameAfterFrame)
{
    DrawNode* stencil = stencilRectangle(0, 0, 50, 50);
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 300, 100));
    show(clipper);
    float previousX = 0;
    // Starts where the stencil already is, then returns to 0 and 100, places it has left before,
    // where stale stencil values would show.
    for (const float x : {0.0f, 100.0f, 200.0f, 0.0f, 100.0f})
    {
        SCOPED_TRACE(x);
        stencil->setPositionX(x);
        pass();
        EXPECT_EQ(HeadlessGL::readPixel(static_cast<int>(x) + 25, 25), kNearRed);
        // In the first round old and new position are the same, and that pixel was just expected
        // to be red.
        if (previousX != x)
        {
            EXPECT_EQ(HeadlessGL::readPixel(static_cast<int>(previousX) + 25, 25), kBackground);
        }
        // Lies 25 beyond the stencil's right edge but within the layer's width of 300, even at x =
        // 200, so clipping alone makes it black.
        EXPECT_EQ(HeadlessGL::readPixel(static_cast<int>(x) + 75, 25), kBackground);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        previousX = x;
    }
}

} // namespace
} // namespace tesmo::test::frame_clear
