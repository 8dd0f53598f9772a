/*
 * Exercises the GUI reader from version numbers and the making of objects by name up to whole
 * layouts in JSON and binary form. The plain tests call single functions; the fixture tests write
 * layouts, images and sheets into a resource folder, load them through the shared reader and
 * inspect the widgets, the log or the recorded paths and sizes. The reader's file path, the sprite
 * frames and the node count outlast a load, so checks have to follow the load they belong to.
 */
#include "core/ObjectFactory.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/ButtonReader.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/WidgetPropertiesReader.h"
#include "editor-support/studio/WidgetReader.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using studio::GUIReader;
using studio::WidgetPropertiesReader;

TEST(GUIReaderVersion, PartsAddUpAtTheirWeightsAndSaturate)
{
    const struct
    {
        const char* text;
        int number;
    } cases[] = {
        {"1.2.0.0", 1200},   {"0.2.5.0", 250},        {"0.2.4.9", 249},          {"1.2.3", 0},
        {"1.10.0.0", 2000},  {"9999999.9", INT_MAX},   {"-9999999999.0.0.0", INT_MIN},
        {"", 0},             {"abcdefgh", 0},          {"2.0.0.0.5", 2000},
    };
    GUIReader* reader = GUIReader::getInstance();
    for (const auto& c : cases)
        EXPECT_EQ(reader->getVersionInteger(c.text), c.number) << c.text;
    EXPECT_EQ(reader->getVersionInteger(nullptr), 0);
    // No fixture drops the shared reader for this test, so it does so itself and leaves none
    // behind for the next one.
    GUIReader::destroyInstance();
}

TEST(GUIReaderRegistration, EveryReaderAndWidgetIsMadeByNameAndReadersAreShared)
{
    // The returned pointer is not needed; the call makes sure the reader exists before the factory
    // is asked for any name.
    GUIReader::getInstance();
    const char* names[] = {"ButtonReader", "CheckBoxReader", "SliderReader", "ImageViewReader", "LoadingBarReader",
                           "TextAtlasReader", "TextReader", "TextBMFontReader", "TextFieldReader", "LayoutReader",
                           "PageViewReader", "ScrollViewReader", "ListViewReader", "WidgetReader"};
    for (const char* name : names)
    {
        Ref* reader = ObjectFactory::getInstance()->createObject(name);
        // A dynamic_cast of a null pointer gives null, so this catches both a name the factory
        // does not know and an object of the wrong type.
        EXPECT_NE(dynamic_cast<studio::WidgetReaderProtocol*>(reader), nullptr) << name;
        // Asking again must give the same object: readers are shared, though they are obtained
        // through a call named createObject.
        EXPECT_EQ(ObjectFactory::getInstance()->createObject(name), reader) << name;
    }
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ButtonReader"), studio::ButtonReader::getInstance());
    for (const char* name : {"Button", "CheckBox", "ImageView", "Text", "TextAtlas", "TextBMFont", "LoadingBar",
                             "Slider", "TextField", "Layout", "ListView", "PageView", "ScrollView"})
    {
        Ref* widget = ObjectFactory::getInstance()->createObject(name);
        EXPECT_NE(dynamic_cast<ui::Widget*>(widget), nullptr) << name;
    }
    GUIReader::destroyInstance();
}

