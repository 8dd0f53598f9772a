// Every way an object asks for a sprite frame by name (a sprite, a nine-slice sprite, a widget's
// sheet image, an armature's skin, an animation list's frame, a Builder document's frame, a
// control's parts) names a frame the cache lacks in one log line, once, however often it is asked.
// The table is closed: a source of the engine that looks a frame up through the one lookup without
// a row here, or asks the cache itself without being a known probe, fails the scan below. It lives
// with the document readers, whose fixtures it needs.

#include "editor-support/builder/BuilderFixtures.h"
#include "editor-support/studio/armature/Skin.h"
#include "extensions/ControlColourPicker.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "extensions/Scale9Sprite.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "sprites-text-menus/SpriteFrameLookup.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// One row of the table: a way of asking for a frame, the name it misses and the sources it covers.
// The first test runs the rows, and the source scan uses only their sources.
struct FrameAsker
{
    const char* name;
    // The engine sources (relative to frameworks/engine) whose lookup this row reaches.
    std::set<std::string> sources;
    // The frame name the row asks for and the log names.
    std::string frame;
    // Called several times with the row's own frame. A row whose control asks for fixed part names
    // ignores the argument, so its frame must match the name the control itself asks for first.
    std::function<void(const std::string& frame)> ask;
};

// Holds the sheet, the document and the table that the tests share. The table is built by a static
// function, so a row that needs the fixture object has to be added inside a test.
class MissingSpriteFrameTest : public BuilderTest
{
protected:
    // Counts matches that do not overlap, as each search resumes after the previous match. The
    // part must not be empty, or the search would never move on.
    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The whole expected log line, newline included, so a match also proves that nothing follows
    // the message on that line. It must be kept in step with the wording the cache logs.
    static std::string missLine(const std::string& frame)
    {
        return "tesmo: SpriteFrameCache: the sprite frame \"" + frame + "\" is not in the cache\n";
    }

    // A sheet that loads, holding one frame other than those the rows ask for.
    void writeSheet()
    {
        // Written before the list is loaded, because the list names this picture.
        writePng("sheet.png", 16, 16);
        writePlist("sheet.plist",
                   sheetOf(2, ValueMap{{"present.png", format2Frame("{{0,0},{16,16}}")}}, "sheet.png"));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }

