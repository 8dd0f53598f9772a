/*
 * Captures rendered frames to image files and checks the pixels, the paths reported and the number
 * of callbacks. A request made with captureScreen is answered during a later pass(), so each test
 * asks, runs passes and then reads the recorded replies. The fixture points the writable and
 * caches folders at a temporary root before the view is set up, and removes that root once the
 * view is torn down.
 */
#include "core/LayerColor.h"
#include "core/Scene.h"
#include "core/Utils.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

struct Reply
{
    bool succeeded = false;
    std::string path;
};

// Draws a red 100 x 50 layer at the origin, with the writable and
// caches folders under a fresh temporary folder.
class UtilsCaptureScreenTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart; leftovers from an
        // earlier process with the same id are removed next.
        root = fs::temp_directory_path() / ("tesmo-capture-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Both variables are set before FileUtils is asked for its folders, so that the paths it
        // gives lie under root.
        environment.set("XDG_DATA_HOME", (root / "data").string());
        environment.set("XDG_CACHE_HOME", (root / "cache").string());
        writable = FileUtils::getInstance()->getWritablePath();
        caches = FileUtils::getInstance()->getCachesPath();

        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 50));
        director->runWithScene(scene);
        pass();
    }

    void TearDown() override
    {
        HeadlessView::TearDown();
        fs::remove_all(root);
    }

    // The callback keeps the raw pointer, so the vector must outlive every pass() that may still
    // answer the request.
    utils::CaptureCallback recordInto(std::vector<Reply>* replies)
    {
        return [replies](bool succeeded, const std::string& path) { replies->push_back({succeeded, path}); };
    }

    // R, G, B at (x, y) from the top left of a decoded RGB image.
    static std::array<int, 3> rgbAt(const Image& image, int x, int y)
    {
        // Rows are packed at three bytes per pixel: in an image 100 wide, (10, 2) starts at byte
        // (2 * 100 + 10) * 3 = 630. An image with alpha would be misread.
        const unsigned char* pixel = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 3;
        return {pixel[0], pixel[1], pixel[2]};
    }

    ScopedEnvironment environment;
    fs::path root;
    std::string writable;
    std::string caches;
};

TEST_F(UtilsCaptureScreenTest, SavesTheNextFrameUprightWithoutAlphaInTheWritableFolder)
{
    std::vector<Reply> replies;
    utils::captureScreen(recordInto(&replies), "shot.png");
    // The request alone calls nothing back; the reply has to come from the pass below.
    EXPECT_TRUE(replies.empty());
    pass();

    ASSERT_EQ(1u, replies.size());
    EXPECT_TRUE(replies[0].succeeded);
    EXPECT_EQ(writable + "shot.png", replies[0].path);

    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(replies[0].path));
    EXPECT_EQ(static_cast<int>(kWidth), image->getWidth());
    EXPECT_EQ(static_cast<int>(kHeight), image->getHeight());
    EXPECT_FALSE(image->hasAlpha());
    // The layer covers the bottom left; the top of the screen is the top of the image.
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), rgbAt(*image, 10, static_cast<int>(kHeight) - 10));
    // This point lies above the layer, which is 50 high, and the next one lies to the right of its
    // 100 width, so both show the black background.
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), rgbAt(*image, 10, 10));
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), rgbAt(*image, 150, static_cast<int>(kHeight) - 10));
    image->release();

    pass();
    EXPECT_EQ(1u, replies.size()) << "a capture runs once";
}

TEST_F(UtilsCaptureScreenTest, TwoCapturesInOneFrameEachWriteAndCallBackOnce)
{
    std::vector<Reply> first;
    std::vector<Reply> second;
    utils::captureScreen(recordInto(&first), "first.png");
    // A full path is accepted when it lies in the caches folder, and a .jpg name works as well as
    // a .png one.
    utils::captureScreen(recordInto(&second), caches + "second.jpg");
    pass();
    // A second pass would expose a request that is answered twice.
    pass();

    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    EXPECT_TRUE(first[0].succeeded);
    EXPECT_TRUE(second[0].succeeded);
    EXPECT_TRUE(fs::exists(writable + "first.png"));
    EXPECT_TRUE(fs::exists(caches + "second.jpg"));
}

TEST_F(UtilsCaptureScreenTest, ACaptureAskedForFromACaptureCallbackTakesTheFrameAfter)
{
    std::vector<Reply> chained;
    int outerCalls = 0;
    utils::captureScreen(
        [this, &chained, &outerCalls](bool, const std::string&)
        {
            ++outerCalls;
            utils::captureScreen(recordInto(&chained), "chained.png");
        },
        "outer.png");
    pass();
    EXPECT_EQ(1, outerCalls);
    // The inner request was made while the outer one was being answered, and it must wait for a
    // frame of its own.
    EXPECT_TRUE(chained.empty());
    pass();
    pass();
    ASSERT_EQ(1u, chained.size());
    EXPECT_TRUE(chained[0].succeeded);
    EXPECT_EQ(1, outerCalls);
}

TEST_F(UtilsCaptureScreenTest, NamesResolvingOutsideTheAppFoldersAreRefused)
{
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    // The link sits inside the writable folder but leads out of it, so a check of the name's text
    // alone would accept the path through it.
    fs::create_symlink(outside, fs::path(writable) / "link");
    const std::string names[] = {
        "../escaped.png",
        "nested/../../escaped.png",
        (outside / "absolute.png").string(),
        "link/through-a-link.png",
        "",
        writable + "../data-sibling.png",
    };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        std::vector<Reply> replies;
        utils::captureScreen(recordInto(&replies), name);
        pass();
        // A refusal is still reported through the callback, exactly once, so the caller learns of
        // it.
        ASSERT_EQ(1u, replies.size());
        EXPECT_FALSE(replies[0].succeeded);
    }
    // A failed reply would not reveal a stray file, so the places these names lead to are checked
    // as well.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(root / "escaped.png"));
    EXPECT_FALSE(fs::exists(root / "data" / "escaped.png"));
}

} // namespace
} // namespace tesmo::test
