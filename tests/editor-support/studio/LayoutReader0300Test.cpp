/*
 * Loads layouts in the versioned format and checks the widget trees built from them, mostly
 * running one JSON description through both the JSON and the binary form so that the two readers
 * must agree. The remaining tests aim at the binary form alone, with trees assembled node by node
 * or with one long string shared by many texts. A panel class registered with the object factory
 * stands for widgets that have no reader named after them. The checks look at classes, names,
 * sizes, positions and child counts, not at pixels.
 */
#include "core/ObjectFactory.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "core/Utils.h"
#include "ui/PageView.h"
#include "ui/Text.h"
#include "core/TextBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tesmo::test
{
namespace
{

// A widget class the factory knows but no reader is named after: read as the panel it derives from.
class CustomPanel : public ui::Layout
{
public:
    // Hands the reference from new to the autorelease pool, so whoever wants to keep the panel has
    // to retain it.
    static Ref* createInstance()
    {
        auto* panel = new CustomPanel();
        panel->init();
        panel->autorelease();
        return panel;
    }
};

// A namespace-scope object, so the class name is registered before any test runs and a layout can
// ask for a CustomPanel by name.
const ObjectFactory::TInfo customPanelType("CustomPanel", &CustomPanel::createInstance);

class LayoutReader0300Test : public LayoutTest
{
};

TEST_F(LayoutReader0300Test, PanelsNestedAsDeepAsAFileMayGoShowInBothForms)
{
    // Each panel is the width and half the height of the one above it.
    constexpr int kDepth = 120;
    // The percentages decide the size here: the width and height of 1 would show up in the final
    // check if they won over them.
    const std::string percent =
        R"("ignoreSize": false, "sizeType": 1, "sizePercentX": 1, "sizePercentY": 0.5, "width": 1, "height": 1)";
    // The tree grows from the inside out. The first round makes the innermost panel with no child,
    // and each later round wraps what is there, so the root ends up above a chain of 120 panels.
    std::string tree;
    for (int level = 0; level < kDepth; ++level)
        tree = widgetOf("Panel", percent, tree);
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        ui::Widget* root = load(form, layoutOf(widgetOf("Panel", R"("width": 400, "height": 256)", tree)));
        ASSERT_NE(root, nullptr);
        showAlone(root);
        ui::Widget* panel = root;
        for (int level = 0; level < kDepth; ++level)
        {
            ASSERT_EQ(panel->getChildrenCount(), 1);
            panel = static_cast<ui::Widget*>(panel->getChildren().at(0));
        }
        // Halving loses nothing in a float: 256 is 2^8, so 120 halvings give 2^-112, which is
        // still a normal float. The expected height can therefore be written exactly, while the
        // width stays 400 all the way down.
        EXPECT_EQ(panel->getContentSize(), Size(400, std::ldexp(256.0f, -kDepth)));
    }
}

TEST_F(LayoutReader0300Test, TreesBuildInBothForms)
{
    const struct
    {
        const char* name;
        std::string tree;
        std::function<void(ui::Widget*)> check;
    } cases[] = {
        {"a Panel is a Layout read by the layout reader",
         widgetOf("Panel", R"("name": "p", "width": 30, "height": 20, "bgColorR": 1)"),
         [](ui::Widget* root)
         {
             auto* panel = dynamic_cast<ui::Layout*>(root);
             ASSERT_NE(panel, nullptr);
             EXPECT_EQ(panel->getName(), "p");
             EXPECT_EQ(panel->getContentSize(), Size(30, 20));
             EXPECT_EQ(panel->getBackGroundColor().r, 1);
         }},
        {"a child of an image shifts by the image's anchor point; under a layout it stays",
         widgetOf("Layout", "",
                  widgetOf("ImageView",
                           R"("name": "image", "ignoreSize": false, "width": 100, "height": 40, "anchorPointX": 0.5, "anchorPointY": 0.5)",
                           widgetOf("Button", R"("name": "b", "x": 10, "y": 10)") + "," +
                               widgetOf("Button",
                                        R"("name": "p", "positionType": 1, "positionPercentX": 0.1, "positionPercentY": 0.2)")) +
                      "," + widgetOf("Button", R"("name": "c", "x": 10, "y": 10)")),
         [](ui::Widget* root)
         {
             // The image is 100 x 40 with its anchor point in the middle, so its children shift by
             // (50, 20): (10, 10) becomes (60, 30). A position in percent shifts by the anchor
             // point itself, (0.1, 0.2) becoming (0.6, 0.7). The button directly under the layout
             // keeps (10, 10).
             Node* image = root->getChildByName("image");
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(image->getChildByName("b")->getPosition(), Vec2(60, 30));
             EXPECT_EQ(static_cast<ui::Widget*>(image->getChildByName("p"))->getPositionPercent(), Vec2(0.6f, 0.7f));
             EXPECT_EQ(root->getChildByName("c")->getPosition(), Vec2(10, 10));
         }},
        {"a list view takes its children as items in order, a page view as pages",
         widgetOf("Layout", "",
                  widgetOf("ListView", R"("name": "list")",
                           widgetOf("Button", R"("name": "i0")") + "," + widgetOf("Text", R"("name": "i1")")) +
                      "," +
                      widgetOf("PageView", R"("name": "pages")",
                               widgetOf("Layout", R"("name": "p0")") + "," + widgetOf("Button", R"("name": "no")") +
                                   "," + widgetOf("Layout", R"("name": "p1")"))),
         [](ui::Widget* root)
         {
             auto* list = static_cast<ui::ListView*>(root->getChildByName("list"));
             // The size is asserted before the items are fetched by index. The list accepts a
             // button and a text alike, whereas the page view below turns only its two layouts
             // into pages and leaves out the button between them.
             ASSERT_EQ(list->getItems().size(), 2u);
             EXPECT_EQ(list->getItem(0)->getName(), "i0");
             EXPECT_EQ(list->getItem(1)->getName(), "i1");
             auto* pages = static_cast<ui::PageView*>(root->getChildByName("pages"));
             ASSERT_EQ(pages->getPages().size(), 2u);
             EXPECT_EQ(pages->getPage(0)->getName(), "p0");
             EXPECT_EQ(pages->getPage(1)->getName(), "p1");
         }},
        {"an unknown class drops its subtree, not its siblings",
         widgetOf("Layout", "",
                  widgetOf("Mystery", R"("name": "m")", widgetOf("Button", R"("name": "lost")")) + "," +
                      widgetOf("Button", R"("name": "kept")")),
         [](ui::Widget* root)
         {
             EXPECT_EQ(root->getChildrenCount(), 1);
             EXPECT_NE(root->getChildByName("kept"), nullptr);
             // The count above shows that the lost button was not moved up to the root; this
             // search goes through the whole tree, so it was not kept deeper down either.
             EXPECT_EQ(utils::findChildren(*root, "//lost").size(), 0u);
         }},
        {"a class without a reader of its own is read by its base class's reader",
         widgetOf("CustomPanel", R"("name": "custom", "width": 40, "height": 30, "customProperty": "{\"a\": 1}")"),
         [](ui::Widget* root)
         {
             // The object must still be a CustomPanel: the base class's reader only supplies the
             // properties, it does not choose the class that is created.
             ASSERT_NE(dynamic_cast<CustomPanel*>(root), nullptr);
             EXPECT_EQ(root->getName(), "custom");
             EXPECT_EQ(root->getContentSize(), Size(40, 30));
         }},
    };
    for (const auto& c : cases)
    {
        for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + formName(form));
            ui::Widget* root = load(form, layoutOf(c.tree));
            ASSERT_NE(root, nullptr);
            c.check(root);
        }
    }
}

