/*
 * Checks the readers of the single widget classes: buttons, images, bars, texts, atlases and
 * containers. Rows of ReaderCase go to run, which puts each node into a panel, loads it in each
 * form the row lists and passes the child to the row's check. Many rows cover keys that are
 * absent, because the JSON and binary readers fall back differently: JSON tends to have fixed
 * defaults, binary to leave the widget as it was. Images and sprite sheets must be written, and
 * their frames registered, before run loads the layouts that name them.
 */
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "sprites-text-menus/Label.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// One widget node of a class, read in one form (or both), and what must hold of it.
struct ReaderCase
{
    const char* name;
    const char* className;
    // The inside of the node's JSON object without braces; an empty text means a node with no
    // options of its own, which is how the defaults are tested.
    std::string options;
    // A row names one form when the other gives a different result for the same options; that
    // result can then have a row of its own.
    std::vector<LayoutForm> forms;
    std::function<void(ui::Widget*)> check;
};

const std::vector<LayoutForm> kBothForms = {LayoutForm::Json, LayoutForm::Binary};
const std::vector<LayoutForm> kJsonOnly = {LayoutForm::Json};
const std::vector<LayoutForm> kBinaryOnly = {LayoutForm::Binary};

class WidgetReadersTest : public LayoutTest
{
protected:
    // Must be called after the files a row names are written. An ASSERT that fails here leaves run
    // and skips its later rows, but the test that called it goes on.
    void run(const std::vector<ReaderCase>& cases)
    {
        for (const ReaderCase& c : cases)
        {
            for (const LayoutForm form : c.forms)
            {
                SCOPED_TRACE(std::string(c.name) + ", " + formName(form));
                // The node sits in a panel, so that a root panel's size rule stays out of the way.
                ui::Widget* root = load(form, layoutOf(widgetOf("Layout", "", widgetOf(c.className, c.options))));
                ASSERT_NE(root, nullptr);
                // Makes sure that the first child exists before it is taken, and that the panel
                // got nothing besides it.
                ASSERT_EQ(root->getChildrenCount(), 1);
                // The cast isn't checked at run time, nor are those inside the checks; they hold
                // as long as a row's class name and its cast agree.
                c.check(static_cast<ui::Widget*>(root->getChildren().at(0)));
            }
        }
    }
};

