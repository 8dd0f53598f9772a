/*
 * Builds layouts as JSON text and loads them through both the JSON and the binary reader. The
 * first test writes a tree with many keys per node and compares the two resulting widget trees
 * node by node. The second feeds values far out of range and passes when the layouts still load
 * and can be shown. The text helpers join plain strings, so their commas have to fit together for
 * the JSON to parse.
 */
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "ui/LayoutParameter.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace tesmo::test
{
namespace
{

// The keys every node gets from the exporter.
std::string commonKeys(const std::string& name, int index)
{
    // The index goes into tags, size, position, order and colour, so that nodes differ and a
    // mix-up shows in the comparison. Index 2 gives action tag 102, width 42, height 22, x 6.5, y
    // 4 and blue 32.
    const std::string n = std::to_string(index);
    return R"("name": ")" + name + R"(", "tag": )" + n + R"(, "actiontag": )" + std::to_string(100 + index) +
           R"(, "ignoreSize": false, "sizeType": 0, "positionType": 0, "sizePercentX": 0, "sizePercentY": 0,
            "positionPercentX": 0, "positionPercentY": 0, "adaptScreen": false, "width": )" +
           std::to_string(40 + index) + R"(, "height": )" + std::to_string(20 + index) + R"(, "touchAble": true,
            "x": )" + std::to_string(3 * index) + R"(.5, "y": )" + std::to_string(2 * index) + R"(, "scaleX": 1.5,
            "scaleY": 0.5, "rotation": 10, "visible": true, "ZOrder": )" + n + R"(, "opacity": 200,
            "colorR": 10, "colorG": 20, "colorB": )" + std::to_string(30 + index) + R"(, "flipX": false, "flipY": false,
            "anchorPointX": 0.25, "anchorPointY": 0.75,
            "layoutParameter": {"type": 1, "gravity": 2, "relativeName": "", "relativeToName": "", "align": 0,
                                "marginLeft": 1, "marginTop": 2, "marginRight": 3, "marginDown": 4})";
}

// Gives a single member without any comma, so the caller has to put one before it.
std::string resource(const char* key)
{
    return std::string("\"") + key + R"(": {"path": "", "plistFile": "", "resourceType": 0})";
}

// Starts with a comma because it is appended to commonKeys, which ends without one.
std::string panelKeys()
{
    return R"(, "clipAble": false, "backGroundScale9Enable": false, "bgColorR": 1, "bgColorG": 2, "bgColorB": 3,
        "bgStartColorR": 4, "bgStartColorG": 5, "bgStartColorB": 6, "bgEndColorR": 7, "bgEndColorG": 8,
        "bgEndColorB": 9, "vectorX": 0, "vectorY": -0.5, "bgColorOpacity": 100, "colorType": 1,
        "capInsetsX": 0, "capInsetsY": 0, "capInsetsWidth": 0, "capInsetsHeight": 0, "layoutType": 0, )" +
           resource("backGroundImageData");
}

