/*
 * Checks what the common part of the layout readers makes of a node's keys, in JSON and in binary.
 * Most tests write a small layout from an options text, load it in a given form and look at the
 * resulting widget, so one text serves both formats and a difference in the result comes from the
 * readers. Resource names are tested directly through a subclass that opens getResourcePath. The
 * GUIReader and the readers behind it are shared between loads, so the file path set on it and
 * sizes left by an earlier node matter to what is read next.
 */
#include "core/ObjectFactory.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/WidgetReader.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// The resource names a reader builds, reached from outside.
class ResourceNames : public studio::WidgetReader
{
public:
    ResourceNames() = default;
    using WidgetReader::getResourcePath;
};

// Plain widgets, made by name as a layout names them.
const ObjectFactory::TInfo plainWidgetType("Widget", [] { return static_cast<Ref*>(ui::Widget::create()); });

// Loads the tested node as the root of its layout, so no parent takes part in its position or
// size.
class WidgetReaderTest : public LayoutTest
{
protected:
    // The root of a layout holding one plain widget node with these options.
    ui::Widget* loadWidget(LayoutForm form, const std::string& options, const std::string& className = "Widget")
    {
        return load(form, layoutOf(widgetOf(className, options)));
    }
};

// One row of the common-key table: the options are the inside of a JSON object without its braces,
// and the check is also told the form, because a few results differ between the two.
struct CommonKeyCase
{
    const char* name;
    std::string options;
    // An ASSERT inside a check leaves that lambda alone, so the rows after it still run.
    std::function<void(ui::Widget*, LayoutForm)> check;
    // Colours and anchor points are read by the readers of widget classes, not of plain widgets.
    const char* className = "Widget";
};

TEST_F(WidgetReaderTest, CommonKeysInBothForms)
{
    // A colour component is cut to a byte: 300 - 256 = 44. In the same row colorB is absent and
    // 255 is expected for it.
    const CommonKeyCase cases[] = {
        {"no scaleX gives scale 1; no visible keeps the widget visible", R"("scaleY": 2)",
         [](ui::Widget* w, LayoutForm)
         {
             // The row gives scaleY alone, so the 1 for x shows that one scale key doesn't spill
             // over to the other axis.
             EXPECT_FLOAT_EQ(w->getScaleX(), 1.0f);
             EXPECT_FLOAT_EQ(w->getScaleY(), 2.0f);
             EXPECT_TRUE(w->isVisible());
         }},
        {"an empty name stays empty in JSON and is \"default\" in binary", R"("name": "")",
         [](ui::Widget* w, LayoutForm form) { EXPECT_EQ(w->getName(), form == LayoutForm::Json ? "" : "default"); }},
        {"position, size, tag, action tag, z order and rotation",
         R"("x": 12.5, "y": -3, "width": 40, "height": 30, "tag": 7, "actiontag": 99, "ZOrder": 3, "rotation": 45, "ignoreSize": false)",
         [](ui::Widget* w, LayoutForm)
         {
             EXPECT_EQ(w->getPosition(), Vec2(12.5f, -3));
             EXPECT_EQ(w->getContentSize(), Size(40, 30));
             EXPECT_EQ(w->getTag(), 7);
             EXPECT_EQ(w->getActionTag(), 99);
             EXPECT_EQ(w->getLocalZOrder(), 3);
             EXPECT_FLOAT_EQ(w->getRotation(), 45.0f);
         }},
        {"a colorR of 300 is 44; a node with only colorG is white elsewhere", R"("colorR": 300, "colorG": 7)",
         [](ui::Widget* w, LayoutForm form)
         {
             // The binary colour starts from white and takes the components the node has.
             EXPECT_EQ(w->getColor(), Color3B(44, 7, 255)) << formName(form);
         },
         "ImageView"},
        {"only anchorPointY keeps the anchor's x", R"("anchorPointY": 1)",
         [](ui::Widget* w, LayoutForm) { EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 1.0f)); }, "ImageView"},
        {"a relative layout parameter without relativeName has an empty one",
         R"("layoutParameter": {"type": 2, "relativeToName": "x", "align": 3, "marginLeft": 4})",
         [](ui::Widget* w, LayoutForm)
         {
             // The cast checks that type 2 made the relative kind of parameter. The node has
             // relativeToName but no relativeName, so an empty relative name shows that the two
             // similar keys aren't mixed up.
             auto* parameter = dynamic_cast<ui::RelativeLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(parameter, nullptr);
             EXPECT_EQ(parameter->getRelativeName(), "");
             EXPECT_EQ(parameter->getRelativeToWidgetName(), "x");
             EXPECT_EQ(parameter->getMargin().left, 4.0f);
         }},
        {"a linear layout parameter has its gravity", R"("layoutParameter": {"type": 1, "gravity": 2, "marginDown": 5})",
         [](ui::Widget* w, LayoutForm)
         {
             auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(parameter, nullptr);
             // The number 2 in the file stands for TOP, and the key marginDown ends up as the
             // bottom margin.
             EXPECT_EQ(parameter->getGravity(), ui::LinearLayoutParameter::LinearGravity::TOP);
             EXPECT_EQ(parameter->getMargin().bottom, 5.0f);
         }},
        {"a layout parameter of type 0 sets none", R"("layoutParameter": {"type": 0, "marginLeft": 4})",
         [](ui::Widget* w, LayoutForm)
         {
             ui::LayoutParameter* parameter = w->getLayoutParameter();
             // Either outcome is accepted, no parameter or an untouched one; what must not happen
             // is that the margin of 4 is applied.
             EXPECT_TRUE(parameter == nullptr || parameter->getMargin().left == 0.0f);
         }},
    };
    for (const auto& c : cases)
    {
        for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
        {
            // Names the row and the form in each failure message, since all rows share the same
            // lines of code.
            SCOPED_TRACE(std::string(c.name) + ", " + formName(form));
            ui::Widget* widget = loadWidget(form, c.options, c.className);
            // Ends the whole test on a failed load, because the check would go through a null
            // pointer.
            ASSERT_NE(widget, nullptr);
            c.check(widget, form);
        }
    }
}

