/*
 * Draws layouts into a headless GL surface and reads pixels back to check clipping by stencil and
 * by scissor, alone, nested, mixed with ClippingNode, and under a global z-order. The clipping
 * tests share a pattern: red content larger than the clip, one pixel read inside and others
 * outside, then a check that the GL state is back as it was. Further tests let a child's handler
 * free its container in the middle of an add or remove call. The rest cover background colours and
 * images, cloning, the box classes and creation by name, mostly through getters without drawing.
 */
#include "ui/Layout.h"

#include "core/LayerColor.h"
#include "core/LayerGradient.h"
#include "platform/Image.h"
#include "renderer/ClippingNode.h"
#include "renderer/DrawNode.h"
#include "renderer/RenderTexture.h"
#include "support/GLCallRecorder.h"
#include "support/StencilShapes.h"
#include "ui/HBox.h"
#include "ui/RelativeBox.h"
#include "ui/UiFixtures.h"
#include "ui/UiImageFixtures.h"
#include "ui/VBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// The default of 200 reaches well past the layouts it is put into, so a pixel outside the clip
// turns red if clipping fails.
LayerColor* layoutRedSquare(float size = 200)
{
    return LayerColor::create(Color4B(255, 0, 0, 255), size, size);
}

// The position is the bottom left corner of the clip: 20, 20, 50, 50 shows content from 20 to 70
// both ways.
ui::Layout* clippedLayout(ui::Layout::ClippingType type, float x, float y, float w, float h)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(w, h));
    layout->setPosition(Vec2(x, y));
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    return layout;
}

class LayoutClippingTest : public UiViewTest
{
};

