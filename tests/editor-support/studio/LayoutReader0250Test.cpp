/*
 * Loads layouts of the old format, which carry no version, and checks the widgets they turn into.
 * Most cases go through loadOld, which wraps a node's JSON in a root panel, writes it to disk,
 * reads it with the GUIReader singleton and hands back the first child. One test calls the
 * properties reader directly on a widget instead. Images and sprite sheets must be in place before
 * the load that names them.
 */
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/ActionFixtures.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/WidgetPropertiesReader0250.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

class LayoutReader0250Test : public LayoutTest
{
protected:
    // A layout of the old format (no version) at ui/old.json whose root panel holds the node.
    ui::Widget* loadOld(const std::string& node)
    {
        // The file is overwritten at each call. The result is null both when the file does not
        // load and when the root panel stays empty, so callers assert on it before they use the
        // widget.
        writeFile("ui/old.json", R"({"widgetTree": )" + widgetOf("Panel", "", node) + "}");
        ui::Widget* root = studio::GUIReader::getInstance()->widgetFromJsonFile("ui/old.json");
        return root != nullptr && root->getChildrenCount() > 0 ? static_cast<ui::Widget*>(root->getChildren().at(0))
                                                                : nullptr;
    }
};

TEST_F(LayoutReader0250Test, OldNodesBuildTheirWidgets)
{
    // Two images answer to the name n.png: this loose file of 30 x 20 and a 10 x 10 frame of the
    // sheet. The size of a button's normal texture therefore tells which of them the reader took.
    writePng("ui/n.png", 30, 20);
    writePng("ui/sheet.png", 32, 32);
    writePlist("ui/sheet.plist", sheetOf(2, {{"n.png", format2Frame("{{0,0},{10,10}}", false, "{10,10}")}}, "sheet.png"));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist");
    writePng("ui/digits.png", 330, 40);
    // Each check receives the first child of the root panel. In the last case two nodes are given,
    // so finding "kept" there shows that the unknown class before it added nothing.
    const struct
    {
        const char* name;
        std::string node;
        std::function<void(ui::Widget*)> check;
    } cases[] = {
        {"a TextButton is a Button", widgetOf("TextButton"),
         [](ui::Widget* w) { EXPECT_NE(dynamic_cast<ui::Button*>(w), nullptr); }},
        {"a TextArea is a Text", widgetOf("TextArea", R"("text": "t")"),
         [](ui::Widget* w) { EXPECT_EQ(dynamic_cast<ui::Text*>(w)->getString(), "t"); }},
        {"a DragPanel is a ScrollView whose clipping the file does not change",
         widgetOf("DragPanel", R"("clipAble": true)"),
         [](ui::Widget* w)
         {
             auto* scroll = dynamic_cast<ui::ScrollView*>(w);
             ASSERT_NE(scroll, nullptr);
             // Compared with a fresh scroll view rather than a constant, so the case holds
             // whatever the widget's default is.
             EXPECT_EQ(scroll->isClippingEnabled(), ui::ScrollView::create()->isClippingEnabled());
         }},
        {"a local image is beside the file", widgetOf("Button", R"("normal": "n.png")"),
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Button*>(w)->getNormalTextureSize(), Size(30, 20)); }},
        {"a merged image is a sprite frame", widgetOf("Button", R"("normal": "n.png", "useMergedTexture": true)"),
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Button*>(w)->getNormalTextureSize(), Size(10, 10)); }},
        {"a LabelAtlas without startCharMap keeps its defaults",
         widgetOf("LabelAtlas", R"("stringValue": "12", "charMapFile": "digits.png", "itemWidth": 33, "itemHeight": 40)"),
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::TextAtlas*>(w)->getString(), ""); }},
        {"an unknown class is skipped and its siblings are added",
         widgetOf("Mystery") + "," + widgetOf("Button", R"("name": "kept")"),
         [](ui::Widget* w) { EXPECT_EQ(w->getName(), "kept"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui::Widget* widget = loadOld(c.node);
        ASSERT_NE(widget, nullptr);
        c.check(widget);
    }
}

TEST_F(LayoutReader0250Test, ANodeWithoutScaleXKeepsTheWidgetsScale)
{
    // Scaled before, so that the scale kept is neither the default nor what the other format sets.
    ui::Button* button = ui::Button::create();
    button->setScale(2.5f);
    auto options = parsedJson(R"({"scaleY": 3})");
    // The reader comes from new, so the test owns its one reference and must release it. No file
    // is involved: the options hold scaleY alone, and the missing scaleX must leave 2.5 untouched.
    auto* reader = new studio::WidgetPropertiesReader0250();
    reader->setPropsForWidgetFromJsonDictionary(button, *options);
    reader->release();
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.5f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 3.0f);
}

TEST_F(LayoutReader0250Test, AtlasItemSizesFollowTheContentScale)
{
    writePng("ui/digits.png", 330, 40);
    director->setContentScaleFactor(2.0f);
    ui::Widget* widget = loadOld(widgetOf(
        "LabelAtlas",
        R"("stringValue": "1", "charMapFile": "digits.png", "itemWidth": 33, "itemHeight": 40, "startCharMap": "0")"));
    // Set back before the first assertion that can return early, or a failed load would leave the
    // factor at 2 for the tests that follow.
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(static_cast<ui::TextAtlas*>(widget)->getString(), "1");
    // The text is one character, so the renderer is one item wide: 33 / 2 = 16.5, cut to the whole
    // number 16. The size was fixed during the load, so setting the factor back does not change
    // it.
    EXPECT_FLOAT_EQ(static_cast<ui::TextAtlas*>(widget)->getVirtualRendererSize().width, 16.0f);
}

} // namespace
} // namespace tesmo::test
