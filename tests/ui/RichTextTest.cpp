#include "ui/RichText.h"

#include "core/LayerColor.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/WeakRef.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"
#include "support/FontTestFolder.h"
#include "support/HeadlessGL.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementText.h"
#include "ui/UiFixtures.h"
#include "ui/UiImageFixtures.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Every text is 10 wide per unit (2 units for a character with a lead byte of 0xC0 or above) and
// as high as its font size; the renderer carries its text as its name. A font named "missing"
// makes no renderer.
class RichTextMeasured : public ui::RichText
{
public:
    static RichTextMeasured* create(float width, float height = 100.0f)
    {
        auto* richText = new RichTextMeasured();
        richText->init();
        richText->autorelease();
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(Size(width, height));
        return richText;
    }

    // Units as the engine counts them: 2 per character with a lead byte of 0xC0 or above (4, 3 or
    // 2 bytes long), 1 per other byte.
    static float unitsOf(const std::string& text)
    {
        float units = 0;
        size_t at = 0;
        while (at < text.size())
        {
            const auto lead = static_cast<unsigned char>(text[at]);
            units += lead >= 0xC0 ? 2 : 1;
            at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        return units;
    }

    int madeTexts = 0;

protected:
    Node* makeTextRenderer(const std::string& text, const std::string& fontName, float fontSize) override
    {
        ++madeTexts;
        if (fontName == "missing")
            return nullptr;
        Node* node = Node::create();
        node->setName(text);
        node->setContentSize(Size(10.0f * unitsOf(text), fontSize));
        return node;
    }
};

ui::RichElementText* richTextRun(const std::string& text, float fontSize = 10.0f)
{
    return ui::RichElementText::create(0, Color3B(1, 2, 3), 200, text, "stub", fontSize);
}

Node* richTextBox(float width, float height, const std::string& name = "#")
{
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    node->setName(name);
    return node;
}

ui::RichElementCustomNode* richTextNode(float width, float height, const std::string& name = "#")
{
    return ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, richTextBox(width, height, name));
}

Node* richTextContainer(ui::RichText* richText)
{
    return richText->getProtectedChildren().at(0);
}

// The placed renderers' names, one group per row from the top, rows joined by '|'.
std::string richTextRows(ui::RichText* richText)
{
    std::map<float, std::string, std::greater<>> rows;
    for (Node* child : richTextContainer(richText)->getChildren())
        rows[child->getPosition().y] += child->getName();
    std::string text;
    for (const auto& [y, row] : rows)
        text += (text.empty() ? "" : "|") + row;
    return text;
}

std::vector<float> richTextRowHeights(ui::RichText* richText)
{
    std::map<float, float, std::greater<>> rows;
    for (Node* child : richTextContainer(richText)->getChildren())
        rows[child->getPosition().y] = child->getPosition().y;
    std::vector<float> ys;
    for (const auto& [y, unused] : rows)
        ys.push_back(y);
    return ys;
}

class RichTextTest : public UiViewTest
{
};

struct RichTextCase
{
    const char* name;
    float width;
    std::vector<std::string> texts;
    std::vector<float> nodeWidths; // custom nodes, 10 high, placed before the texts
    std::string rows;
};

TEST_F(RichTextTest, TextsAreCutAndWrappedAsTheWidthAllows)
{
    const std::string cjk = "\xE4\xB8\x80"; // one 3-byte character, 2 units
    std::string tenCjk;
    for (int i = 0; i < 10; ++i)
        tenCjk += cjk;
    const RichTextCase cases[] = {
        // Ten 10-wide characters fill a row of 100, then the rest is cut again.
        {"ascii", 100, {"abcdefghijklmnopqrstuvwxy"}, {}, "abcdefghij|klmnopqrst|uvwxy"},
        // Five 20-wide characters fill a row of 100.
        {"wide", 100, {tenCjk}, {}, "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80|"
                                   "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"},
        {"fits", 100, {"abc", "def"}, {}, "abcdef"},
        {"ends in a line feed", 100, {"ab\n", "cd"}, {}, "ab|cd"},
        {"a lone line feed ends the row", 100, {"ab", "\n", "cd"}, {}, "ab|cd"},
        // A line feed inside a text ends the row there as one at its end does; the rest goes on.
        {"a line feed inside", 300, {"top", "first\nsecond", "bottom"}, {}, "topfirst|secondbottom"},
        {"a leading line feed", 100, {"ab", "\ncd"}, {}, "ab|cd"},
        {"line feeds inside and at the end", 100, {"a\nb\n", "c"}, {}, "a|b|c"},
        // "abcdefgh" is 80 wide in 50: five characters fill the row; the line feed then ends the next.
        {"a cut line", 50, {"abcdefgh\nij"}, {}, "abcde|fgh|ij"},
        // 5 left, "abc" is 30 wide: not a character fits, so the text starts the next row whole.
        {"budget below one on a partly filled row", 100, {"abc"}, {95}, "#|abc"},
        // A node wider than the row sits alone and leaves the next element a new row.
        {"wide node", 100, {"ab"}, {150}, "#|ab"},
        // Width 0: every empty row takes one character, so formatting ends.
        {"zero width", 0, {"abc"}, {}, "a|b|c"},
        // A size no number gives leaves no space; an infinite one never wraps.
        {"not a number", std::numeric_limits<float>::quiet_NaN(), {"ab", "c"}, {}, "a|b|c"},
        {"infinite", std::numeric_limits<float>::infinity(), {"ab", "c"}, {}, "abc"},
        {"zero width, wide characters", 0, {cjk + cjk}, {}, cjk + "|" + cjk},
        // Broken UTF-8: the cut never leaves the given bytes.
        {"truncated lead byte", 0, {"a\xF0\x9F"}, {}, "a|\xF0\x9F"},
        // Four 1-unit bytes, 40 wide in 20: two fill each row.
        {"stray continuation bytes", 20, {"\x80\x81\x82\x83"}, {}, "\x80\x81|\x82\x83"},
        {"empty text", 100, {"", "a"}, {}, "a"},
    };
    for (const RichTextCase& richCase : cases)
    {
        SCOPED_TRACE(richCase.name);
        auto* richText = RichTextMeasured::create(richCase.width);
        for (float width : richCase.nodeWidths)
            richText->pushBackElement(richTextNode(width, 10));
        for (const std::string& text : richCase.texts)
            richText->pushBackElement(richTextRun(text));
        richText->formatText();
        EXPECT_EQ(richTextRows(richText), richCase.rows);
    }
}