// The layout covers 20 to 70 and its content 20 to 220. So (40, 40) is inside, while (100, 40) and
// (40, 100) lie over the content but right of and above the clip, and must stay black.
TEST_F(LayoutClippingTest, EachClippingTypeShowsContentOnlyInsideTheLayout)
{
    for (auto type : {ui::Layout::ClippingType::STENCIL, ui::Layout::ClippingType::SCISSOR})
    {
        SCOPED_TRACE(static_cast<int>(type));
        ui::Layout* layout = clippedLayout(type, 20, 20, 50, 50);
        layout->addChild(layoutRedSquare());
        show(layout);
        EXPECT_EQ(HeadlessGL::readPixel(40, 40), kUiRed);
        EXPECT_EQ(HeadlessGL::readPixel(100, 40), kUiBlack);
        EXPECT_EQ(HeadlessGL::readPixel(40, 100), kUiBlack);
        // The layer is back at -1 when no stencil layout is open. A count left higher would make
        // the next one start at the wrong bit.
        EXPECT_EQ(ui::Layout::getStencilLayer(), -1);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

// The outer layout covers x from 0 to 50 and the inner from 25 to 100, so only 25 to 50 may be
// red. Of the three pixels, 10 lies in the outer alone, 40 in both and 75 in the inner alone.
TEST_F(LayoutClippingTest, NestedStencilLayoutsTakeBitsZeroAndOneAndLeaveTheStateAsFound)
{
    ui::Layout* outer = clippedLayout(ui::Layout::ClippingType::STENCIL, 0, 0, 50, 100);
    ui::Layout* inner = clippedLayout(ui::Layout::ClippingType::STENCIL, 25, 0, 75, 100);
    inner->addChild(layoutRedSquare());
    outer->addChild(inner);
    show(outer);
    EXPECT_EQ(HeadlessGL::readPixel(10, 50), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(40, 50), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(75, 50), kUiBlack);

    // Made after the first frame, so that it records the calls of the second frame only.
    GLCallRecorder calls;
    pass();
    const std::vector<std::vector<long long>> masks = calls.arguments(&GLCallTable::stencilMask);
    ASSERT_EQ(masks.size(), 4u);
    // The outer layout writes its shape to bit 0 and the inner to bit 1, so the inner one leaves
    // the outer's shape intact.
    EXPECT_EQ(masks[0], std::vector<long long>{0x1});
    EXPECT_EQ(masks[1], std::vector<long long>{0x2});
    const std::vector<std::vector<long long>> functions = calls.arguments(&GLCallTable::stencilFunc);
    ASSERT_GE(functions.size(), 6u);
    // Content of the outer layout has to match bit 0; content of the inner has to match both bits,
    // 0x1 | 0x2 = 0x3, which is what makes the clip an intersection.
    EXPECT_EQ(functions[2], (std::vector<long long>{GL_EQUAL, 0x1, 0x1}));
    EXPECT_EQ(functions[5], (std::vector<long long>{GL_EQUAL, 0x3, 0x3}));
    EXPECT_EQ(ui::Layout::getStencilLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    EXPECT_EQ(value, GL_ALWAYS);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    // Only the low eight bits are compared, as the mask GL reports may be wider than the stencil
    // buffer.
    EXPECT_EQ(value & 0xFF, 0xFF);
}

// The same two clips, 0 to 50 and 25 to 125, are nested in both orders. The overlap is 25 to 50
// either way, so the expected pixels do not depend on which one is outside.
TEST_F(LayoutClippingTest, LayoutsAndClippingNodesNestEitherWayAndClipToTheIntersection)
{
    for (bool layoutOutside : {true, false})
    {
        SCOPED_TRACE(layoutOutside);
        ui::Layout* layout = clippedLayout(ui::Layout::ClippingType::STENCIL, 0, 0, 50, 100);
        ClippingNode* clipper = ClippingNode::create(stencilRectangle(25, 0, 100, 100));
        // The cast is needed because the two branches have unrelated pointer types and the
        // conditional operator must be given a common one.
        Node* root = layoutOutside ? static_cast<Node*>(layout) : clipper;
        Node* nested = layoutOutside ? static_cast<Node*>(clipper) : layout;
        root->addChild(nested);
        nested->addChild(layoutRedSquare());
        show(root);
        EXPECT_EQ(HeadlessGL::readPixel(10, 50), kUiBlack);
        EXPECT_EQ(HeadlessGL::readPixel(40, 50), kUiRed);
        EXPECT_EQ(HeadlessGL::readPixel(75, 50), kUiBlack);
        EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
    }
}

// The render texture is made without asking for a stencil buffer, so the layout finds no bit to
// clip with. Its content is then expected outside the 20 x 20 clip as well, and the message once,
// not once a frame.
TEST_F(LayoutClippingTest, WithoutStencilBitsTheContentDrawsUnclippedWithOneLogLineForEveryFrame)
{
    Scene* scene = show(Node::create());
    RenderTexture* target = RenderTexture::create(100, 100);
    ASSERT_NE(target, nullptr);
    scene->addChild(target);
    ui::Layout* layout = clippedLayout(ui::Layout::ClippingType::STENCIL, 0, 0, 20, 20);
    layout->addChild(layoutRedSquare());
    // The layout is visited by hand and has no parent to keep it alive, so the test holds its own
    // reference across the three frames and gives it up afterwards.
    layout->retain();
    ::testing::internal::CaptureStdout();
    // Every frame misses the bit; the line is written once.
    for (int frame = 0; frame < 3; ++frame)
    {
        // The visit has to stand between begin and end to go into the texture; the pass that
        // follows runs the frame.
        target->beginWithClear(0, 0, 0, 1);
        layout->visit();
        target->end();
        pass();
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    layout->release();
    Image* image = target->newImage(false);
    ASSERT_NE(image, nullptr);
    // Pixel (50, 50) at four bytes a pixel, 100 pixels a row: offset (5000 + 50) * 4 = 20200. It
    // lies outside the 20 x 20 layout, and red there means the content was drawn unclipped.
    const unsigned char* far = image->getData() + (50 * 100 + 50) * 4;
    EXPECT_EQ(far[0], 255);
    EXPECT_EQ(far[1], 0);
    // An image obtained by newImage belongs to the caller, who has to release it.
    image->release();
    size_t lines = 0;
    for (size_t at = output.find("Layout: no stencil bit"); at != std::string::npos;
         at = output.find("Layout: no stencil bit", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << output;
    EXPECT_EQ(ui::Layout::getStencilLayer(), -1);
}

// The scissor box must come from the layout's current place and be cut by the clipping parent's
// box. After the move it covers 100 to 150: (125, 125) is red, and (175, 125) is black although
// the 400 point square reaches it.
TEST_F(LayoutClippingTest, AScissorLayoutClipsWhereItIsNowAndAsItsParentAllows)
{
    // Moved after entering: the box follows it.
    ui::Layout* layout = clippedLayout(ui::Layout::ClippingType::SCISSOR, 0, 0, 50, 50);
    layout->addChild(layoutRedSquare(400));
    show(layout);
    EXPECT_EQ(HeadlessGL::readPixel(25, 25), kUiRed);
    layout->setPosition(Vec2(100, 100));
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(25, 25), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(125, 125), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(175, 125), kUiBlack);

    // Shifted 10 points left of its clipping parent: starts at the parent's edge, 10 narrower.
    ui::Layout* outer = clippedLayout(ui::Layout::ClippingType::SCISSOR, 100, 0, 100, 100);
    ui::Layout* inner = clippedLayout(ui::Layout::ClippingType::SCISSOR, -10, 0, 100, 100);
    outer->addChild(inner);
    show(outer);
    // The inner box runs from 100 - 10 = 90 to 190 and the outer from 100 to 200; they share 100
    // to 190, which is 90 wide.
    const Rect clip = inner->getClippingRect();
    EXPECT_FLOAT_EQ(clip.origin.x, 100);
    EXPECT_FLOAT_EQ(clip.size.width, 90);

    // Wholly inside its parent, at different offsets across and up: its own box.
    ui::Layout* inside = clippedLayout(ui::Layout::ClippingType::SCISSOR, 10, 30, 50, 40);
    ui::Layout* around = clippedLayout(ui::Layout::ClippingType::SCISSOR, 100, 0, 100, 100);
    around->addChild(inside);
    show(around);
    // The child's offset (10, 30) is added to its parent's (100, 0). The two offsets and the two
    // sizes differ, so mixing up the axes would show.
    EXPECT_EQ(inside->getClippingRect(), Rect(110, 30, 50, 40));
}

// A clipping node given a global z-order still clips its children (which keep theirs); one that
// clips by stencil draws as one group at that order among its siblings. The later sibling is blue
// and 40 points wide, the clip 50 points square over a larger red square.
TEST_F(LayoutClippingTest, AClipperWithAGlobalZOrderClipsAndAStencilOneMovesAsAWhole)
{
    struct Clipper
    {
        const char* name;
        // A factory and not a node, so that each clipper is made only when its turn comes.
        std::function<Node*()> make;
        // The colour at (25, 25), where clip and sibling overlap, once the clipper has a positive
        // order. A stencil clipper moves there with its content and covers the blue; under a
        // scissor layout the content keeps order 0 and stays beneath it.
        UiPixel overTheSibling;
    };
    const Clipper clippers[] = {
        {"stencil layout", [] { return clippedLayout(ui::Layout::ClippingType::STENCIL, 0, 0, 50, 50); },
         kUiRed},
        {"scissor layout", [] { return clippedLayout(ui::Layout::ClippingType::SCISSOR, 0, 0, 50, 50); },
         kUiBlue},
        {"clipping node", [] { return ClippingNode::create(stencilRectangle(0, 0, 50, 50)); }, kUiRed},
    };
    for (const Clipper& clipper : clippers)
    {
        SCOPED_TRACE(clipper.name);
        Node* root = Node::create();
        Node* clipping = clipper.make();
        clipping->addChild(layoutRedSquare());
        root->addChild(clipping);
        root->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 40, 100));
        show(root);
        // The starting state without a global order; the changes below mean something only if blue
        // is on top here.
        ASSERT_EQ(HeadlessGL::readPixel(25, 25), kUiBlue) << "the later sibling is drawn over the clipper";
        // The same nodes go to the front and then behind, so the second round also shows that the
        // first left nothing behind. At -1 the blue sibling is on top for every clipper.
        for (float order : {1.0f, -1.0f})
        {
            SCOPED_TRACE(order);
            clipping->setGlobalZOrder(order);
            pass();
            EXPECT_EQ(HeadlessGL::readPixel(25, 25), order > 0 ? clipper.overTheSibling : kUiBlue);
            // x = 45 lies between the sibling's edge at 40 and the clip's at 50, so the red shows
            // there whatever the order. The two pixels after it lie beyond the clip, to the right
            // and above, and would turn red if the content were drawn outside the clip's begin and
            // end.
            EXPECT_EQ(HeadlessGL::readPixel(45, 25), kUiRed);
            EXPECT_EQ(HeadlessGL::readPixel(75, 25), kUiBlack);
            EXPECT_EQ(HeadlessGL::readPixel(45, 75), kUiBlack);
        }
    }
}

// When the inner layout is done, the outer's box has to come back. Were the inner box kept, (50,
// 50) would be black; were the scissor test just switched off, (150, 50) would be red.
TEST_F(LayoutClippingTest, AnOuterScissorLayoutsLaterChildrenStayClipped)
{
    ui::Layout* outer = clippedLayout(ui::Layout::ClippingType::SCISSOR, 0, 0, 100, 100);
    ui::Layout* inner = clippedLayout(ui::Layout::ClippingType::SCISSOR, 0, 0, 20, 20);
    outer->addChild(inner);
    LayerColor* later = layoutRedSquare(300);
    // Order 1 has this child drawn after the inner layout, when that one's scissor box has already
    // been in use.
    outer->addChild(later, 1);
    show(outer);
    EXPECT_EQ(HeadlessGL::readPixel(50, 50), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(150, 50), kUiBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// glScissor takes integers and reports an error for a negative width or height, and turning a
// float that is NaN or beyond the integer range into an integer is undefined in C++. Such sizes
// must be dealt with before the call, so GL has no error to report.
TEST_F(LayoutClippingTest, HugeOrNaNSizesNeverReachTheScissorBoxUnchecked)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Size& size : {Size(1e30f, 1e30f), Size(-50, -50), Size(nan, nan)})
    {
        ui::Layout* layout = clippedLayout(ui::Layout::ClippingType::SCISSOR, 0, 0, 10, 10);
        layout->setContentSize(size);
        layout->addChild(layoutRedSquare());
        show(layout);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

class LayoutHoldsTest : public UiViewTest
{
};

// The layout's own method is still running when the child's handler frees the layout, so it must
// not touch the freed object on its way back. The adding and removing calls are tried one by one
// because each returns through its own code.
TEST_F(LayoutHoldsTest, AChildsHandlerMayFreeTheLayoutItIsAddedToOrRemovedFrom)
{
    // The flag is true in the rows that take the child away and false in those that add it. The
    // actions get a Node, so they cast it back to the layout that the factory below creates.
    const ContainerFreeingCase cases[] = {
        {"added with a tag", false, [](Node* l, ui::Widget* c) { static_cast<ui::Layout*>(l)->addChild(c, 0, 5); }},
        {"added with a name", false,
         [](Node* l, ui::Widget* c) { static_cast<ui::Layout*>(l)->addChild(c, 0, "child"); }},
        {"removed", true, [](Node* l, ui::Widget* c) { static_cast<ui::Layout*>(l)->removeChild(c, true); }},
        {"all removed", true, [](Node* l, ui::Widget*) { static_cast<ui::Layout*>(l)->removeAllChildren(); }},
        {"all removed without cleanup", true,
         [](Node* l, ui::Widget*) { static_cast<ui::Layout*>(l)->removeAllChildrenWithCleanup(false); }},
    };
    for (const ContainerFreeingCase& each : cases)
        runWhileAChildsHandlerFreesItsContainer(director, each, [] { return ui::Layout::create(); });
}

// The same demand on a plain Node. One row starts the removal from the child instead, so the
// container is not even named by the caller and may still be freed during the call.
TEST_F(LayoutHoldsTest, AChildsHandlerMayFreeThePlainNodeItIsAddedToOrRemovedFrom)
{
    const ContainerFreeingCase cases[] = {
        {"added", false, [](Node* n, ui::Widget* c) { n->addChild(c); }},
        {"added with a tag", false, [](Node* n, ui::Widget* c) { n->addChild(c, 0, 5); }},
        {"added with a name", false, [](Node* n, ui::Widget* c) { n->addChild(c, 0, "child"); }},
        {"removed", true, [](Node* n, ui::Widget* c) { n->removeChild(c, true); }},
        {"removed from its parent", true, [](Node*, ui::Widget* c) { c->removeFromParent(); }},
        {"all removed", true, [](Node* n, ui::Widget*) { n->removeAllChildren(); }},
    };
    for (const ContainerFreeingCase& each : cases)
        runWhileAChildsHandlerFreesItsContainer(director, each, [] { return Node::create(); });
}

// Changing the clipping type leaves clipping switched on. The background colour is drawn by one
// protected child, which a change of type must replace and not add to: one child for SOLID, one
// for GRADIENT, none for NONE.
TEST(LayoutSettingsTest, ClippingTypeSwitchesAndBackgrounds)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setClippingEnabled(true);
    layout->setClippingType(ui::Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), ui::Layout::ClippingType::SCISSOR);

    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getProtectedChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<LayerColor*>(layout->getProtectedChildren().at(0)), nullptr);
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::GRADIENT);
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<LayerGradient*>(layout->getProtectedChildren().at(0)), nullptr);
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImage(), nullptr);
    // Set while the type is NONE and no colour layer exists, so the layout itself has to remember
    // the value.
    layout->setBackGroundColorOpacity(44);
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 44);
}