// A tree with a node of every class, every key written.
std::string everyKeyTree()
{
    int index = 0;
    auto node = [&](const std::string& className, const std::string& own, const std::string& children = "")
    {
        // Arguments are evaluated before the call, so a child is numbered before its parent and
        // the root gets the last number, 15. The order among siblings in one expression does not
        // matter, since both forms are loaded from the same finished text.
        ++index;
        return widgetOf(className, commonKeys(className + std::to_string(index), index) + own, children);
    };
    // Shared by ScrollView and ListView: the panel keys come first, then the scrolling ones.
    const std::string scroll = panelKeys() + R"(, "innerWidth": 300, "innerHeight": 300, "direction": 1, "bounceEnable": true)";
    const std::string leaves =
        node("Button", R"(, "scale9Enable": false, "text": "go", "textColorR": 1, "textColorG": 2, "textColorB": 3,
             "fontSize": 12, "fontName": "f", "capInsetsX": 0, "capInsetsY": 0, "capInsetsWidth": 0,
             "capInsetsHeight": 0, "scale9Width": 0, "scale9Height": 0, )" +
                           resource("normalData") + "," + resource("pressedData") + "," + resource("disabledData")) +
        "," +
        node("CheckBox", ", " + resource("backGroundBoxData") + "," + resource("backGroundBoxSelectedData") + "," +
                             resource("frontCrossData") + "," + resource("backGroundBoxDisabledData") + "," +
                             resource("frontCrossDisabledData")) +
        "," + node("ImageView", R"(, "scale9Enable": false, )" + resource("fileNameData")) + "," +
        node("LoadingBar", R"(, "scale9Enable": false, "direction": 1, "percent": 40, )" + resource("textureData")) +
        "," +
        node("Slider", R"(, "scale9Enable": false, "percent": 20, "length": 100, )" + resource("barFileNameData") +
                           "," + resource("ballNormalData") + "," + resource("ballPressedData") + "," +
                           resource("ballDisabledData") + "," + resource("progressBarData")) +
        "," +
        node("Text", R"(, "touchScaleEnable": false, "text": "t", "fontSize": 18, "fontName": "f", "areaWidth": 0,
             "areaHeight": 0, "hAlignment": 1, "vAlignment": 1)") +
        "," +
        node("TextField", R"(, "placeHolder": "p", "text": "x", "fontSize": 18, "fontName": "f",
             "touchSizeWidth": 10, "touchSizeHeight": 10, "maxLengthEnable": true, "maxLength": 8,
             "passwordEnable": false, "passwordStyleText": "*")") +
        "," +
        node("TextBMFont", ", " + resource("fileNameData") + R"(, "text": "b")");
    const std::string containers =
        node("ScrollView", scroll, node("Button", "")) + "," +
        node("ListView", scroll + R"(, "gravity": 2, "itemMargin": 4)", node("Text", "")) + "," +
        node("PageView", panelKeys(), node("Layout", panelKeys()));
    return node("Layout", panelKeys(), leaves + "," + containers);
}

// Compares two widgets and then their children in pairs. An ASSERT leaves just the current call,
// so after a mismatch deeper down the comparison goes on with the next sibling, and the path in
// the trace tells which node failed.
void expectEqualTrees(const ui::Widget* a, const ui::Widget* b, const std::string& path)
{
    SCOPED_TRACE(path);
    // The pointers are dereferenced so that typeid gives the run-time class and not ui::Widget.
    ASSERT_EQ(typeid(*a), typeid(*b));
    EXPECT_EQ(a->getName(), b->getName());
    EXPECT_EQ(a->getTag(), b->getTag());
    EXPECT_EQ(a->getActionTag(), b->getActionTag());
    EXPECT_EQ(a->getPosition(), b->getPosition());
    EXPECT_EQ(a->getContentSize(), b->getContentSize());
    EXPECT_EQ(a->getAnchorPoint(), b->getAnchorPoint());
    EXPECT_EQ(a->getColor(), b->getColor());
    EXPECT_EQ(a->getOpacity(), b->getOpacity());
    EXPECT_FLOAT_EQ(a->getScaleX(), b->getScaleX());
    EXPECT_FLOAT_EQ(a->getRotation(), b->getRotation());
    EXPECT_EQ(a->getLocalZOrder(), b->getLocalZOrder());
    const ui::LayoutParameter* pa = a->getLayoutParameter();
    const ui::LayoutParameter* pb = b->getLayoutParameter();
    // Either both have a layout parameter or neither has, which makes it enough to test one of
    // them for null below.
    ASSERT_EQ(pa == nullptr, pb == nullptr);
    if (pa != nullptr)
    {
        EXPECT_EQ(pa->getLayoutType(), pb->getLayoutType());
        EXPECT_TRUE(pa->getMargin().equals(pb->getMargin()));
    }
    const auto& ca = a->getChildren();
    const auto& cb = b->getChildren();
    // Has to stop here when the sizes differ, because the loop uses the first list's length to
    // index both lists.
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i)
    {
        auto* wa = dynamic_cast<const ui::Widget*>(ca.at(i));
        auto* wb = dynamic_cast<const ui::Widget*>(cb.at(i));
        // Children that are not widgets are checked for nothing but being so on both sides; when
        // both are widgets, the recursion can use either pointer.
        ASSERT_EQ(wa == nullptr, wb == nullptr);
        if (wa != nullptr)
            expectEqualTrees(wa, wb, path + "/" + wa->getName());
    }
}