// A text's rows as its renderers show them: row i from the top holds what lies at y = top - 12 (i + 1),
// one 12-high line of the stub each (vertical space 0), side by side from x = 0; a blank row holds
// "". The row count is the real height over 12.
std::vector<std::string> richTextLines(ui::RichText* richText, float top)
{
    const Size real = richText->getRealSize();
    std::vector<std::string> rows(static_cast<size_t>(real.height / 12));
    for (Node* child : richTextContainer(richText)->getChildren())
    {
        const float line = (top - child->getPosition().y) / 12 - 1;
        const auto index = static_cast<size_t>(line);
        if (line < 0 || line != static_cast<float>(index) || index >= rows.size())
        {
            ADD_FAILURE() << "\"" << child->getName() << "\" lies between rows, at y " << child->getPosition().y;
            continue;
        }
        EXPECT_EQ(child->getPosition().x, 10 * RichTextMeasured::unitsOf(rows[index])) << child->getName();
        rows[index] += child->getName();
    }
    return rows;
}

struct RichTextLinesCase
{
    const char* name;
    float width; // below 0: the text ignores its size, so nothing wraps
    std::string text;
    std::vector<std::string> rows;
    Size size;
};

// The text whole, cut in two at each character boundary, and cut into one element per character.
std::vector<std::vector<std::string>> richTextSplits(const std::string& text)
{
    std::vector<size_t> boundaries;
    for (size_t at = 0; at < text.size(); ++at)
    {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            boundaries.push_back(at);
    }
    std::vector<std::vector<std::string>> splits = {{text}};
    std::vector<std::string> characters;
    for (size_t index = 0; index < boundaries.size(); ++index)
    {
        const size_t end = index + 1 < boundaries.size() ? boundaries[index + 1] : text.size();
        characters.push_back(text.substr(boundaries[index], end - boundaries[index]));
        if (index > 0)
            splits.push_back({text.substr(0, boundaries[index]), text.substr(boundaries[index])});
    }
    splits.push_back(characters);
    return splits;
}