TEST(GUIReaderClassNames, LegacyNamesMapAndReadersFollowTheRunTimeClass)
{
    // An old name maps to its current class, and a name without a mapping, such as "Slider", comes
    // back unchanged. The reader's name is the mapped name plus "Reader", so "Panel" goes through
    // "Layout" to "LayoutReader". "Mystery" gets a reader name too, so a result does not prove
    // that such a reader exists.
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("Panel"), "Layout");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("TextArea"), "Text");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("TextButton"), "Button");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("Label"), "Text");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("LabelAtlas"), "TextAtlas");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("LabelBMFont"), "TextBMFont");
    EXPECT_EQ(WidgetPropertiesReader::getGUIClassName("Slider"), "Slider");
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(std::string("Panel")), "LayoutReader");
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(std::string("Mystery")), "MysteryReader");

    // The widgets are held as plain ui::Widget pointers, so the reader's name has to come from the
    // run-time class. A null widget gives an empty name.
    const struct
    {
        ui::Widget* widget;
        const char* reader;
    } cases[] = {
        {ui::ListView::create(), "ListViewReader"},   {ui::PageView::create(), "PageViewReader"},
        {ui::ScrollView::create(), "ScrollViewReader"}, {ui::Layout::create(), "LayoutReader"},
        {ui::TextAtlas::create(), "TextAtlasReader"}, {ui::Text::create(), "TextReader"},
        {ui::Widget::create(), "WidgetReader"},       {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(c.widget), c.reader) << c.reader;
    // This test has no fixture and draws no frame, so it empties the autorelease pool by hand. The
    // pointers in the table must not be used after this.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class GUIReaderTest : public LayoutTest
{
};

TEST_F(GUIReaderTest, TheVersionChoosesTheLayoutReader)
{
    // "Layout" is a class name only the current format knows; the old one knows "Panel".
    const struct
    {
        const char* version;
        bool built;
    } cases[] = {{"0.2.5.0", true}, {"1.2.0.0", true}, {"0.2.4.9", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        // For the null case the member is left out altogether, not written with an empty value.
        const std::string versionMember = c.version != nullptr ? std::string(R"("version": ")") + c.version + "\"," : "";
        const std::string json = "{" + versionMember + R"( "widgetTree": )" + widgetOf("Layout") + "}";
        EXPECT_EQ(load(LayoutForm::Json, json) != nullptr, c.built) << (c.version ? c.version : "no version");
        if (c.version != nullptr)
        {
            EXPECT_EQ(load(LayoutForm::Binary, json) != nullptr, c.built) << "binary " << c.version;
        }
    }
    const std::string old = R"({"widgetTree": )" + widgetOf("Panel") + "}";
    EXPECT_NE(dynamic_cast<ui::Layout*>(load(LayoutForm::Json, old)), nullptr);
    // The old format is known in JSON form alone, so even the old class name "Panel" does not help
    // a binary layout that has no version.
    EXPECT_EQ(load(LayoutForm::Binary, old), nullptr) << "a binary layout without a version";
}

TEST_F(GUIReaderTest, EachWidgetCountsInTheReadBeforeItIsMade)
{
    // A panel holding two: 3 widgets, in every form. A layout read alone counts from nothing; one
    // read within another (a scene showing it) shares that read's count: with 3 left it is made
    // whole, with 2 left its last widget is not made.
    const auto widgets = [](const char* panel)
    { return widgetOf(panel, "", widgetOf(panel) + "," + widgetOf(panel)); };
    struct Case
    {
        const char* name;
        LayoutForm form;
        std::string json;
    };
    const Case cases[] = {
        {"current JSON", LayoutForm::Json, layoutOf(widgets("Layout"))},
        {"old JSON", LayoutForm::Json, R"({"widgetTree": )" + widgets("Panel") + "}"},
        {"binary", LayoutForm::Binary, layoutOf(widgets("Layout"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui::Widget* alone = load(c.form, c.json);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(widgetsIn(alone), 3u);
        // The count still stands after the load has returned, so it can be read here; it must be
        // read before another load starts a new one.
        EXPECT_EQ(DocumentReadCount::counted(), 3u);
        for (size_t left : {3u, 2u})
        {
            SCOPED_TRACE(left);
            ::testing::internal::CaptureStdout();
            size_t made = 0;
            {
                const DocumentReadCount::Scope outer("Outer", "outer.json");
                // Uses up all but three or two places of the outer read. With 3 left, 65533 + 3
                // reaches the limit of 65536 exactly and nothing is refused; with 2 left, 65534 +
                // 2 reaches it and the third widget is refused. The total is therefore the same in
                // both rounds, and the number of widgets made tells them apart.
                ASSERT_TRUE(DocumentReadCount::admit(DocumentReadCount::kMaxNodes - left));
                ui::Widget* within = load(c.form, c.json);
                ASSERT_NE(within, nullptr);
                // Counted inside the block, while the outer read is still open; the variable
                // outside carries the number to the checks.
                made = widgetsIn(within);
            }
            const std::string logged = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(made, left);
            EXPECT_EQ(DocumentReadCount::counted(), DocumentReadCount::kMaxNodes);
            // The message is expected exactly when a widget was refused, and it names the outer
            // read and its file, not the layout loaded within it.
            EXPECT_EQ(logged.find("Outer: one read builds at most 65536 nodes; the rest of \"outer.json\" is left out") !=
                          std::string::npos,
                      left == 2u)
                << logged;
        }
    }
}

TEST_F(GUIReaderTest, AJsonLayoutThatIsNotReadSaysWhyInOneLine)
{
    writeFile("ui/empty.json", "");
    // The first 30 characters end inside the key "designWidth", just after "design", so the parser
    // meets the end of the text within a string and reports byte 30.
    writeFile("ui/cut.json", layoutOf(widgetOf("Layout")).substr(0, 30));
    const struct
    {
        const char* file;
        // For the two files that exist the log holds a longer path, so the expected text starts at
        // the slash before "ui". The missing file is logged under the name it was asked for.
        const char* logged;
    } cases[] = {
        {"ui/empty.json", "/ui/empty.json\" cannot be read as JSON: The document is empty."},
        {"ui/cut.json",
         "/ui/cut.json\" cannot be read as JSON: Missing a closing quotation mark in string. (byte 30)"},
        {"ui/none.json", "GUIReader: the file \"ui/none.json\" is missing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonFile(c.file), nullptr);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        // One newline means one line: the failure must not be reported a second time by a caller
        // further up.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
}

TEST_F(GUIReaderTest, TheFilePathIsTheFolderOfTheFileAndDesignSizesAreRecorded)
{
    GUIReader* reader = GUIReader::getInstance();
    // Written out by hand because layoutOf always sets a design size of 480 by 320, and this check
    // needs a different one.
    writeFile("ui/main.json", R"({"version": "1.2.0.0", "designWidth": 960, "designHeight": 640, "widgetTree": )" +
                                  widgetOf("Layout", R"("width": 10, "height": 10)") + "}");
    ASSERT_NE(reader->widgetFromJsonFile("ui/main.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "ui/");
    EXPECT_EQ(reader->getFileDesignSize("ui/main.json"), Size(960, 640));

    writeFile("main.json", layoutOf(widgetOf("Layout")));
    reader->widgetFromJsonFile("main.json");
    // A file name without a folder resets the path, so the "ui/" of the load before must not
    // remain.
    EXPECT_EQ(reader->getFilePath(), "");

    // The binary reader's path is the folder of the resolved, absolute path.
    writeFile("ui/main.csb", csbOfJson(layoutOf(widgetOf("Layout"))));
    reader->widgetFromBinaryFile("ui/main.csb");
    EXPECT_EQ(reader->getFilePath(), (folder / "ui").string() + "/");
    // Although the path above is absolute, the design size is found under the name passed to the
    // load.
    EXPECT_EQ(reader->getFileDesignSize("ui/main.csb"), Size(480, 320));
}

TEST_F(GUIReaderTest, AMissingDesignSizeStoresTheWindowAndAZeroRootTakesTheFileValues)
{
    const Size window = director->getWinSize();
    GUIReader* reader = GUIReader::getInstance();
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        const char* name = form == LayoutForm::Json ? "z.json" : "z.csb";
        ui::Widget* root = loadLayout(form, name,
                                      R"({"version": "1.2.0.0", "designWidth": 0, "designHeight": 320, "widgetTree": )" +
                                          widgetOf("Layout") + "}");
        ASSERT_NE(root, nullptr);
        // One zero side is enough for the whole window to be recorded, although the file gives a
        // height of 320. The root has no size of its own and takes the file's values as they are,
        // 0 by 320.
        EXPECT_EQ(reader->getFileDesignSize(name), window);
        EXPECT_EQ(root->getContentSize(), Size(0, 320));
    }
    // The binary design size counts only before the widget tree.
    ui::Widget* root = loadLayout(LayoutForm::Binary, "late.csb",
                                  R"({"version": "1.2.0.0", "widgetTree": )" + widgetOf("Layout") +
                                      R"(, "designWidth": 480, "designHeight": 320})");
    ASSERT_NE(root, nullptr);
    // The binary form is read in document order. Here the design members come after the tree, so
    // the window is recorded and the root stays at 0 by 0.
    EXPECT_EQ(reader->getFileDesignSize("late.csb"), window);
    EXPECT_EQ(root->getContentSize(), Size(0, 0));
}

TEST_F(GUIReaderTest, SheetsLoadBesideAJsonFileAndAsStoredFromABinaryOne)
{
    // The two sheets hold differently named frames, so each look-up below shows which of the two
    // loads brought its sheet in.
    writePng("ui/sheet.png", 16, 16);
    writePlist("ui/sheet.plist", sheetOf(2, {{"json.png", format2Frame("{{0,0},{8,8}}")}}, "sheet.png"));
    writePng("ui/other.png", 16, 16);
    writePlist("ui/other.plist", sheetOf(2, {{"csb.png", format2Frame("{{0,0},{8,8}}")}}, "other.png"));
    // The layout is written as ui/a.json, so "sheet.plist" is found beside it in ui. The 7 is no
    // file name and must not stop the load.
    ASSERT_NE(load(LayoutForm::Json, layoutOf(widgetOf("Layout"), R"( "textures": ["sheet.plist", 7],)")), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("json.png"), nullptr);
    // The binary form takes the name as stored, so it has to include the "ui/" folder itself.
    ASSERT_NE(load(LayoutForm::Binary, layoutOf(widgetOf("Layout"), R"( "textures": ["ui/other.plist"],)")), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("csb.png"), nullptr);
}

TEST_F(GUIReaderTest, NamesLeavingTheResourceFoldersLoadNothingAndTheRestLoads)
{
    // The files the names reach exist, beside and above the resource folder.
    const std::filesystem::path parent = folder.parent_path();
    // The outside images are 30 by 30 and the inside one is 12 by 6, so the size of a widget shows
    // whether, and from where, an image was loaded.
    writePng("../x.png", 30, 30);
    writePlist("../x.plist", sheetOf(2, {{"escaped.png", format2Frame("{{0,0},{8,8}}")}}, "x.png"));
    writePng("../../x.png", 30, 30);
    writePng("inside.png", 12, 6);
    auto image = [](const char* name, const std::string& path)
    {
        return widgetOf("ImageView", std::string(R"("name": ")") + name + R"(", "fileNameData": {"path": ")" + path +
                                         R"(", "resourceType": 0})");
    };
    const std::string tree = widgetOf("Layout", "",
                                      image("absolute", (parent / "x.png").string()) + "," +
                                          image("climbing", "../../x.png") +
                                          "," + image("inside", "inside.png"));
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        // The layout lies directly in the resource folder, so "../x.plist" and "../../x.png" point
        // at the files written one and two folders above it.
        ui::Widget* root = loadLayout(form, form == LayoutForm::Json ? "names.json" : "names.csb",
                                      layoutOf(tree, R"( "textures": ["../x.plist"],)"));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("escaped.png"), nullptr);
        auto size = [&](const char* name)
        { return static_cast<ui::ImageView*>(root->getChildByName(name))->getVirtualRendererSize(); };
        // A zero size means that no image was loaded. The widget itself still exists, so a refused
        // name costs the image and not the node.
        EXPECT_EQ(size("absolute"), Size::ZERO);
        EXPECT_EQ(size("climbing"), Size::ZERO);
        EXPECT_EQ(size("inside"), Size(12, 6));
    }
    // These files lie outside the resource folder, so the test removes them itself.
    std::filesystem::remove(parent / "x.png");
    std::filesystem::remove(parent / "x.plist");
    std::filesystem::remove(parent.parent_path() / "x.png");
}

} // namespace
} // namespace tesmo::test