    // Reads a document whose root sprite takes its frame from sheet.plist. Call writeSheet first,
    // so that the frame is what is missing and not the sheet.
    void readDocumentNaming(const std::string& frame)
    {
        CcbiDocument document;
        document.root = ccbiNode(
            "CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame("sheet.plist", frame)}});
        read(document);
    }

    // Builds a new table on each call, so a test may append rows to its copy without affecting
    // another test.
    static std::vector<FrameAsker> askers()
    {
        constexpr auto plist = ui::Widget::TextureResType::PLIST;
        const std::string sprite = "sprites-text-menus/Sprite.cpp";
        const std::string nineSlice = "extensions/Scale9Sprite.cpp";
        // Each row needs a frame name of its own: a miss is logged once per name, so a name shared
        // by two rows would leave the later one with an empty log and fail it.
        return {
            {"Sprite::createWithSpriteFrameName",
             {sprite},
             "typo-create.png",
             [](const std::string& frame) { EXPECT_EQ(Sprite::createWithSpriteFrameName(frame), nullptr); }},
            {"Sprite::initWithSpriteFrameName",
             {sprite},
             "typo-init.png",
             [](const std::string& frame)
             { EXPECT_FALSE(Sprite::create()->initWithSpriteFrameName(frame)); }},
            {"Sprite::setSpriteFrame by name",
             {sprite},
             "typo-set.png",
             [](const std::string& frame) { Sprite::create()->setSpriteFrame(frame); }},
            {"Scale9Sprite::createWithSpriteFrameName",
             {nineSlice},
             "typo-nine.png",
             [](const std::string& frame)
             { EXPECT_EQ(extension::Scale9Sprite::createWithSpriteFrameName(frame), nullptr); }},
            {"an image view's sheet image",
             {sprite},
             "typo-image.png",
             [=](const std::string& frame) { ui::ImageView::create(frame, plist); }},
            {"a nine-sliced image view's sheet image",
             {nineSlice},
             "typo-image9.png",
             [=](const std::string& frame)
             {
                 ui::ImageView* image = ui::ImageView::create();
                 // Nine-slicing is switched on before the image is loaded, so that the load goes
                 // through the nine-slice sprite's lookup, the source this row claims, and not the
                 // plain sprite's.
                 image->setScale9Enabled(true);
                 image->loadTexture(frame, plist);
             }},
            {"a button's sheet images",
             {sprite},
             "typo-button.png",
             [=](const std::string& frame) { ui::Button::create(frame, "", "", plist); }},
            {"a layout's sheet background",
             {sprite},
             "typo-layout.png",
             [=](const std::string& frame) { ui::Layout::create()->setBackGroundImage(frame, plist); }},
            {"a layout's nine-sliced sheet background",
             {nineSlice},
             "typo-layout9.png",
             [=](const std::string& frame)
             {
                 ui::Layout* layout = ui::Layout::create();
                 // Same order as for the image view: enabled first, so the background is looked up
                 // as a nine-slice sprite.
                 layout->setBackGroundImageScale9Enabled(true);
                 layout->setBackGroundImage(frame, plist);
             }},
            {"an armature skin",
             {"editor-support/studio/armature/Skin.cpp"},
             "typo-skin.png",
             [](const std::string& frame)
             { EXPECT_EQ(studio::Skin::createWithSpriteFrameName(frame), nullptr); }},
            {"an animation list of the first format",
             {"sprites-text-menus/AnimationCache.cpp"},
             "typo-list1.png",
             [](const std::string& frame)
             {
                 // In this format the frames are plain names and one delay serves the whole
                 // animation.
                 const ValueMap animation{{"frames", Value(ValueVector{Value(frame)})},
                                          {"delay", Value(0.1)}};
                 AnimationCache::getInstance()->addAnimationsWithDictionary(
                     ValueMap{{"animations", Value(ValueMap{{"walk1", Value(animation)}})}}, "list1.plist");
             }},
            {"an animation list of the second format",
             {"sprites-text-menus/AnimationCache.cpp"},
             "typo-list2.png",
             [](const std::string& frame)
             {
                 // Here each frame is a dictionary with its own name and delay units, and the list
                 // declares format 2 in its properties.
                 const ValueVector frames{
                     Value(ValueMap{{"spriteframe", Value(frame)}, {"delayUnits", Value(1)}})};
                 const ValueMap animation{{"frames", Value(frames)}};
                 AnimationCache::getInstance()->addAnimationsWithDictionary(
                     ValueMap{{"animations", Value(ValueMap{{"walk2", Value(animation)}})},
                              {"properties", Value(ValueMap{{"format", Value(2)}})}},
                     "list2.plist");
             }},
            {"a hue picker's parts",
             {"extensions/ControlHuePicker.cpp"},
             "huePickerBackground.png",
             [](const std::string&)
             { EXPECT_EQ(extension::ControlHuePicker::create(Node::create(), Vec2()), nullptr); }},
            {"a saturation and brightness picker's parts",
             {"extensions/ControlSaturationBrightnessPicker.cpp"},
             "colourPickerBackground.png",
             [](const std::string&) {
                 // Creation has to give up at the first missing part: the test allows one miss
                 // line per row, so going on to ask for a second absent part would fail it.
                 EXPECT_EQ(extension::ControlSaturationBrightnessPicker::create(Node::create(), Vec2()),
                           nullptr);
             }},
            {"a colour picker's parts",
             {"extensions/ControlColourPicker.cpp"},
             "menuColourPanelBackground.png",
             [](const std::string&) { EXPECT_EQ(extension::ControlColourPicker::create(), nullptr); }},
        };
    }
};

// Runs each row three times under one capture of the output, then counts the miss lines, so a
// message repeated on a later ask is caught.
TEST_F(MissingSpriteFrameTest, EveryWayOfAskingForAFrameByNameNamesAMissOnce)
{
    writeSheet();
    std::vector<FrameAsker> rows = askers();
    // Added here because the lambda needs this fixture to read the document, which the static
    // table cannot offer.
    rows.push_back({"a Builder document's sprite",
                    {"editor-support/builder/CCBReader.cpp"},
                    "typo-document.png",
                    [this](const std::string& frame) { readDocumentNaming(frame); }});
    for (const FrameAsker& row : rows)
    {
        SCOPED_TRACE(row.name);
        ::testing::internal::CaptureStdout();
        for (int frame = 0; frame < 3; ++frame)
        {
            row.ask(row.frame);
            // Drained inside the capture, so anything logged while the pool empties is counted as
            // well.
            drainPool();
        }
        // Ends the capture, which must happen before the next row starts one, since only one
        // capture of stdout can be active at a time.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(logged, missLine(row.frame)), 1u) << logged;
        // Counts misses of any name, so a row that also misses some other frame fails even when
        // its own line is right.
        EXPECT_EQ(occurrences(logged, "is not in the cache"), 1u) << logged;
    }
}

// A frame that is there, by its name or by an alias, says nothing; each missing name is named on
// its own, whichever way asked for it first.
TEST_F(MissingSpriteFrameTest, OnlyMissesAreNamedAndEachNameOnce)
{
    // Must come first: the dictionary below is given the texture of the sheet.png it writes.
    writeSheet();
    // One frame with two names: the key aliased.png and the entry alias.png in its alias list.
    const ValueMap aliased{
        {"textureRect", Value("{{0,0},{8,8}}")}, {"spriteSize", Value("{8,8}")},
        {"spriteOffset", Value("{0,0}")},        {"spriteSourceSize", Value("{8,8}")},
        {"textureRotated", Value(false)},        {"aliases", Value(ValueVector{Value("alias.png")})}};
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        sheetOf(3, ValueMap{{"aliased.png", Value(aliased)}}),
        Director::getInstance()->getTextureCache()->addImage("sheet.png"));
    ::testing::internal::CaptureStdout();
    EXPECT_NE(SpriteFrameLookup::find("present.png"), nullptr);
    EXPECT_NE(SpriteFrameLookup::find("alias.png"), nullptr);
    EXPECT_EQ(SpriteFrameLookup::find(""), nullptr);
    // Six asks for two names. The nine-slice sprite repeats the name the lookup has already
    // missed, so the record of named misses has to be shared between the ways of asking.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(SpriteFrameLookup::find("first-miss.png"), nullptr);
        EXPECT_EQ(Sprite::createWithSpriteFrameName("second-miss.png"), nullptr);
        EXPECT_EQ(extension::Scale9Sprite::createWithSpriteFrameName("first-miss.png"), nullptr);
    }
    std::istringstream logged(::testing::internal::GetCapturedStdout());
    std::string missLines;
    // Keeps only the cache's own lines, so other logging does not matter. getline drops the
    // newline, so it is put back to match missLine.
    for (std::string line; std::getline(logged, line);)
        if (line.find("SpriteFrameCache") != std::string::npos)
            missLines += line + "\n";
    // Compares the joined text, so the order counts too: each name is logged when it is first
    // missed.
    EXPECT_EQ(missLines, missLine("first-miss.png") + missLine("second-miss.png"));
}