// Every character 10 wide (20 for a wide one) and 12 high. A line feed ends its row wherever the
// text is split, a line feed ending an empty row makes it a blank line, and a word longer than the
// row breaks where the row is full; the same with wrapping off, minus the wrapping.
TEST_F(RichTextTest, ATextGivesTheSameRowsHoweverItIsSplitIntoElements)
{
    const std::string wide = "\xE4\xB8\x80"; // one 3-byte character, 20 wide
    const RichTextLinesCase cases[] = {
        {"a line feed inside, unwrapped", -1, "Line one\nLine two", {"Line one", "Line two"}, Size(80, 24)},
        {"a line feed inside, wrapped", 300, "Line one\nLine two", {"Line one", "Line two"}, Size(80, 24)},
        {"a leading line feed", 300, "\nab", {"", "ab"}, Size(20, 24)},
        {"a leading line feed, unwrapped", -1, "\nab", {"", "ab"}, Size(20, 24)},
        {"a line feed at the end", 300, "ab\n", {"ab"}, Size(20, 12)},
        {"a line feed at the end, unwrapped", -1, "ab\n", {"ab"}, Size(20, 12)},
        {"a blank line", 300, "Para one\n\nPara two", {"Para one", "", "Para two"}, Size(80, 36)},
        {"a blank line, unwrapped", -1, "Para one\n\nPara two", {"Para one", "", "Para two"}, Size(80, 36)},
        {"a blank line between letters", 400, "A\n\nB", {"A", "", "B"}, Size(10, 36)},
        {"a line feed alone", 300, "\n", {""}, Size(0, 12)},
        {"a line feed alone, unwrapped", -1, "\n", {""}, Size(0, 12)},
        {"line feeds alone", -1, "\n\n", {"", ""}, Size(0, 24)},
        {"three line feeds", 300, "a\nb\nc\nd", {"a", "b", "c", "d"}, Size(10, 48)},
        {"a long word", 100, "abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}, Size(100, 36)},
        {"a long word, unwrapped", -1, "abcdefghijklmnopqrstuvwxy", {"abcdefghijklmnopqrstuvwxy"}, Size(250, 12)},
        {"long words and blank lines", 50, "ab\ncdefghijklmn\n\nop", {"ab", "cdefg", "hijkl", "mn", "", "op"},
         Size(50, 72)},
        // A row filled exactly and then ended by its line feed leaves no blank row.
        {"a full row ends in a line feed", 50, "abcde\nf", {"abcde", "f"}, Size(50, 24)},
        {"a cut line ends in a line feed", 50, "abcdefghij\n", {"abcde", "fghij"}, Size(50, 24)},
        {"wide characters", 40, "ab" + wide + "cd\n" + wide, {"ab" + wide, "cd", wide}, Size(40, 36)},
        // A carriage return before a line feed is part of the line end, even split from it.
        {"Windows line ends", 300, "one\r\ntwo\r\nthree", {"one", "two", "three"}, Size(50, 36)},
        {"Windows line ends, unwrapped", -1, "one\r\ntwo\r\nthree", {"one", "two", "three"}, Size(50, 36)},
        {"a Windows blank line", 300, "a\r\n\r\nb", {"a", "", "b"}, Size(10, 36)},
        {"a Windows line end alone", 300, "\r\n", {""}, Size(0, 12)},
        {"a cut line ends in a Windows line end",
         50,
         "abcdefghij\r\nk",
         {"abcde", "fghij", "k"},
         Size(50, 36)},
        // Alone it ends no row: it goes to the label as any character.
        {"a carriage return alone", 300, "a\rb", {"a\rb"}, Size(30, 12)},
        // Width 0: every empty row takes one character.
        {"zero width", 0, "ab\n\nc", {"a", "b", "", "c"}, Size(10, 48)},
    };
    for (const RichTextLinesCase& richCase : cases)
    {
        for (const std::vector<std::string>& elements : richTextSplits(richCase.text))
        {
            std::string split;
            for (const std::string& element : elements)
                split += "[" + element + "]";
            SCOPED_TRACE(std::string(richCase.name) + ": " + split);
            auto* richText = RichTextMeasured::create(std::max(richCase.width, 0.0f), 200);
            richText->ignoreContentAdaptWithSize(richCase.width < 0);
            for (const std::string& element : elements)
                richText->pushBackElement(richTextRun(element, 12));
            richText->formatText();
            const bool wraps = richCase.width >= 0;
            EXPECT_EQ(richTextLines(richText, wraps ? 200 : richCase.size.height), richCase.rows);
            EXPECT_EQ(richText->getRealSize(), richCase.size);
            EXPECT_EQ(richText->getContentSize(), wraps ? Size(richCase.width, 200) : richCase.size);
        }
    }
}

TEST_F(RichTextTest, RowsStackDownFromTheTopWithTheVerticalSpace)
{
    auto* richText = RichTextMeasured::create(100, 100);
    richText->setVerticalSpace(5);
    richText->pushBackElement(richTextNode(60, 20, "a"));
    richText->pushBackElement(richTextNode(60, 30, "b"));
    richText->formatText();
    EXPECT_EQ(richTextRows(richText), "a|b");
    EXPECT_EQ(richTextRowHeights(richText), (std::vector<float>{75, 40}));
    EXPECT_EQ(richText->getRealSize(), Size(60, 60));
    EXPECT_EQ(richText->getContentSize(), Size(100, 100));
}

// Worked out by hand: each line is 10 wide per character and as high as its font; vertical space 5.
TEST_F(RichTextTest, ALineFeedInsideATextEndsItsRowAndTheRowsStackByTheirOwnLines)
{
    auto* richText = RichTextMeasured::create(300, 100);
    richText->setVerticalSpace(5);
    richText->pushBackElement(richTextRun("top", 10));
    richText->pushBackElement(richTextRun("first\nsecond", 20));
    richText->pushBackElement(richTextRun("bottom", 10));
    richText->formatText();
    std::map<std::string, Vec2> placed;
    for (Node* child : richTextContainer(richText)->getChildren())
        placed[child->getName()] = child->getPosition();
    // Row one, 20 high (its tallest): y = 100 - 5 - 20. Row two, 20 high: y = 75 - 5 - 20.
    const std::map<std::string, Vec2> expected = {
        {"top", Vec2(0, 75)}, {"first", Vec2(30, 75)}, {"second", Vec2(0, 50)}, {"bottom", Vec2(60, 50)}};
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(richText->getRealSize(), Size(120, 50));
}

// Counts the cascades of colour and opacity that reach it.
class CascadeCountingNode : public Node
{
public:
    static CascadeCountingNode* create()
    {
        auto* node = new CascadeCountingNode();
        node->init();
        node->autorelease();
        node->setContentSize(Size(10, 10));
        return node;
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override
    {
        ++cascades;
        Node::updateDisplayedOpacity(parentOpacity);
    }
    void updateDisplayedColor(const Color3B& parentColor) override
    {
        ++cascades;
        Node::updateDisplayedColor(parentColor);
    }

    int cascades = 0;
};

// A chat log of many short runs is formatted in time linear in their number: placing one renderer
// does not cascade over those placed before it.
TEST_F(RichTextTest, EachPlacedRendererIsCascadedToAFewTimesAndEndsInItsParentsOpacity)
{
    for (const bool oneRow : {false, true})
    {
        SCOPED_TRACE(oneRow ? "one row" : "rows");
        auto* richText = RichTextMeasured::create(100, 100);
        richText->ignoreContentAdaptWithSize(oneRow);
        richText->setCascadeOpacityEnabled(true);
        richText->setOpacity(100);
        std::vector<CascadeCountingNode*> nodes;
        for (int i = 0; i < 200; ++i)
        {
            nodes.push_back(CascadeCountingNode::create());
            richText->pushBackElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, nodes.back()));
        }
        richText->formatText();
        const uint8_t containerOpacity = richTextContainer(richText)->getDisplayedOpacity();
        int most = 0;
        for (const CascadeCountingNode* node : nodes)
        {
            most = std::max(most, node->cascades);
            EXPECT_EQ(node->getDisplayedOpacity(), containerOpacity);
        }
        EXPECT_LE(most, 4);
    }
}