class LayoutBackGroundTest : public UiImageTest
{
};

// Removed, a background image is gone from every view of the panel: its getters, its drawing, a
// clone, and nine-slicing switched either way (which rebuilds the image from what is kept).
TEST_F(LayoutBackGroundTest, ARemovedImageIsGoneFromEveryGetterTheScreenAClonesAndASwitchOfNineSlicing)
{
    // Plain and nine-sliced backgrounds are both taken through the same steps.
    for (bool nineSliced : {false, true})
    {
        SCOPED_TRACE(nineSliced ? "nine-sliced" : "plain");
        ui::Layout* panel = ui::Layout::create();
        panel->setContentSize(Size(50, 50));
        panel->setPosition(Vec2(20, 30));
        panel->setBackGroundImageScale9Enabled(nineSliced);
        panel->setBackGroundImage(writeImage("blue50.png", 50, 50, kUiBlue));
        show(panel);
        // The panel covers 20 to 70 across and 30 to 80 up, so (45, 55) is its centre. Without
        // this check the black expected later could also come from an image that was not drawn in
        // the first place.
        ASSERT_EQ(HeadlessGL::readPixel(45, 55), kUiBlue) << "the image is shown before it is removed";

        panel->removeBackGroundImage();
        EXPECT_EQ(panel->getBackGroundImage(), nullptr);
        EXPECT_EQ(panel->getBackGroundImageTextureSize(), Size::ZERO);
        EXPECT_TRUE(panel->getProtectedChildren().empty());
        pass();
        EXPECT_EQ(HeadlessGL::readPixel(45, 55), kUiBlack);

        // A clone is built from the settings the panel keeps, so an image still remembered there
        // would come back in the copy.
        auto* copy = dynamic_cast<ui::Layout*>(panel->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getBackGroundImageTextureSize(), Size::ZERO) << "the clone";

        // Switching there and back runs the rebuild in both directions and ends in the mode the
        // panel started with.
        panel->setBackGroundImageScale9Enabled(!nineSliced);
        panel->setBackGroundImageScale9Enabled(nineSliced);
        EXPECT_EQ(panel->getBackGroundImageTextureSize(), Size::ZERO) << "nine-slicing switched off and on";
        pass();
        EXPECT_EQ(HeadlessGL::readPixel(45, 55), kUiBlack) << "nine-slicing switched off and on";
    }
}