TEST_F(WidgetReadersTest, ButtonsBoxesImagesAndBars)
{
    // The file is 30 x 20 and the frame of the same name 10 x 10, so a size alone tells which of
    // the two a button took.
    writePng("ui/n.png", 30, 20);
    writePng("ui/sheet.png", 32, 32);
    writePlist("ui/sheet.plist", sheetOf(2, {{"n.png", format2Frame("{{0,0},{10,10}}", false, "{10,10}")}}, "sheet.png"));
    // Registers the frame under its bare name n.png, which is the name the readers must ask for
    // when resourceType is 1.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist");
    // The two scale-9 button rows share their options: the binary reader ends at 0 x 0 where JSON
    // keeps 50 x 30, so each form has its own row.
    run({
        {"a JSON button without font keys gets size 14 and the default font behind the file path", "Button", "",
         kJsonOnly,
         [](ui::Widget* w)
         {
             auto* button = static_cast<ui::Button*>(w);
             EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14.0f);
             // Even the default font name gets the file path in front, as a name from the file
             // would.
             EXPECT_EQ(button->getTitleFontName(), "ui/微软雅黑");
         }},
        {"a scale-9 binary button without scale-9 sizes ends 0 x 0", "Button",
         R"("scale9Enable": true, "width": 50, "height": 30)", kBinaryOnly,
         [](ui::Widget* w) { EXPECT_EQ(w->getContentSize(), Size(0, 0)); }},
        {"the JSON scale-9 button keeps its width and height", "Button",
         R"("scale9Enable": true, "width": 50, "height": 30)", kJsonOnly,
         [](ui::Widget* w) { EXPECT_EQ(w->getContentSize(), Size(50, 30)); }},
        {"a local image gets the file path, a sprite frame stays bare", "Button",
         R"("normalData": {"path": "n.png", "plistFile": "", "resourceType": 0}, "pressedData": {"path": "n.png", "plistFile": "", "resourceType": 1})",
         kBothForms,
         [](ui::Widget* w)
         {
             auto* button = static_cast<ui::Button*>(w);
             EXPECT_EQ(button->getNormalTextureSize(), Size(30, 20));
             // Had the folder been added to the frame's name, no frame would match and the size
             // wouldn't be 10 x 10.
             EXPECT_EQ(button->getPressedRenderer()->getContentSize(), Size(10, 10));
         }},
        {"a JSON image view with scale 9 and no sizes is 80 x 80 with insets (0, 0, 1, 1)", "ImageView",
         R"("scale9Enable": true, "fileNameData": {"path": "n.png", "plistFile": "", "resourceType": 0})", kJsonOnly,
         [](ui::Widget* w)
         {
             // The image is 30 x 20, so 80 x 80 can't come from it and must be the reader's
             // default.
             EXPECT_EQ(w->getContentSize(), Size(80, 80));
             EXPECT_EQ(static_cast<ui::ImageView*>(w)->getCapInsets(), Rect(0, 0, 1, 1));
         }},
        {"a JSON loading bar without percent is full", "LoadingBar", R"("direction": 1)", kJsonOnly,
         [](ui::Widget* w)
         {
             // Without the key the JSON reader sets 100; the binary row below compares with a
             // newly created bar instead, since nothing is set there.
             EXPECT_FLOAT_EQ(static_cast<ui::LoadingBar*>(w)->getPercent(), 100.0f);
             EXPECT_EQ(static_cast<ui::LoadingBar*>(w)->getDirection(), ui::LoadingBar::Direction::RIGHT);
         }},
        {"a binary loading bar keeps the percent it had", "LoadingBar", R"("direction": 1)", kBinaryOnly,
         [](ui::Widget* w)
         { EXPECT_FLOAT_EQ(static_cast<ui::LoadingBar*>(w)->getPercent(), ui::LoadingBar::create()->getPercent()); }},
        {"a JSON scale-9 slider without length is 290 wide", "Slider", R"("scale9Enable": true, "percent": 30)",
         kJsonOnly,
         [](ui::Widget* w)
         {
             EXPECT_FLOAT_EQ(w->getContentSize().width, 290.0f);
             // The percent given in the file must survive although the length beside it is a
             // default.
             EXPECT_EQ(static_cast<ui::Slider*>(w)->getPercent(), 30);
         }},
        {"a check box starts unselected whatever the file holds", "CheckBox", R"("selectedState": true)", kBothForms,
         [](ui::Widget* w) { EXPECT_FALSE(static_cast<ui::CheckBox*>(w)->getSelectedState()); }},
    });
}

TEST_F(WidgetReadersTest, TextWidgets)
{
    // The char map a sprite-frame entry names exists as a file beside the layout and as a frame.
    writePng("ui/digits.png", 250, 32);
    // The sheet is a little wider than the 250 x 32 frame, and the frame shares its name with the
    // file above, so a reader that mixed up the two kinds of resource would still find an image.
    writePng("ui/sheet.png", 256, 32);
    writePlist("ui/sheet.plist", sheetOf(2, {{"digits.png", format2Frame("{{0,0},{250,32}}")}}, "sheet.png"));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist");
    // The area rows show a difference between the forms: JSON needs both sides and ignores a lone
    // areaWidth, while binary applies each side as it comes. Binary is therefore tried in both key
    // orders, as the second side must not reset the first: 50 and 30 give 50 x 30 either way.
    run({
        {"a JSON text without keys", "Text", "", kJsonOnly,
         [](ui::Widget* w)
         {
             auto* text = static_cast<ui::Text*>(w);
             // With no keys at all, text, size and font are the JSON reader's own defaults.
             EXPECT_EQ(text->getString(), "Text Label");
             EXPECT_EQ(text->getFontSize(), 20);
             EXPECT_EQ(text->getFontName(), "ui/微软雅黑");
         }},
        {"the font name gets the file path in both forms", "Text", R"("fontName": "Arial", "text": "hi")", kBothForms,
         [](ui::Widget* w)
         {
             // The binary reader's file path is the file's absolute folder.
             EXPECT_EQ(static_cast<ui::Text*>(w)->getFontName(), studio::GUIReader::getInstance()->getFilePath() + "Arial");
             // The comparison above would also hold for an empty file path; this one makes sure
             // that the layout's folder is really in the name.
             EXPECT_TRUE(static_cast<ui::Text*>(w)->getFontName().ends_with("ui/Arial"));
             EXPECT_EQ(static_cast<ui::Text*>(w)->getString(), "hi");
         }},
        {"a JSON text with only areaWidth keeps its area", "Text", R"("areaWidth": 50)", kJsonOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getTextAreaSize(), Size(0, 0)); }},
        {"a binary text with only areaWidth sets the width", "Text", R"("areaWidth": 50)", kBinaryOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getTextAreaSize(), Size(50, 0)); }},
        {"a binary text with both sides of its area, width first", "Text", R"("areaWidth": 50, "areaHeight": 30)",
         kBinaryOnly, [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getTextAreaSize(), Size(50, 30)); }},
        {"a binary text with both sides of its area, height first", "Text", R"("areaHeight": 30, "areaWidth": 50)",
         kBinaryOnly, [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Text*>(w)->getTextAreaSize(), Size(50, 30)); }},
        {"a JSON text field without text", "TextField", "", kJsonOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::TextField*>(w)->getStringValue(), "Text Tield"); }},
        {"a JSON maxLength without maxLengthEnable is not applied", "TextField",
         R"("maxLength": 5, "maxLengthEnable": false)", kJsonOnly,
         [](ui::Widget* w)
         {
             auto* field = static_cast<ui::TextField*>(w);
             EXPECT_FALSE(field->isMaxLengthEnabled());
             // The limit of 5 must not be stored either, so the value is compared with that of a
             // new field, whatever the class starts with.
             EXPECT_EQ(field->getMaxLength(), ui::TextField::create()->getMaxLength());
         }},
        {"a binary maxLength applies anyway", "TextField", R"("maxLength": 5, "maxLengthEnable": false)", kBinaryOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::TextField*>(w)->getMaxLength(), 5); }},
        {"a sprite-frame char map leaves the atlas as it was", "TextAtlas",
         R"("charMapFileData": {"path": "digits.png", "plistFile": "", "resourceType": 1}, "stringValue": "12",)"
         R"( "itemWidth": 25, "itemHeight": 32, "startCharMap": "0", "opacity": 100)",
         kBothForms,
         [](ui::Widget* w)
         {
             // The file says "12", but with a sprite frame as its char map the atlas isn't set up,
             // so the string stays empty too.
             EXPECT_EQ(static_cast<ui::TextAtlas*>(w)->getString(), "");
             EXPECT_EQ(w->getOpacity(), 100) << "the rest of the node is read";
         }},
    });
}