// Whether the text holds the function's name as a whole word directly followed by an opening
// bracket. This is a plain text search, so definitions, declarations and comments match as well as
// calls, while a name with a space before the bracket does not.
bool textCalls(const std::string& text, const std::string& function)
{
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    const auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1))
    {
        const size_t next = at + function.size();
        // A colon is not part of a name, so tesmo::SpriteFrameLookup::find( still matches, while a
        // longer name that merely ends in the function's name does not.
        if ((at == 0 || !isNamePart(text[at - 1])) && next < text.size() && text[next] == '(')
            return true;
    }
    return false;
}

// Every engine source (relative to frameworks/engine) that calls the function.
std::set<std::string> engineSourcesCalling(const std::string& function)
{
    // The sample resources lie in frameworks/runtime-src/res of the source tree.
    const fs::path frameworks = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path();
    std::set<std::string> callers;
    // Throws if the directory does not exist, so a wrong source path fails the test rather than
    // yielding an empty set.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(frameworks / "engine"))
    {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Stored with forward slashes on every platform, to match the paths written in the table.
        if (textCalls(text.str(), function))
            callers.insert(path.lexically_relative(frameworks / "engine").generic_string());
    }
    return callers;
}

// Keeps the table complete by comparing it with the engine's source text. A new caller of the
// lookup needs a row, and a new direct caller of the cache needs a place among the probes.
TEST_F(MissingSpriteFrameTest, EverySourceLookingUpAFrameHasARowAndOnlyProbesAskTheCache)
{
    // The document row is appended only in the test that runs it, so its source is entered by hand
    // here.
    std::set<std::string> rowSources{"editor-support/builder/CCBReader.cpp"};
    for (const FrameAsker& row : askers())
        rowSources.insert(row.sources.begin(), row.sources.end());
    std::set<std::string> lookupCallers = engineSourcesCalling("SpriteFrameLookup::find");
    // The lookup's own source matches through the definition of find, and it is not a way of
    // asking.
    lookupCallers.erase("sprites-text-menus/SpriteFrameLookup.cpp");
    // Equality works both ways: a caller without a row fails, and so does a row naming a source
    // that no longer calls the lookup.
    EXPECT_EQ(lookupCallers, rowSources);

    // Besides the cache and the lookup, only code that falls back to a file when the cache lacks
    // the frame asks the cache itself: the missing file is named then.
    const std::set<std::string> probes{
        "sprites-text-menus/SpriteFrameCache.h",
        "sprites-text-menus/SpriteFrameCache.cpp",
        "sprites-text-menus/SpriteFrameLookup.cpp",
        "editor-support/studio/timeline/NodeReader.cpp",
        "editor-support/studio/timeline/ActionTimelineCache.cpp",
        "editor-support/studio/timeline/TextureFrame.cpp",
    };
    EXPECT_EQ(engineSourcesCalling("getSpriteFrameByName"), probes);
}

} // namespace
} // namespace tesmo::test
