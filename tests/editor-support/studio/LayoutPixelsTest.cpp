/*
 * Draws a small layout, a red panel with a green image, and compares single pixels read back from
 * the headless GL surface with the colours expected there. One JSON text feeds both tests: the
 * first loads it directly in its JSON and binary forms, the second writes it to files and reaches
 * it through a render component. The image has to be on disk before the layout is loaded, and
 * pixels are read only after showAlone has been given the node.
 */
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class LayoutPixelsTest : public LayoutTest
{
};

// A 200 x 100 red panel at the origin holding a 40 x 40 green image centred at (150, 50).
std::string redPanelWithGreenImage()
{
    return layoutOf(widgetOf(
        "Layout",
        R"("name": "panel", "width": 200, "height": 100, "colorType": 1, "bgColorR": 255, "bgColorG": 0,
           "bgColorB": 0, "bgColorOpacity": 255, "anchorPointX": 0, "anchorPointY": 0)",
        widgetOf("ImageView", R"("name": "image", "x": 150, "y": 50, "anchorPointX": 0.5, "anchorPointY": 0.5,
                  "fileNameData": {"path": "green.png", "plistFile": "", "resourceType": 0})")));
}

TEST_F(LayoutPixelsTest, ARedPanelShowsItsGreenImageInPlace)
{
    writePng("ui/green.png", 40, 40, {0, 255, 0, 255});
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        ui::Widget* root = load(form, redPanelWithGreenImage());
        ASSERT_NE(root, nullptr);
        showAlone(root);
        const Rgba red{255, 0, 0, 255};
        const Rgba green{0, 255, 0, 255};
        const Rgba black{0, 0, 0, 255};
        EXPECT_EQ(HeadlessGL::readPixel(20, 20), red);
        // Close to the far corner of the 200 x 100 panel, so a panel smaller than the file says
        // fails here.
        EXPECT_EQ(HeadlessGL::readPixel(190, 90), red);
        EXPECT_EQ(HeadlessGL::readPixel(150, 50), green);
        // Centred at (150, 50), the 40 x 40 image covers 130 to 170 across and 30 to 70 up. This
        // point lies just inside the corner at (130, 30); were the anchor point lost and read as
        // 0, the image would start at 150 and leave it red.
        EXPECT_EQ(HeadlessGL::readPixel(135, 35), green);
        // Past the panel's right edge at 200, and on the next line past its height of 100, only
        // the background may show.
        EXPECT_EQ(HeadlessGL::readPixel(250, 50), black);
        EXPECT_EQ(HeadlessGL::readPixel(100, 150), black);
    }
}

// A scene object's render component naming a layout file shows the layout; any other file shows
// nothing.
TEST_F(LayoutPixelsTest, AGUIComponentShowsItsLayout)
{
    writePng("ui/green.png", 40, 40, {0, 255, 0, 255});
    writeFile("ui/a.json", redPanelWithGreenImage());
    writeFile("ui/a.csb", csbOfJson(redPanelWithGreenImage()));
    writeFile("ui/a.txt", redPanelWithGreenImage());
    // The .txt file holds the same text as the .json file, so only its name can make it fail. The
    // last path has a good name but no file.
    const struct
    {
        const char* path;
        bool shown;
    } cases[] = {{"ui/a.json", true}, {"ui/a.csb", true}, {"ui/a.txt", false}, {"ui/none.json", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string json = std::string(R"({"classname": "GUIComponent", "name": "gui", "fileData": {"path": ")") +
                                 c.path + R"(", "resourceType": 0}})";
        rapidjson::Document component;
        ASSERT_TRUE(studio::parseStudioJson(component, json.data(), json.size()));
        studio::SerializeRecord record;
        record.json = &component;
        studio::ComRender* render = studio::ComRender::create();
        EXPECT_EQ(render->serialize(&record), c.shown);
        EXPECT_EQ(render->getNode() != nullptr, c.shown);
        if (!c.shown)
            continue;
        // Adding the component puts its node under the owner, so showing the owner draws the
        // layout.
        Node* owner = Node::create();
        owner->addComponent(render);
        showAlone(owner);
        EXPECT_EQ(HeadlessGL::readPixel(20, 20), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(HeadlessGL::readPixel(150, 50), (Rgba{0, 255, 0, 255}));
        EXPECT_EQ(HeadlessGL::readPixel(250, 50), (Rgba{0, 0, 0, 255}));
    }
}

} // namespace
} // namespace tesmo::test
