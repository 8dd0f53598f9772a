/*
 * Checks how an image view sizes, stretches, nine-slices and clones its image. The view draws
 * through an inner renderer, a plain sprite or a nine-sliced one, and switching modes changes
 * which kind it is, so tests fetch the renderer again after a switch. A plain image is fitted to a
 * fixed size by scale, while a nine-sliced one takes the size itself. Most cases read sizes and
 * scales; one test reads drawn pixels.
 */
#include "ui/ImageView.h"

#include "core/ObjectFactory.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/UiImageFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Adds nothing to the shared fixture but gives these tests their own suite name.
class ImageViewTest : public UiImageTest
{
};

struct ImageViewCase
{
    const char* name;
    std::function<void()> check;
};

TEST_F(ImageViewTest, EdgeCasesHoldAsTheImageViewPromises)
{
    const std::vector<ImageViewCase> cases = {
        {"a 64 x 32 image in a fixed 128 x 128 view is drawn at scale (2, 4), centred",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             view->ignoreContentAdaptWithSize(false);
             view->setContentSize(Size(128, 128));
             show(view);
             // The scales are 128 / 64 = 2 and 128 / 32 = 4, so the image's proportions are not
             // kept.
             expectScale(view->getVirtualRenderer(), 2.0f, 4.0f);
             EXPECT_EQ(view->getVirtualRenderer()->getPosition(), Vec2(64, 64));
         }},
        {"right after creation the view ignores content adapt and takes the image's size",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create();
             EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
             view->loadTexture(writeImage("i.png", 64, 32));
             expectContentSize(view, 64, 32);
         }},
        {"nine-slicing stops ignoring and stretches by the preferred size; off again, the image's size is back",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             view->setScale9Enabled(true);
             EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
             // Works as a fixed size only because nine-slicing has just stopped the view from
             // taking the image's size.
             view->setContentSize(Size(200, 100));
             show(view);
             auto* nineSliced = dynamic_cast<extension::Scale9Sprite*>(view->getVirtualRenderer());
             // A failed assert leaves only this lambda, so the loop still goes on to the next
             // case.
             ASSERT_NE(nineSliced, nullptr);
             expectContentSize(nineSliced, 200, 100);
             // Going back restores the earlier sizing mode too, so the 200 x 100 set above is
             // dropped for the image's 64 x 32.
             view->setScale9Enabled(false);
             EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
             expectContentSize(view, 64, 32);
             EXPECT_NE(dynamic_cast<Sprite*>(view->getVirtualRenderer()), nullptr);
         }},
        {"setTextureRect on a nine-sliced view does nothing",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             view->setScale9Enabled(true);
             // Held by value, so a later change to the renderer cannot alter what is compared.
             const Size before = view->getVirtualRenderer()->getContentSize();
             view->setTextureRect(Rect(0, 0, 8, 8));
             EXPECT_EQ(view->getVirtualRenderer()->getContentSize(), before);
         }},
        {"setTextureRect on a plain view cuts the sprite",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             view->setTextureRect(Rect(0, 0, 8, 4));
             expectContentSize(view->getVirtualRenderer(), 8, 4);
         }},
        {"loading an empty name keeps the image",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             // Comparing the pointer as well as the size shows that the renderer was neither
             // replaced nor emptied.
             Node* before = view->getVirtualRenderer();
             view->loadTexture("");
             EXPECT_EQ(view->getVirtualRenderer(), before);
             expectContentSize(view, 64, 32);
             expectContentSize(before, 64, 32);
         }},
        {"an image that cannot load gives scale 1 on a fixed size",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create("missing.png");
             view->ignoreContentAdaptWithSize(false);
             view->setContentSize(Size(50, 50));
             show(view);
             // There is no image size to divide 50 by, so the scale has to fall back to 1 on both
             // axes.
             expectScale(view->getVirtualRenderer(), 1.0f, 1.0f);
         }},
        {"cap insets are kept and reach the nine-sliced renderer",
         [this]
         {
             ui::ImageView* view = ui::ImageView::create(writeImage("i.png", 64, 32));
             // Set while the view is still plain, so the insets have to be remembered and handed
             // over when nine-slicing starts.
             view->setCapInsets(Rect(2, 2, 4, 4));
             view->setScale9Enabled(true);
             EXPECT_EQ(view->getCapInsets(), Rect(2, 2, 4, 4));
             EXPECT_EQ(static_cast<extension::Scale9Sprite*>(view->getVirtualRenderer())->getCapInsets(),
                       Rect(2, 2, 4, 4));
         }},
    };
    for (const ImageViewCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        testCase.check();
    }
}

TEST_F(ImageViewTest, TheImageIsDrawnStretchedOverTheViewAndNothingBeyond)
{
    ui::ImageView* view = ui::ImageView::create(writeImage("red.png", 4, 4, kUiRed));
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(100, 60));
    view->setPosition(Vec2(300, 200));
    show(view);
    // The view is 100 x 60 around (300, 200), so it covers 250 to 350 across and 170 to 230 up.
    // The point (253, 175) lies just inside a corner, while 355 and 235 are each 5 points past an
    // edge.
    EXPECT_EQ(HeadlessGL::readPixel(300, 200), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(253, 175), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(355, 200), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(300, 235), kUiBlack);
    EXPECT_FALSE(view->isTouchEnabled());
}

TEST_F(ImageViewTest, AClonedViewCarriesItsImageAndNineSlicing)
{
    ui::ImageView* model = ui::ImageView::create(writeImage("i.png", 64, 32));
    model->setScale9Enabled(true);
    // Here the insets come after nine-slicing is on, the opposite order to the table case, and
    // must be kept all the same.
    model->setCapInsets(Rect(1, 1, 2, 2));
    model->setContentSize(Size(90, 40));
    auto* copy = dynamic_cast<ui::ImageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_FALSE(copy->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(copy->getCapInsets(), Rect(1, 1, 2, 2));
    expectContentSize(copy, 90, 40);
    EXPECT_EQ(copy->getDescription(), "ImageView");
    copy->setScale9Enabled(false);
    // The copy was made while not ignoring content adapt, so copying that flag alone is not
    // enough. It also needs the mode the model had before nine-slicing, which is what switching
    // off brings back.
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "as the model would";
}

TEST_F(ImageViewTest, TheFactoryMakesImageViewsByName)
{
    auto* view = dynamic_cast<ui::ImageView*>(ObjectFactory::getInstance()->createObject("ImageView"));
    ASSERT_NE(view, nullptr);
    // A view made by the factory has been given no image, yet it must already have a renderer.
    EXPECT_NE(view->getVirtualRenderer(), nullptr);
}

} // namespace
} // namespace tesmo::test