// The one-colour setter and the two-colour setter fill separate settings, and both are set here to
// show that neither overwrites the other. The colour components are all different, so a start and
// end colour swapped in the clone would be noticed.
TEST(LayoutSettingsTest, ACloneCarriesEveryBackgroundColourSetting)
{
    ui::Layout* model = ui::Layout::create();
    model->setBackGroundColorType(ui::Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundColor(Color3B(10, 20, 30));
    model->setBackGroundColor(Color3B(40, 50, 60), Color3B(70, 80, 90));
    model->setBackGroundColorOpacity(44);
    model->setBackGroundColorVector(Vec2(0.6f, -0.8f));
    auto* copy = dynamic_cast<ui::Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBackGroundColorType(), ui::Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(40, 50, 60));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(70, 80, 90));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 44);
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(0.6f, -0.8f));
}

// A box is a layout with its type set in advance. Its clone is a plain Layout, as the description
// and the failed cast to HBox show, but it keeps the horizontal type and the child, so it still
// arranges its children as a row.
TEST(LayoutSettingsTest, BoxesComeWithTheirTypeAndCloneAsLayouts)
{
    EXPECT_EQ(ui::HBox::create()->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    EXPECT_EQ(ui::VBox::create(Size(30, 40))->getContentSize(), Size(30, 40));
    EXPECT_EQ(ui::RelativeBox::create()->getLayoutType(), ui::Layout::Type::RELATIVE);
    ui::HBox* box = ui::HBox::create();
    box->addChild(ui::Widget::create());
    ui::Widget* copy = box->clone();
    EXPECT_EQ(copy->getDescription(), "Layout");
    EXPECT_EQ(dynamic_cast<ui::HBox*>(copy), nullptr);
    EXPECT_EQ(static_cast<ui::Layout*>(copy)->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getChildrenCount(), 1);
}

// The factory returns the general Ref type. The cast gives null both for an unknown name that
// yields nothing and for an object of another class, so the one check covers both.
TEST(LayoutSettingsTest, TheFactoryMakesLayoutsByName)
{
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<ui::Layout*>(made), nullptr);
}

} // namespace
} // namespace tesmo::test