TEST_F(WidgetReaderTest, FormsDifferWhereTheFormatsDo)
{
    const Size window = director->getWinSize();
    // JSON fills the window when adaptScreen is true; the plain reader ignores it in binary.
    EXPECT_EQ(loadWidget(LayoutForm::Json, R"("adaptScreen": true, "width": 5, "height": 5, "ignoreSize": false)")
                  ->getContentSize(),
              window);
    // The same options as in JSON above, yet the written 5 x 5 holds, as adaptScreen has no effect
    // on a plain widget here.
    EXPECT_EQ(loadWidget(LayoutForm::Binary, R"("adaptScreen": true, "width": 5, "height": 5, "ignoreSize": false)")
                  ->getContentSize(),
              Size(5, 5));
    // A binary node without a name keeps the widget's own; JSON names it "default".
    EXPECT_EQ(loadWidget(LayoutForm::Binary, R"("tag": 1)")->getName(), ui::Widget::create()->getName());
    // The binary case above is compared with a newly created widget, so it follows whatever name
    // the class starts with, while the JSON name is a fixed text.
    EXPECT_EQ(loadWidget(LayoutForm::Json, R"("tag": 1)")->getName(), "default");
    // Binary truth is the text "1"; "true" is false.
    writeFile("t1.csb", csbOfJson(layoutOf(widgetOf("Widget", R"("touchAble": "1")"))));
    // The value is a quoted string rather than a JSON boolean, so the reader gets the word itself.
    writeFile("t2.csb", csbOfJson(layoutOf(widgetOf("Widget", R"("touchAble": "true")"))));
    EXPECT_TRUE(studio::GUIReader::getInstance()->widgetFromBinaryFile("t1.csb")->isTouchEnabled());
    EXPECT_FALSE(studio::GUIReader::getInstance()->widgetFromBinaryFile("t2.csb")->isTouchEnabled());
    // A binary widget that ignores content adaptation keeps its own size.
    writePng("ui/i.png", 24, 12);
    // The options have no ignoreSize key, so the 100 x 100 is set aside and the image's own 24 x
    // 12 is expected.
    ui::Widget* image = loadWidget(
        LayoutForm::Binary, R"("width": 100, "height": 100, "fileNameData": {"path": "i.png", "plistFile": "", "resourceType": 0})",
        "ImageView");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(24, 12));
}