TEST_F(WidgetReadersTest, AnEmptyOrUnusableFontNameKeepsTheTextsSizeAndTheTitlesColour)
{
    // Exists as a file but is an image, so it stands for a font name that leads somewhere and
    // still can't be used.
    writePng("ui/n.png", 4, 4);
    // What an empty font name names: the system font.
    const Size textSize = ui::Text::create("Hello", "", 40)->getContentSize();
    // The expected sizes are measured from system-font text of the same words, at 40 and 30, so
    // they hold on machines with different fonts. A fallback that lost the font size would give
    // other measurements.
    const Size titleSize = Label::createWithSystemFont("Go", "", 30)->getContentSize();
    for (const char* fontName : {"", "n.png"})
    {
        // Builds one more key, such as "fontName": "n.png", to follow the comma that ends the
        // options in the rows below.
        const std::string font = std::string(R"("fontName": ")") + fontName + R"(")";
        // The checks hold references to the two measured sizes, which is fine because run calls
        // them before it returns.
        run({
            {"a text", "Text", R"("text": "Hello", "fontSize": 40, )" + font, kBothForms,
             [&](ui::Widget* w)
             {
                 auto* text = static_cast<ui::Text*>(w);
                 EXPECT_EQ(text->getType(), ui::Text::Type::SYSTEM);
                 EXPECT_EQ(text->getFontSize(), 40);
                 EXPECT_EQ(text->getContentSize(), textSize);
                 // The renderer is measured as well as the widget, so that a right size on the
                 // widget can't hide text drawn at another one.
                 EXPECT_EQ(text->getVirtualRenderer()->getContentSize(), textSize);
             }},
            {"a button's title", "Button",
             R"("text": "Go", "fontSize": 30, "textColorR": 255, "textColorG": 0, "textColorB": 0, )" + font,
             kBothForms,
             [&](ui::Widget* w)
             {
                 auto* button = static_cast<ui::Button*>(w);
                 // The three colour keys make 255, 0, 0; the title must still have them after the
                 // font fell back.
                 EXPECT_EQ(button->getTitleColor(), Color3B::RED);
                 EXPECT_EQ(button->getTitleRenderer()->getContentSize(), titleSize);
             }},
        });
    }
}

// Written out without run because the options themselves depend on the form.
TEST_F(WidgetReadersTest, TextAtlasesTruncateBinaryItemSizes)
{
    writePng("ui/digits.png", 250, 32);
    for (const LayoutForm form : kBothForms)
    {
        SCOPED_TRACE(formName(form));
        // The binary item width has a fraction that must be cut to 24, not rounded to 25; JSON is
        // given the whole number, so both forms must end at the same size.
        const char* itemWidth = form == LayoutForm::Json ? "24" : "24.9";
        ui::Widget* root = load(form, layoutOf(widgetOf(
                                          "Layout", "",
                                          widgetOf("TextAtlas", std::string(R"("charMapFileData": {"path": "digits.png", "plistFile": "", "resourceType": 0}, "stringValue": "12", "itemWidth": )") +
                                                                    itemWidth + R"(, "itemHeight": 32, "startCharMap": "0")"))));
        ASSERT_NE(root, nullptr);
        auto* atlas = static_cast<ui::TextAtlas*>(root->getChildren().at(0));
        EXPECT_EQ(atlas->getString(), "12");
        // Two characters of 24 make 48; a width rounded to 25 would give 50.
        EXPECT_EQ(atlas->getVirtualRendererSize(), Size(48, 32));
    }
}

TEST_F(WidgetReadersTest, Containers)
{
    // Taken before the rows are built, as the adaptScreen check captures it by value.
    const Size window = director->getWinSize();
    // The two inset rows carry the same four keys and differ in backGroundScale9Enable: without it
    // the insets stay zero, with it they become (1, 2, 3, 4). In the scroll view row the view is
    // 100 x 100, so an inner size of 200 x 200 can't be a copy of it.
    run({
        {"a JSON panel without colour keys", "Layout", "", kJsonOnly,
         [](ui::Widget* w)
         {
             auto* panel = static_cast<ui::Layout*>(w);
             // The single colour and the end colour share one default while the start colour is
             // white, so mixing up start and end would show.
             EXPECT_EQ(panel->getBackGroundColor(), Color3B(150, 200, 255));
             EXPECT_EQ(panel->getBackGroundStartColor(), Color3B(255, 255, 255));
             EXPECT_EQ(panel->getBackGroundEndColor(), Color3B(150, 200, 255));
             EXPECT_EQ(panel->getBackGroundColorVector(), Vec2(0, -0.5f));
             EXPECT_EQ(panel->getBackGroundColorOpacity(), 100);
             // The fill is solid by default, so the gradient's colours and vector checked above
             // are stored without being the chosen kind.
             EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
         }},
        {"a JSON page view's own colour default", "PageView", "", kJsonOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Layout*>(w)->getBackGroundColor(), Color3B(150, 150, 100)); }},
        {"a JSON scroll view without inner size has 200 x 200", "ScrollView", R"("width": 100, "height": 100)",
         kJsonOnly,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::ScrollView*>(w)->getInnerContainerSize(), Size(200, 200)); }},
        {"a JSON list view without direction ends horizontal with gravity top", "ListView", "", kJsonOnly,
         [](ui::Widget* w)
         {
             auto* list = static_cast<ui::ListView*>(w);
             // The node has no direction key, so this direction comes from the reading and not
             // from the file.
             EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_EQ(list->getGravity(), ui::ListView::Gravity::TOP);
         }},
        {"cap insets only with nine-slicing", "Layout",
         R"("capInsetsX": 1, "capInsetsY": 2, "capInsetsWidth": 3, "capInsetsHeight": 4)", kBothForms,
         [](ui::Widget* w) { EXPECT_EQ(static_cast<ui::Layout*>(w)->getBackGroundImageCapInsets(), Rect::ZERO); }},
        {"with nine-slicing the insets apply", "Layout",
         R"("backGroundScale9Enable": true, "capInsetsX": 1, "capInsetsY": 2, "capInsetsWidth": 3, "capInsetsHeight": 4)",
         kBothForms,
         [](ui::Widget* w)
         { EXPECT_EQ(static_cast<ui::Layout*>(w)->getBackGroundImageCapInsets(), Rect(1, 2, 3, 4)); }},
        {"a binary panel with adaptScreen 1 fills the window", "Layout", R"("adaptScreen": true)", kBothForms,
         [window](ui::Widget* w) { EXPECT_EQ(w->getContentSize(), window); }},
        {"a JSON opacity of 128 makes the widget and its background image half transparent", "Layout",
         R"("opacity": 128)", kBothForms,
         [](ui::Widget* w)
         {
             EXPECT_EQ(w->getOpacity(), 128);
             // One opacity key sets two values: the widget's own and that of its background image,
             // which must follow it.
             EXPECT_EQ(static_cast<ui::Layout*>(w)->getBackGroundImageOpacity(), 128);
         }},
    });
}

} // namespace
} // namespace tesmo::test