class LayoutFormsTest : public LayoutTest
{
};

TEST_F(LayoutFormsTest, TheJsonAndBinaryFormsOfOneTreeGiveEqualTrees)
{
    const std::string json = layoutOf(everyKeyTree());
    ui::Widget* fromJson = load(LayoutForm::Json, json);
    ui::Widget* fromBinary = load(LayoutForm::Binary, json);
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromBinary, nullptr);
    // Eight leaves and three containers; the containers' own children do not count here.
    EXPECT_EQ(fromJson->getChildrenCount(), 11);
    expectEqualTrees(fromJson, fromBinary, "root");
}

// Values no exporter writes, as a damaged or hostile file may hold them.
TEST_F(LayoutFormsTest, OutOfRangeEnumerationsAndHugeOrMissingNumbersLoadCleanly)
{
    // One set of options serves all classes, and a reader picks out the keys it knows. It mixes
    // numbers outside the enumerations with sizes such as 1e30 that fit a float but not an int.
    const std::string wild = R"("sizeType": 7, "positionType": 7, "width": 1e30, "height": 1e30, "x": 1e30,
        "layoutParameter": {"type": 1, "gravity": 99, "align": 40}, "colorType": 7, "layoutType": 9,
        "hAlignment": 40, "vAlignment": 40, "direction": -1, "gravity": 99, "itemMargin": 1e30,
        "innerWidth": 1e30, "innerHeight": 1e30, "scale9Enable": true, "scale9Width": 1e30, "length": 1e30,
        "itemWidth": 1e30, "percent": 99999, "fontSize": 99999999, "areaWidth": 1e30, "areaHeight": 1e30)";
    // Names a relative widget "x", while no node in this tree is given a name.
    const std::string relative = R"("layoutParameter": {"type": 2, "align": 40, "relativeToName": "x"})";
    std::string children;
    for (const char* className : {"Layout", "ScrollView", "ListView", "PageView", "Button", "CheckBox", "ImageView",
                                  "LoadingBar", "Slider", "Text", "TextField", "TextAtlas", "TextBMFont"})
        children += widgetOf(className, wild) + "," + widgetOf(className, relative) + ",";
    // The loop leaves a trailing comma, so this last child without one keeps the list valid JSON.
    children += widgetOf("LoadingBar", R"("direction": 5)");
    const std::string tree = widgetOf("Layout", R"("layoutType": 3, "width": 200, "height": 200)", children);
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        ui::Widget* root = load(form, layoutOf(tree));
        ASSERT_NE(root, nullptr);
        // Showing the tree draws frames, so the wild values go through layout and drawing too, not
        // just through the readers.
        showAlone(root);
        // The tree is taken down and one more frame runs before the next form is loaded, so
        // removal is covered as well.
        director->getRunningScene()->removeAllChildren();
        pass();
    }
    // Binary value texts that are no finite numbers, and a JSON direction far beyond int.
    std::string texts;
    // JSON has no number for nan or infinity, so the values are written as texts, which the binary
    // form carries as they are. "1e40" is a finite number as written but lies beyond the range of
    // float.
    for (const char* className : {"Layout", "ScrollView", "ListView", "Button", "Slider", "TextAtlas"})
        texts += widgetOf(className, R"("width": "nan", "height": "inf", "x": "-inf", "scaleX": "nan", "direction": "nan",
                                       "itemWidth": "nan", "itemHeight": "1e40", "length": "nan")") + ",";
    // Has no comma behind it, which closes the list the loop left open.
    texts += widgetOf("ListView", R"("direction": 1e30)");
    ui::Widget* root = load(LayoutForm::Binary, layoutOf(widgetOf("Layout", "", texts)));
    ASSERT_NE(root, nullptr);
    showAlone(root);
    // Converting 1e30 directly to int is undefined in C++, so both signs are tried, one on each
    // kind of scrolling widget. This layout is loaded but not shown.
    ASSERT_NE(load(LayoutForm::Json, layoutOf(widgetOf("Layout", "", widgetOf("ListView", R"("direction": 1e30)") + "," +
                                                                         widgetOf("ScrollView", R"("direction": -1e30)")))),
              nullptr);
}

} // namespace
} // namespace tesmo::test