TEST_F(WidgetReaderTest, ResourceNamesTakeTheFilePathForLocalFilesOnly)
{
    // The folder is put in front of names as plain text, so it needs its closing slash: "ui/" and
    // "btn.png" give "ui/btn.png". The binary cases further down rely on it too.
    studio::GUIReader::getInstance()->setFilePath("ui/");
    auto* names = new ResourceNames();
    // Hands the first reference to the autorelease pool, which frees the object later, so no
    // delete is needed.
    names->autorelease();
    rapidjson::Document options;
    options.Parse(R"({"path": "btn.png"})");
    EXPECT_EQ(names->getResourcePath(options, "path", ui::Widget::TextureResType::LOCAL), "ui/btn.png");
    // A sprite frame is looked up by the name in its sheet, not by a file's place, so the folder
    // must stay off.
    EXPECT_EQ(names->getResourcePath(options, "path", ui::Widget::TextureResType::PLIST), "btn.png");
    // A missing key gives an empty name and not the bare folder "ui/", which a caller could take
    // for a file.
    EXPECT_EQ(names->getResourcePath(options, "missing", ui::Widget::TextureResType::LOCAL), "");
    // The value 5 is neither LOCAL nor PLIST; such a type gives an empty name.
    EXPECT_EQ(names->getResourcePath(options, "path", static_cast<ui::Widget::TextureResType>(5)), "");

    // The binary overload asks more of a path: two characters give an empty name, three are enough
    // for "ui/abc", and the absolute path gives an empty name instead of being joined to the
    // folder.
    const struct
    {
        const char* path;
        const char* name;
    } binaryCases[] = {{"ab", ""}, {"abc", "ui/abc"}, {"/etc/passwd", ""}};
    for (const auto& c : binaryCases)
    {
        // Builds the resource node by hand instead of from a layout, so the path reaches
        // getResourcePath with no other reader in between.
        const CsbTreeNode resource = CsbTreeNode::object(
            "res", {CsbTreeNode::attribute("path", 'S', c.path), CsbTreeNode::attribute("plistFile", 'S', ""),
                    CsbTreeNode::attribute("resourceType", 'T', "0")});
        const std::vector<unsigned char> file = CsbWriter(resource).file(false);
        studio::CsbLoader loader;
        // The root node is taken from the loader in the next check, so the test can't go on when
        // the buffer wasn't read.
        ASSERT_TRUE(loader.ReadCsbBuff(file.data(), file.size()));
        EXPECT_EQ(names->getResourcePath(&loader, loader.GetRootNode(), ui::Widget::TextureResType::LOCAL), c.name)
            << c.path;
    }
}

// A shared reader gathers a node's size while it walks; a node without size keys must not take the
// size (or the window-filling) of the panel the same reader read before it.
TEST_F(WidgetReaderTest, ABinaryNodeWithoutSizeKeysDoesNotTakeThePreviousNodesSize)
{
    // The two rows leave different things behind in the reader: a size of 300 x 200, or the wish
    // to fill the window.
    const struct
    {
        const char* name;
        const char* firstOptions;
    } cases[] = {
        {"after a 300 x 200 panel", R"("name": "first", "width": 300, "height": 200)"},
        {"after a panel filling the window", R"("name": "first", "adaptScreen": true)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both in one file, and each in a file of its own.
        ui::Widget* root = load(LayoutForm::Binary, layoutOf(widgetOf("Widget", "",
                                                                      widgetOf("Layout", c.firstOptions) + "," +
                                                                          widgetOf("Layout", R"("name": "second")"))));
        // The first panel stands before the second among the children, so its values are the ones
        // that could leak into the second.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getChildByName("second")->getContentSize(), Size(0, 0));
        // In separate files the reader object is the sole link between the two panels, so this
        // covers values that outlast a whole load.
        ASSERT_NE(loadLayout(LayoutForm::Binary, "one.csb", layoutOf(widgetOf("Layout", c.firstOptions))), nullptr);
        // The second panel sits under a plain widget again, so it is read as a child and can be
        // found by name as in the one-file case.
        ui::Widget* second = loadLayout(LayoutForm::Binary, "two.csb",
                                        layoutOf(widgetOf("Widget", "", widgetOf("Layout", R"("name": "second")"))));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getChildByName("second")->getContentSize(), Size(0, 0));
    }
}

} // namespace
} // namespace tesmo::test