TEST_F(LayoutReader0300Test, BinaryChildrenThatAreNoArrayOrNoObjectsAddNothing)
{
    auto options = [] { return CsbTreeNode::object("options", {CsbTreeNode::attribute("name", 'S', "n")}); };
    // Builds a widget node from its class name, an options object and whatever the case adds. The
    // extra nodes are taken by value so that they can be moved into the list.
    auto widget = [&](const std::string& className, std::vector<CsbTreeNode> extra)
    {
        std::vector<CsbTreeNode> children = {CsbTreeNode::attribute("classname", 'S', className), options()};
        for (auto& node : extra)
            children.push_back(std::move(node));
        return CsbTreeNode::object("node", std::move(children));
    };
    // Children in an object instead of an array; then an array holding a value and an object.
    const CsbTreeNode notArray = widget("Layout", {CsbTreeNode::object("children", {widget("Button", {})})});
    // The array's first entry is a bare text "Button" and its second a real widget object. Only
    // the object may become a child, and the text before it must not stop the reading.
    const CsbTreeNode mixed =
        widget("Layout", {CsbTreeNode::array("children", {CsbTreeNode::freeValue("", 5, "Button"), widget("Button", {})})});
    for (const CsbTreeNode* tree : {&notArray, &mixed})
    {
        // Only the children of the prepared node are taken over, so its class name, options and
        // children now sit under "widgetTree". The version keeps the file out of the old format,
        // which has none.
        const CsbTreeNode root = CsbTreeNode::object(
            "root", {CsbTreeNode::attribute("version", 'S', "1.2.0.0"), CsbTreeNode::object("widgetTree", tree->children)});
        writeFile("t.csb", CsbWriter(root).file(false));
        ui::Widget* built = studio::GUIReader::getInstance()->widgetFromBinaryFile("t.csb");
        ASSERT_NE(built, nullptr);
        // The two trees are told apart by address: an object in place of the array gives no child,
        // the mixed array gives one.
        EXPECT_EQ(built->getChildrenCount(), tree == &notArray ? 0 : 1);
    }
}