// The number settings given NaN or an infinity: one line names the setting, which stays, and the
// text is laid out as before, two rows of 12 with no gap in a 100 x 100 widget anchored at (0.25, 0.75).
TEST_F(RichTextTest, ANumberSettingThatIsNotFiniteIsRefusedWithALineAndChangesNothing)
{
    const struct
    {
        const char* setting;
        std::function<void(ui::RichText*, float)> set;
    } cases[] = {
        {"a vertical space", [](ui::RichText* t, float bad) { t->setVerticalSpace(bad); }},
        {"an anchor point", [](ui::RichText* t, float bad) { t->setAnchorPoint(Vec2(bad, 0.75f)); }},
        {"an anchor point", [](ui::RichText* t, float bad) { t->setAnchorPoint(Vec2(0.25f, bad)); }},
    };
    const float infinity = std::numeric_limits<float>::infinity();
    for (const auto& testCase : cases)
    {
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity})
        {
            SCOPED_TRACE(::testing::Message() << testCase.setting << " given " << bad);
            auto* richText = RichTextMeasured::create(100, 100);
            richText->setAnchorPoint(Vec2(0.25f, 0.75f));
            const std::string refusal =
                std::string("tesmo: RichText: ") + testCase.setting + " that is not finite is refused\n";
            ::testing::internal::CaptureStdout();
            testCase.set(richText, bad);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), refusal);
            EXPECT_EQ(richText->getVerticalSpace(), 0.0f);
            EXPECT_EQ(richText->getAnchorPoint(), Vec2(0.25f, 0.75f));
            richText->pushBackElement(richTextRun("ab\ncd", 12));
            richText->formatText();
            EXPECT_EQ(richTextRows(richText), "ab|cd");
            EXPECT_EQ(richTextRowHeights(richText), (std::vector<float>{88, 76}));
            EXPECT_EQ(richText->getRealSize(), Size(20, 24));
            EXPECT_EQ(richTextContainer(richText)->getAnchorPoint(), Vec2(0.25f, 0.75f));
            EXPECT_EQ(richTextContainer(richText)->getPosition(), Vec2(25, 75));
        }
    }
}

TEST_F(RichTextTest, TheVerticalSpaceAloneDoesNotReformat)
{
    auto* richText = RichTextMeasured::create(100, 100);
    richText->pushBackElement(richTextNode(60, 20, "a"));
    richText->pushBackElement(richTextNode(60, 30, "b"));
    richText->formatText();
    richText->setVerticalSpace(5);
    richText->formatText();
    EXPECT_EQ(richTextRowHeights(richText), (std::vector<float>{80, 50}));
    richText->pushBackElement(richTextRun(""));
    richText->formatText();
    EXPECT_EQ(richTextRowHeights(richText), (std::vector<float>{75, 40}));
}

TEST_F(RichTextTest, IgnoringItsSizeEverythingSitsInOneRowWhoseSizeTheWidgetTakes)
{
    auto* richText = RichTextMeasured::create(5);
    richText->ignoreContentAdaptWithSize(true);
    richText->pushBackElement(richTextNode(10, 15));
    richText->pushBackElement(richTextRun("ab", 12));
    richText->pushBackElement(richTextNode(30, 5));
    richText->formatText();
    EXPECT_EQ(richText->getContentSize(), Size(60, 15));
    EXPECT_EQ(richText->getRealSize(), Size(60, 15));
    std::vector<float> xs;
    for (Node* child : richTextContainer(richText)->getChildren())
        xs.push_back(child->getPosition().x);
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 30}));
    const Node* text = richTextContainer(richText)->getChildren().at(1);
    EXPECT_EQ(text->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(text->getOpacity(), 200);
}