TEST_F(LayoutReader0300Test, APooledTextCountsAtEachUseAgainstWhatOneDocumentMayLayOut)
{
    // One pooled string of 60,000 bytes used by 25 texts: the first 17 fill what a document may lay
    // out, the rest are left empty with one log line.
    const std::string pooled(60000, 'w');
    // Whole texts only, since the division drops the remainder. A text that would fit just in part
    // belongs to those left empty.
    const int fitting = static_cast<int>(TextBudget::kLaidOutBytes / pooled.size());
    std::string texts;
    for (int i = 0; i < fitting + 8; ++i)
        texts += (i > 0 ? "," : "") + widgetOf("Label", R"("name": "t)" + std::to_string(i) + R"(", "text": ")" + pooled + "\"");
    ::testing::internal::CaptureStdout();
    // Loaded in binary, where the texts can share one pooled string. Each use must count in full,
    // or all 25 texts would fit at the cost of one.
    ui::Widget* root = load(LayoutForm::Binary, layoutOf(widgetOf("Panel", "", texts)));
    // Fetched before anything is asserted, because an early return would leave the standard output
    // captured for later tests.
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < fitting + 8; ++i)
    {
        auto* text = dynamic_cast<ui::Text*>(root->getChildByName("t" + std::to_string(i)));
        ASSERT_NE(text, nullptr) << i;
        // A text is laid out whole or not at all: past the limit the length is 0, never a cut
        // piece of the 60,000 bytes.
        EXPECT_EQ(text->getString().size(), i < fitting ? pooled.size() : 0u) << i;
    }
    const size_t first = logged.find("lays out at most");
    ASSERT_NE(first, std::string::npos) << logged;
    // Searching on from just behind the first match finds only a second line, so nothing found
    // means that the eight refused texts were logged once together.
    EXPECT_EQ(logged.find("lays out at most", first + 1), std::string::npos);
}

} // namespace
} // namespace tesmo::test