TEST_F(RichTextTest, ElementsThatCannotBeShownAreSkipped)
{
    Node* shownElsewhere = richTextBox(10, 10, "elsewhere");
    Node* holder = Node::create();
    holder->addChild(shownElsewhere);
    for (bool ignoreSize : {false, true})
    {
        SCOPED_TRACE(ignoreSize);
        auto* twice = richTextNode(10, 10, "twice");
        auto* richText = RichTextMeasured::create(100);
        richText->ignoreContentAdaptWithSize(ignoreSize);
        richText->pushBackElement(ui::RichElementImage::create(0, Color3B::WHITE, 255, "no-such-image.png"));
        richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, "x", "missing", 10));
        richText->pushBackElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, nullptr));
        richText->pushBackElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, shownElsewhere));
        richText->pushBackElement(twice);
        richText->pushBackElement(twice);
        richText->pushBackElement(richTextRun("ok"));
        richText->formatText();
        EXPECT_EQ(richTextRows(richText), "twiceok");
        EXPECT_EQ(shownElsewhere->getParent(), holder);
        // Formatting again re-uses the element's own node.
        richText->pushBackElement(richTextRun("!"));
        richText->formatText();
        EXPECT_EQ(richTextRows(richText), "twiceok!");
    }
}

class RichTextImageTest : public UiImageTest
{
};

// An image element is a sprite of its picture: 40 x 20 here, after "ab" (20 wide, 10 high) and
// before "c" (10 wide). In rows 50 wide it does not fit the 30 left beside "ab", so it opens a row
// 20 high below it and "c" fills the 10 left after it; in one row everything sits side by side.
// Only the one row tints it with the element's colour and opacity; in rows it shows as drawn.
TEST_F(RichTextImageTest, AnImageShowsItsPictureAtItsSizeAndWrapsLikeANode)
{
    struct Case
    {
        bool ignoreSize;
        std::vector<Vec2> positions; // "ab", the image, "c"
        Size realSize;
        Color3B imageColor;
        uint8_t imageOpacity;
    };
    const std::vector<Case> cases = {
        {false, {Vec2(0, 90), Vec2(0, 70), Vec2(40, 70)}, Size(50, 30), Color3B::WHITE, 255},
        {true, {Vec2(0, 0), Vec2(20, 0), Vec2(60, 0)}, Size(70, 20), Color3B(4, 5, 6), 150},
    };
    const std::string picture = writeImage("rich-picture.png", 40, 20);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ignoreSize ? "one row" : "rows");
        auto* richText = RichTextMeasured::create(50, 100);
        richText->ignoreContentAdaptWithSize(c.ignoreSize);
        richText->pushBackElement(richTextRun("ab"));
        richText->pushBackElement(ui::RichElementImage::create(7, Color3B(4, 5, 6), 150, picture));
        richText->pushBackElement(richTextRun("c"));
        richText->formatText();
        const auto& placed = richTextContainer(richText)->getChildren();
        ASSERT_EQ(placed.size(), 3u);
        std::vector<Vec2> positions;
        for (const Node* child : placed)
            positions.push_back(child->getPosition());
        EXPECT_EQ(positions, c.positions);
        const Node* image = placed.at(1);
        EXPECT_NE(dynamic_cast<const Sprite*>(image), nullptr);
        EXPECT_EQ(image->getContentSize(), Size(40, 20));
        EXPECT_EQ(image->getColor(), c.imageColor);
        EXPECT_EQ(image->getOpacity(), c.imageOpacity);
        EXPECT_EQ(richText->getRealSize(), c.realSize);
    }
}

TEST_F(RichTextTest, InsertAndRemoveOutsideTheListChangeNothing)
{
    auto* richText = RichTextMeasured::create(100);
    auto* a = richTextRun("a");
    richText->pushBackElement(a);
    richText->insertElement(richTextRun("b"), 2);
    richText->insertElement(richTextRun("b"), -1);
    richText->insertElement(nullptr, 0);
    richText->pushBackElement(nullptr);
    richText->removeElement(1);
    richText->removeElement(-1);
    richText->removeElement(static_cast<ui::RichElement*>(nullptr));
    richText->formatText();
    EXPECT_EQ(richTextRows(richText), "a");

    richText->insertElement(richTextRun("c"), 1);
    richText->insertElement(richTextRun("b"), 1);
    richText->insertElement(richTextRun("0"), 0);
    richText->formatText();
    EXPECT_EQ(richTextRows(richText), "0abc");
    richText->removeElement(a);
    richText->removeElement(0);
    richText->formatText();
    EXPECT_EQ(richTextRows(richText), "bc");
}

TEST_F(RichTextTest, ElementsShowingTheTextOrANodeAboveItAreRefusedAndTheTextIsFreed)
{
    auto* richText = RichTextMeasured::create(100);
    richText->retain();
    WeakRef<Ref> watched = richText;
    Node* parent = Node::create();
    parent->retain();
    parent->addChild(richText);
    richText->pushBackElement(richTextRun("a"));
    richText->pushBackElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, richText));
    richText->insertElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, parent), 0);
    richText->formatText();
    EXPECT_EQ(richTextRows(richText), "a");
    richText->release();
    parent->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(nullptr, watched.get());
}

TEST_F(RichTextTest, ADisabledRichTextNeitherFormatsNorDrawsNorChangesItsRealSize)
{
    auto* richText = RichTextMeasured::create(100, 100);
    richText->setAnchorPoint(Vec2::ZERO);
    richText->setPosition(Vec2(20, 20));
    auto* red = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
    red->setName("red");
    richText->pushBackElement(ui::RichElementCustomNode::create(0, Color3B::WHITE, 255, red));
    show(richText);
    EXPECT_EQ(HeadlessGL::readPixel(40, 100), kUiRed);
    EXPECT_EQ(richText->getRealSize(), Size(50, 50));

    richText->setEnabled(false);
    richText->pushBackElement(richTextNode(60, 20));
    const int madeBefore = richText->madeTexts;
    richText->pushBackElement(richTextRun("abc"));
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(40, 100), kUiBlack);
    EXPECT_EQ(richText->getRealSize(), Size(50, 50));
    EXPECT_EQ(richText->madeTexts, madeBefore);

    richText->setEnabled(true);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(40, 100), kUiRed);
    EXPECT_EQ(richTextRows(richText), "red|#abc");
}

TEST_F(RichTextTest, TheContainerFollowsTheAnchorAndCoversTheWidget)
{
    auto* richText = RichTextMeasured::create(100, 50);
    richText->setAnchorPoint(Vec2(0.25f, 1.0f));
    richText->pushBackElement(richTextRun("a"));
    richText->formatText();
    Node* container = richTextContainer(richText);
    EXPECT_EQ(container->getAnchorPoint(), Vec2(0.25f, 1.0f));
    EXPECT_EQ(container->getPosition(), Vec2(25, 50));
    EXPECT_EQ(container->getContentSize(), Size(100, 50));
    EXPECT_EQ(richText->getDescription(), "RichText");
}

// Real labels named by their text. With `perRow` each hides behind a plain node of its size, so
// the rows can owe nothing to what a label tells beyond its size.
class RichTextInFont : public ui::RichText
{
public:
    static RichTextInFont* create(float width, bool perRow)
    {
        auto* richText = new RichTextInFont();
        richText->init();
        richText->autorelease();
        richText->_perRow = perRow;
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(Size(width, 100));
        return richText;
    }

protected:
    Node* makeTextRenderer(const std::string& text, const std::string& fontName, float fontSize) override
    {
        Node* label = ui::RichText::makeTextRenderer(text, fontName, fontSize);
        if (label == nullptr)
            return nullptr;
        label->setName(text);
        if (!_perRow)
            return label;
        return richTextBox(label->getContentSize().width, label->getContentSize().height, text);
    }

private:
    bool _perRow = false;
};

class RichTextFontTest : public FontTestFolder
{
};

TEST_F(RichTextFontTest, RealFontsBreakWhereLabelsOfTheRemainingTextWould)
{
    std::string mixed;
    for (int i = 0; i < 400; ++i)
        mixed += (i / 6) % 2 == 0 ? std::string("\xE4\xB8\xAD") : std::string(1, i % 6 == 5 ? ' ' : 'a' + i % 26);
    const RichTextCase cases[] = {
        {"mixed scripts", 300, {mixed}, {}, ""},
        {"kerning and line feeds", 90, {"AVAWAY To. WAVE\nfj fj AVA\nTo To To To", "x\n\n", "LTAV\n"}, {}, ""},
        {"after a node", 120, {"AVAWAY To. WAVE fj fj AVA To To To To"}, {85}, ""},
    };
    for (const RichTextCase& richCase : cases)
    {
        SCOPED_TRACE(richCase.name);
        std::string rows[2];
        for (const bool perRow : {false, true})
        {
            auto* richText = RichTextInFont::create(richCase.width, perRow);
            for (float width : richCase.nodeWidths)
                richText->pushBackElement(richTextNode(width, 10));
            for (const std::string& text : richCase.texts)
                richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, text, kFontFile, 20));
            richText->formatText();
            rows[perRow] = richTextRows(richText);
        }
        EXPECT_EQ(rows[0], rows[1]);
        EXPECT_NE(rows[0].find('|'), std::string::npos) << "the text wraps";
    }
}

// Long runs of ideographs (no glyph in the font), accented and Greek letters, kerning pairs and
// ASCII words, with a line feed every `lineFeedEvery` characters when that is not 0.
std::string longMixedText(int characters, int lineFeedEvery)
{
    static const char* const kPieces[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xC3\xA9", "\xCE\xBB", "AV", "To", "w"};
    std::string text;
    for (int i = 0; i < characters; ++i)
    {
        if (lineFeedEvery != 0 && i % lineFeedEvery == lineFeedEvery - 1)
            text += '\n';
        else if (i % 7 == 6)
            text += ' ';
        else if ((i / 14) % 3 == 0)
            text += kPieces[i % 7];
        else
            text += static_cast<char>('a' + i % 26);
    }
    return text;
}

// A rich text's rows from the top, each its renderers from the left.
std::vector<std::vector<Node*>> richTextRowNodes(ui::RichText* richText)
{
    std::map<float, std::vector<Node*>, std::greater<>> rows;
    for (Node* child : richTextContainer(richText)->getChildren())
        rows[child->getPosition().y].push_back(child);
    std::vector<std::vector<Node*>> ordered;
    for (auto& [y, row] : rows)
        ordered.push_back(row);
    return ordered;
}

// Each row shows the text where the one before stopped, line feeds aside; none is wider than the
// text; and a row a text was cut at is full: its last label with one more character would not fit.
TEST_F(RichTextFontTest, ALongMixedTextFillsEveryRowItCuts)
{
    auto* richText = RichTextInFont::create(300, false);
    const std::string first = longMixedText(1500, 0);
    const std::string lineFed = longMixedText(700, 97) + "\n";
    richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, first, kFontFile, 20));
    richText->pushBackElement(richTextNode(85, 10, ""));
    richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, lineFed, kFontFile, 14));
    richText->formatText();
    const std::string all = first + lineFed;
    size_t at = 0;
    int cutRows = 0;
    for (const std::vector<Node*>& row : richTextRowNodes(richText))
    {
        std::string shown;
        float width = 0;
        for (const Node* node : row)
        {
            shown += node->getName();
            width += node->getContentSize().width;
        }
        ASSERT_EQ(all.substr(at, shown.size()), shown) << "at byte " << at;
        at += shown.size();
        EXPECT_LE(width, 300) << shown;
        if (at < all.size() && all[at] == '\n')
        {
            ++at;
            continue;
        }
        if (at == first.size() || at == all.size())
            continue;
        // Cut inside a text: one more character would not have fit.
        ++cutRows;
        const Node* last = row.back();
        size_t next = 1;
        while (at + next < all.size() && (static_cast<unsigned char>(all[at + next]) & 0xC0) == 0x80)
            ++next;
        const float longer =
            Label::createWithTTF(last->getName() + all.substr(at, next), kFontFile, at < first.size() ? 20 : 14)
                ->getContentSize()
                .width;
        EXPECT_GT(width - last->getContentSize().width + longer, 300) << shown;
    }
    EXPECT_EQ(at, all.size());
    EXPECT_GT(cutRows, 60);
}

// A word far wider than any picture a label can be made of, in a wrapped view of a system font and
// of a TrueType font: every letter shows, row after row, and nothing logs.
TEST_F(RichTextFontTest, AWordLongerThanTheRowIsBrokenAcrossRows)
{
    std::string word;
    for (int i = 0; i < 5000; ++i)
        word += static_cast<char>('a' + i % 26);
    for (const std::string font : {"DejaVu Sans", kFontFile})
    {
        SCOPED_TRACE(font);
        auto* richText = RichTextInFont::create(300, false);
        richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, "Word: ", font, 20));
        richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, word, font, 20));
        ::testing::internal::CaptureStdout();
        richText->formatText();
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(logged, "");
        const std::vector<std::vector<Node*>> rows = richTextRowNodes(richText);
        std::string shown;
        for (const std::vector<Node*>& row : rows)
        {
            float width = 0;
            for (const Node* node : row)
            {
                shown += node->getName();
                width += node->getContentSize().width;
                EXPECT_GT(node->getContentSize().width, 0);
            }
            EXPECT_LE(width, 300);
        }
        EXPECT_EQ(shown, "Word: " + word);
        // Letters are 6 to 19 pixels wide at 20: 300 holds 15 to 50 of them.
        EXPECT_GE(rows.size(), 5000u / 50);
        EXPECT_LE(rows.size(), 5000u / 15 + 1);
    }
}

// Texts in a system font, each whole and split at every character: as high as one line of the font
// per row, a blank one too, with wrapping off and in a 400-wide view; as wide as a label of its
// widest line where no line is split (labels of parts of a line round each on its own); nothing logs.
TEST_F(RichTextFontTest, LineFeedsGiveTheSameRowsWhereverTheTextIsSplit)
{
    const char* const family = "DejaVu Sans";
    const auto labelSize = [family](const std::string& text)
    { return Label::createWithSystemFont(text, family, 20)->getContentSize(); };
    const float line = labelSize("Line one").height;
    ASSERT_EQ(line, 24);
    // As one label: two lines of 24, as wide as "Line one".
    EXPECT_EQ(labelSize("Line one\nLine two"), Size(86, 48));
    const struct
    {
        std::string text;
        int rows;
    } cases[] = {
        {"Line one\nLine two", 2}, {"Para one\n\nPara two", 3}, {"\n", 1}, {"a\nb\nc\nd", 4}, {"\n\nLine two\n", 3},
        {"one\r\ntwo\r\nthree", 3}, {"Para one\r\n\r\nPara two", 3}, {"\r\n", 1},
    };
    for (const auto& richCase : cases)
    {
        float widest = 0;
        for (size_t start = 0; start <= richCase.text.size();)
        {
            const size_t end = std::min(richCase.text.find('\n', start), richCase.text.size());
            // Without the carriage return that ends a Windows line.
            const size_t lineEnd = end > start && richCase.text[end - 1] == '\r' ? end - 1 : end;
            if (lineEnd > start)
                widest = std::max(widest, labelSize(richCase.text.substr(start, lineEnd - start)).width);
            start = end + 1;
        }
        for (const std::vector<std::string>& elements : richTextSplits(richCase.text))
        {
            bool linesWhole = true;
            for (size_t index = 0; index + 1 < elements.size(); ++index)
                linesWhole = linesWhole && (elements[index].back() == '\n' || elements[index + 1].front() == '\n');
            for (const bool wraps : {false, true})
            {
                SCOPED_TRACE(testing::Message() << richCase.text << " in " << elements.size() << " elements from \""
                                                << elements.back() << "\"" << (wraps ? ", wrapped" : ""));
                auto* richText = ui::RichText::create();
                richText->ignoreContentAdaptWithSize(!wraps);
                richText->setContentSize(Size(400, 300));
                for (const std::string& element : elements)
                    richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, element, family, 20));
                ::testing::internal::CaptureStdout();
                richText->formatText();
                EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
                const Size real = richText->getRealSize();
                EXPECT_EQ(real.height, line * static_cast<float>(richCase.rows));
                if (linesWhole)
                {
                    EXPECT_EQ(real.width, widest);
                }
                EXPECT_EQ(richText->getContentSize(), wraps ? Size(400, 300) : real);
            }
        }
    }
}

// Which columns of the bottom-left 320 x 40 pixels a node drawn alone at the origin lights.
std::vector<bool> inkColumns(Node* node)
{
    Director* director = Director::getInstance();
    director->setProjection(Director::Projection::_2D);
    node->setAnchorPoint(Vec2::ZERO);
    node->setPosition(Vec2::ZERO);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    constexpr int kWidth = 320;
    constexpr int kHeight = 40;
    const std::vector<std::uint8_t> rgba = HeadlessGL::readPixels(0, 0, kWidth, kHeight);
    std::vector<bool> columns(kWidth, false);
    for (size_t pixel = 0; pixel * 4 < rgba.size(); ++pixel)
    {
        if (rgba[pixel * 4] > 100)
            columns[pixel % kWidth] = true;
    }
    return columns;
}

// The first lit column after `after`; -1 when none.
int firstInkAfter(const std::vector<bool>& columns, int after)
{
    for (size_t x = static_cast<size_t>(after + 1); x < columns.size(); ++x)
    {
        if (columns[x])
            return static_cast<int>(x);
    }
    return -1;
}

TEST_F(RichTextFontTest, ASpaceEndingATextElementShowsBeforeTheNextOne)
{
    // A family name, no file: system-font labels of the machine's DejaVu Sans.
    const char* const family = "DejaVu Sans";
    const std::vector<bool> name = inkColumns(Label::createWithSystemFont("Alice:", family, 24));
    int colonEnd = -1;
    for (size_t x = 0; x < name.size(); ++x)
        colonEnd = name[x] ? static_cast<int>(x) : colonEnd;
    ASSERT_GT(colonEnd, 0);

    auto* richText = ui::RichText::create();
    richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, "Alice: ", family, 24));
    richText->pushBackElement(ui::RichElementText::create(1, Color3B::WHITE, 255, "hello", family, 24));
    // The container follows the anchor when the text is formatted.
    richText->setAnchorPoint(Vec2::ZERO);
    richText->formatText();
    const int helloInRichText = firstInkAfter(inkColumns(richText), colonEnd);
    const int helloInOneLabel =
        firstInkAfter(inkColumns(Label::createWithSystemFont("Alice: hello", family, 24)), colonEnd);
    ASSERT_GT(helloInRichText, 0);
    EXPECT_GE(helloInRichText - colonEnd, advanceInFont(' ', 24)) << "the space lies between the ink";
    EXPECT_NEAR(helloInRichText, helloInOneLabel, 1) << "as one label shows the line";
}

TEST_F(RichTextTest, AFontNameThatIsNoFileMakesASystemFontLabel)
{
    auto* richText = ui::RichText::create();
    richText->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, "Hi", "no-such-font.ttf", 20));
    richText->formatText();
    ASSERT_EQ(richTextContainer(richText)->getChildrenCount(), 1u);
    EXPECT_GT(richText->getContentSize().width, 0);
}

} // namespace
} // namespace tesmo::test
