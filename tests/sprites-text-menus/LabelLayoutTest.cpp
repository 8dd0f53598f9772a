/*
 * Checks where labels place their letters and how wide and high the result is. Most tests use the
 * box font of LabelFixtures.h, whose fixed advances let positions be worked out by hand; TrueType
 * and system-font results are compared with other labels or with the font's own advance. Setters
 * only record a value, and asking for the content size, updating or drawing lays the text out, so
 * tests ask for the size before they read letter records. Further tests cover refused and extreme
 * values, suffix widths, trailing spaces and the log lines about letters a font lacks.
 */
#include "core/StringUtils.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "sprites-text-menus/LabelTextFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// One text with its settings and the layout expected from it. Indexes and counts are in UTF-16
// units of the laid-out text, so line feeds count, also those put in by wrapping.
struct LayoutCase
{
    const char* name;
    std::string text;
    std::function<void(Label*)> settings;
    // Length of the laid-out text: "cdecd" cut into three lines holds two added line feeds and
    // counts 7.
    int length;
    int lines;
    // Letter records up to the last line that fits, line feeds included. Of "c\nd\ne" in a box two
    // lines high, 4 are shown.
    int shown;
    Size content;
    // Expected record positions (index, x, y); y below 0 is not checked.
    std::vector<std::tuple<int, float, float>> positions;
    // The text as laid out, when it differs from the source text.
    std::string laidOut;
};

const auto kNoSettings = [](Label*) {};

// A glyph's top is one below its line's top and a line is 12 high, so y is 11 on the last line, 23
// on the one above it and 35 on the third from the bottom. Without kerning, x is 10 times the
// letter's place in its line.
const std::vector<LayoutCase> kLayoutCases = {
    {"empty text", "", kNoSettings, 0, 0, 0, Size(0, 0), {}, ""},
    {"trailing line feed adds no line", "a\n", kNoSettings, 2, 1, 2, Size(10, 12), {{0, 0, 11}}, ""},
    {"two lines", "a\nb", kNoSettings, 3, 2, 3, Size(10, 24), {{0, 0, 23}, {2, 0, 11}}, ""},
    // A carriage return before a line feed is part of the line end: laid out as the line feed alone.
    {"a carriage return and line feed end one line", "c\r\nd", kNoSettings, 3, 2, 3, Size(10, 24),
     {{0, 0, 23}, {2, 0, 11}}, "c\nd"},
    {"a trailing carriage return and line feed add no line", "c\r\n", kNoSettings, 2, 1, 2, Size(10, 12),
     {{0, 0, 11}}, "c\n"},
    {"a blank line of carriage returns and line feeds", "c\r\n\r\nd", kNoSettings, 4, 3, 4, Size(10, 36),
     {{0, 0, 35}, {3, 0, 11}}, "c\n\nd"},
    // Alone it ends no line: a letter the font lacks, taking no room.
    {"a carriage return alone is a missing letter", "c\rd", kNoSettings, 3, 1, 3, Size(20, 12), {{2, 10, 11}},
     ""},
    {"one line", "cde", kNoSettings, 3, 1, 3, Size(30, 12), {{0, 0, 11}, {1, 10, 11}, {2, 20, 11}}, ""},
    {"box two lines high shows two of three", "c\nd\ne", [](Label* l) { l->setDimensions(0, 24); }, 5, 3, 4,
     Size(10, 24), {{0, 0, 23}, {2, 0, 11}}, ""},
    {"vertical centre centres the block", "c\nd",
     [](Label* l)
     {
         // The two lines take 24 of the 48, which leaves 12 below them: the tops move from 23 and
         // 11 to 35 and 23.
         l->setDimensions(0, 48);
         l->setVerticalAlignment(TextVAlignment::CENTER);
     },
     3, 2, 3, Size(10, 48), {{0, 0, 35}, {2, 0, 23}}, ""},
    {"right-aligned lines end on the content width", "cd\ne",
     [](Label* l)
     {
         // "cd" is 20 wide and starts at 50 - 20 = 30; "e" starts at 40. Its index is 3 because
         // the line feed is 2.
         l->setDimensions(50, 0);
         l->setHorizontalAlignment(TextHAlignment::RIGHT);
     },
     4, 2, 4, Size(50, 24), {{0, 30, -1}, {1, 40, -1}, {3, 40, -1}}, ""},
    {"centred lines", "cd\ne", [](Label* l) { l->setAlignment(TextHAlignment::CENTER); }, 4, 2, 4, Size(20, 24),
     {{0, 0, -1}, {3, 5, -1}}, ""},
    {"a wrap drops the trailing space", "cd ee", [](Label* l) { l->setMaxLineWidth(25); }, 5, 2, 5, Size(20, 24),
     {{3, 0, 11}, {4, 10, 11}}, "cd\nee"},
    {"break-anywhere cuts a long word", "cdecd",
     [](Label* l)
     {
         // A third letter would end at 30, past 25, so each line takes two. With the added line
         // feeds, the second line starts at index 3 and the third at 6.
         l->setMaxLineWidth(25);
         l->setLineBreakWithoutSpace(true);
     },
     7, 3, 7, Size(20, 36), {{3, 0, 23}, {6, 0, 11}}, "cd\nec\nd"},
    {"without break-anywhere a long word overflows whole", "cdecd", [](Label* l) { l->setMaxLineWidth(25); }, 5, 1,
     5, Size(50, 12), {{4, 40, 11}}, ""},
    {"a letter wider than the width stays alone", "cd",
     [](Label* l)
     {
         // Even one letter of 10 doesn't fit into 5. It is placed all the same, since breaking
         // before a line's first letter would never get any further.
         l->setMaxLineWidth(5);
         l->setLineBreakWithoutSpace(true);
     },
     3, 2, 3, Size(10, 24), {{0, 0, 23}, {2, 0, 11}}, "c\nd"},
    {"CJK then Latin is a word boundary", "\xE4\xB8\x80" "cd", [](Label* l) { l->setMaxLineWidth(15); }, 4, 2, 4,
     Size(20, 24), {{2, 0, 11}, {3, 10, 11}}, "\xE4\xB8\x80\ncd"},
    {"the kerning pair moves the pen between its letters", "abc", kNoSettings, 3, 1, 3, Size(27, 12),
     {{0, 0, 11}, {1, 7, 11}, {2, 17, 11}}, ""},
    {"additional kerning widens every advance", "cde", [](Label* l) { l->setAdditionalKerning(2); }, 3, 1, 3,
     Size(36, 12), {{1, 12, 11}, {2, 24, 11}}, ""},
    {"a missing letter takes no room", "c~d", kNoSettings, 3, 1, 3, Size(20, 12), {{2, 10, 11}}, ""},
    {"a trailing space takes its advance", "cd ", kNoSettings, 3, 1, 3, Size(30, 12), {{2, 20, 11}}, ""},
    {"a space alone takes its advance", " ", kNoSettings, 1, 1, 1, Size(10, 12), {{0, 0, 11}}, ""},
    {"the last line of a wrapped text keeps its trailing space", "cd ee ", [](Label* l) { l->setMaxLineWidth(35); },
     6, 2, 6, Size(30, 24), {{3, 0, 11}, {5, 20, 11}}, "cd\nee "},
};

class LabelLayoutTest : public LabelTest
{
};

TEST_F(LabelLayoutTest, LaysOutEachCaseOfTheTable)
{
    for (const LayoutCase& c : kLayoutCases)
    {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithBMFont(fntFile, c.text);
        ASSERT_NE(label, nullptr);
        // The settings are applied before the first request for the size, so the text is laid out
        // once with them in place.
        c.settings(label);
        // This request lays the text out; the counts and records checked below are filled in by
        // it.
        const Size content = label->getContentSize();
        EXPECT_EQ(label->getStringLength(), c.length);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_EQ(label->getShownLetterCount(), c.shown);
        EXPECT_FLOAT_EQ(content.width, c.content.width);
        EXPECT_FLOAT_EQ(content.height, c.content.height);
        for (const auto& [index, x, y] : c.positions)
        {
            // Stops before the access below could read past the records.
            ASSERT_LT(static_cast<size_t>(index), label->getLetterInfos().size());
            const Label::LetterInfo& info = label->getLetterInfos()[static_cast<size_t>(index)];
            EXPECT_FLOAT_EQ(info.position.x, x) << "letter " << index;
            if (y >= 0)
            {
                EXPECT_FLOAT_EQ(info.position.y, y) << "letter " << index;
            }
        }
        // An empty field means that the text is laid out as given. For the empty text both are
        // empty, so the rule holds there too.
        const std::string laidOut = c.laidOut.empty() ? c.text : c.laidOut;
        // The description shows the text with wrapping applied, while getString returns what was
        // set.
        EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = '" + laidOut + "'>");
        EXPECT_EQ(label->getString(), c.text) << "the source text stays";
    }
}

TEST_F(LabelLayoutTest, SettersMarkContentDirtyOnlyForNewValues)
{
    // The dirty flag is protected, so a ProbeLabel is needed to read it.
    ProbeLabel* label = ProbeLabel::make();
    ASSERT_TRUE(label->setBMFontFilePath(fntFile));
    label->setString("cd");
    // Laying out clears the flag, which gives the calls below a clean start.
    label->getContentSize();
    ASSERT_FALSE(label->contentDirty());

    // None of these four calls may mark the content dirty, or the label would be laid out again
    // for nothing.
    label->setString("cd");
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    label->setLineBreakWithoutSpace(false);
    label->setClipMarginEnabled(true);
    EXPECT_FALSE(label->contentDirty()) << "same values";

    label->setDimensions(40, 0);
    // The line width of 10 is set but has no say while the label has a width of its own, so 40 is
    // reported.
    label->setMaxLineWidth(10);
    EXPECT_EQ(label->getMaxLineWidth(), 40u) << "a label width wins";
    EXPECT_EQ(label->getWidth(), 40u);
    // Changes the height alone; the width of 40 set above stays.
    label->setHeight(30);
    EXPECT_EQ(label->getDimensions().width, 40.0f);
    EXPECT_EQ(label->getDimensions().height, 30.0f);
}

TEST_F(LabelLayoutTest, OutOfRangeSettingsAreClampedOrRefusedAndNeverCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite, so a test for infinity lets it through, yet adding it to itself overflows a float.
    const float huge = 3.0e38f;
    struct Extreme
    {
        const char* name;
        std::function<void(Label*)> apply;
    };
    // 4294967295 is the largest 32-bit unsigned value. Adding to it as an integer would wrap round
    // to a small number.
    const std::vector<Extreme> extremes = {
        {"largest dimensions", [](Label* l) { l->setDimensions(4294967295u, 4294967295u); }},
        {"largest width only", [](Label* l) { l->setDimensions(4294967295u, 0); }},
        {"largest height, centred", [](Label* l)
         {
             l->setDimensions(0, 4294967295u);
             l->setVerticalAlignment(TextVAlignment::CENTER);
         }},
        {"largest line width", [](Label* l) { l->setMaxLineWidth(4294967295u); }},
        {"NaN line height", [nan](Label* l) { l->setLineHeight(nan); }},
        {"huge line height", [huge](Label* l) { l->setLineHeight(huge); }},
        {"negative line height", [](Label* l) { l->setLineHeight(-50); }},
        {"NaN kerning", [nan](Label* l) { l->setAdditionalKerning(nan); }},
        {"huge kerning", [huge](Label* l) { l->setAdditionalKerning(huge); }},
        {"negative huge kerning", [huge](Label* l) { l->setAdditionalKerning(-huge); }},
        {"unknown alignments", [](Label* l)
         { l->setAlignment(static_cast<TextHAlignment>(7), static_cast<TextVAlignment>(-3)); }},
        {"small width, break anywhere", [](Label* l)
         {
             // Narrower than any of the font's letters, so each line is too small for what it has
             // to hold.
             l->setMaxLineWidth(1);
             l->setLineBreakWithoutSpace(true);
         }},
    };
    for (const Extreme& extreme : extremes)
    {
        SCOPED_TRACE(extreme.name);
        Label* label = Label::createWithBMFont(fntFile, "ab cd\n\xE4\xB8\x80" "e \xFF\n");
        ASSERT_NE(label, nullptr);
        // Replaces a text that isn't valid UTF-8 (it holds the byte FF) with one that is, covering
        // a kerning pair, a space, a line feed and a CJK letter.
        label->setString("ab cd\n\xE4\xB8\x80" "ef ghij");
        extreme.apply(label);
        // No result is compared: the case passes when the layout and the drawing come to an end.
        // The small area read back doesn't limit what is drawn.
        label->getContentSize();
        drawAndRead(label, 0, 0, 4, 4);
    }

    Label* label = Label::createWithBMFont(fntFile, "c\nd");
    label->setLineHeight(-5);
    EXPECT_EQ(label->getLineHeight(), 0.0f) << "a negative line height counts as 0";
    label->setLineHeight(std::numeric_limits<float>::quiet_NaN());
    // The 0 here is the one left by the negative value before; NaN itself changes nothing.
    EXPECT_EQ(label->getLineHeight(), 0.0f) << "NaN is refused";
    label->setAdditionalKerning(std::numeric_limits<float>::infinity());
    EXPECT_EQ(label->getAdditionalKerning(), 0.0f);
    // A size that isn't a number, is negative or is far too large is refused, so the size is still
    // 12 after all three calls.
    label->setSystemFontSize(std::numeric_limits<float>::quiet_NaN());
    label->setSystemFontSize(-3);
    label->setSystemFontSize(1.0e30f);
    EXPECT_EQ(label->getSystemFontSize(), 12.0f);
}

// Three lines in every kind of label, each as high as the kind's line: 12 for the bitmap font, 10 for
// the char map's cells, the font's own line for TrueType and 24 for the system font at size 20.
TEST_F(LabelLayoutTest, EveryKindOfLabelShowsThreeLinesForTextWithWindowsLineEnds)
{
    writePng("cells.png", 100, 10);
    Label* trueType = Label::createWithTTF("one\r\ntwo\r\nthree", kFontFile, 20);
    ASSERT_NE(trueType, nullptr);
    Label* charMap = Label::createWithCharMap("cells.png", 10, 10, '0');
    ASSERT_NE(charMap, nullptr);
    // A char map label is made without a text, so it is set here. Its widest line is "12", two
    // cells of 10.
    charMap->setString("0\r\n12\r\n3");
    // "three" is the widest line: 5 * 10 = 50 by 3 * 12 = 36 in the bitmap font. For the TrueType
    // and system fonts its width is measured with a label of that word alone, so a carriage return
    // that took up room would show as a wider label.
    const struct
    {
        const char* kind;
        Label* label;
        Size size;
    } cases[] = {
        {"bitmap font", Label::createWithBMFont(fntFile, "one\r\ntwo\r\nthree"), Size(50, 36)},
        {"char map", charMap, Size(20, 30)},
        {"TrueType", trueType,
         Size(Label::createWithTTF("three", kFontFile, 20)->getContentSize().width,
              3 * trueType->getLineHeight())},
        {"system font", Label::createWithSystemFont("one\r\ntwo\r\nthree", "DejaVu Sans", 20),
         Size(Label::createWithSystemFont("three", "DejaVu Sans", 20)->getContentSize().width, 72)},
    };
    for (const auto& labelCase : cases)
    {
        SCOPED_TRACE(labelCase.kind);
        ASSERT_NE(labelCase.label, nullptr);
        EXPECT_EQ(labelCase.label->getContentSize(), labelCase.size);
        EXPECT_EQ(labelCase.label->getStringNumLines(), 3);
    }
}

TEST_F(LabelLayoutTest, InvalidUtf8KeepsThePreviousTextShown)
{
    Label* label = Label::createWithBMFont(fntFile, "cd");
    // Lays out the valid text first, so that there is a previous layout to fall back on.
    label->getContentSize();
    // C3 announces a second byte that never comes. getString returns the broken text as given,
    // while the length and the description still tell of "cd".
    label->setString("c\xC3");
    EXPECT_EQ(label->getString(), "c\xC3");
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = 'cd'>");
}

TEST_F(LabelLayoutTest, TheClipMarginTrimsWholePointsOffATrueTypeLabel)
{
    Label* plain = Label::createWithTTF("ace", kFontFile, 24);
    Label* clipped = Label::createWithTTF("ace", kFontFile, 24);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(clipped, nullptr);
    clipped->setClipMarginEnabled(true);
    // Lays the label out with the margin setting in force before its height is read.
    clipped->updateContent();
    const float full = plain->getContentSize().height;
    const float trimmed = clipped->getContentSize().height;
    EXPECT_LT(trimmed, full);
    // A number equal to its own truncation has no fraction.
    EXPECT_FLOAT_EQ(full - trimmed, std::trunc(full - trimmed)) << "whole points";

    Label* bitmap = Label::createWithBMFont(fntFile, "cd");
    bitmap->setClipMarginEnabled(true);
    EXPECT_FLOAT_EQ(bitmap->getContentSize().height, 12.0f) << "only TrueType labels clip";
}

TEST_F(LabelLayoutTest, ADistanceFieldLabelScalesItsGlyphsToTheFontSize)
{
    // The last argument turns the distance field on.
    Label* label = Label::createWithTTF(TTFConfig(kFontFile, 25, GlyphCollection::DYNAMIC, {}, true), "Hi");
    ASSERT_NE(label, nullptr);
    // The glyphs are kept at twice this size, so the node is scaled by 25 / 50 = 0.5. The label's
    // own getScaleX divides that factor out again and reports 1.
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    label->setScale(2.0f);
    // The label's scale is multiplied by the font's: 2 * 0.5 = 1 on the node, while the label
    // reports 2.
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);

    Label* plain = Label::createWithTTF("Hi", kFontFile, 25);
    ASSERT_NE(plain, nullptr);
    plain->setScale(3.0f);
    // A glow needs a distance field, so this changes the font configuration and with it the node's
    // scale.
    plain->enableGlow(Color4B::YELLOW);
    EXPECT_TRUE(plain->getTTFConfig().distanceFieldEnabled);
    // Had the earlier scale of 3 been kept, the node would stand at 1.5.
    EXPECT_FLOAT_EQ(plain->Node::getScaleX(), 0.5f) << "the font scale replaces the earlier scale";
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1.0f);
}

TEST_F(LabelLayoutTest, FontSizesBelowOneAreRefusedAndResetTheLabel)
{
    for (const int size : {0, -4})
    {
        // Both ways of making a TrueType label have to refuse the size, by configuration and by
        // font name.
        EXPECT_EQ(Label::createWithTTF(TTFConfig(kFontFile, size), "x"), nullptr) << size;
        EXPECT_EQ(Label::createWithTTF("x", kFontFile, static_cast<float>(size)), nullptr) << size;
    }
    EXPECT_EQ(Label::createWithTTF("x", kFontFile, std::numeric_limits<float>::quiet_NaN()), nullptr);
    // The counterpart: a size of 1 or more is accepted and kept unchanged, also with a distance
    // field.
    EXPECT_EQ(Label::createWithTTF(TTFConfig(kFontFile, 25, GlyphCollection::DYNAMIC, {}, true), "x", TextHAlignment::LEFT)
                  ->getTTFConfig()
                  .fontSize,
              25);

    Label* label = Label::createWithTTF("x", kFontFile, 20);
    // A colour other than the default, so that the reset below can be seen.
    label->setTextColor(Color4B::RED);
    // A refused configuration doesn't leave the old font in place. The label loses its atlas,
    // colour and font kind, so a caller who gets false has to set it up again.
    EXPECT_FALSE(label->setTTFConfig(TTFConfig(kFontFile, 0)));
    EXPECT_EQ(label->getFontKind(), LabelFontKind::STRING_TEXTURE);
    EXPECT_EQ(label->getTextColor(), Color4B::WHITE) << "the label is reset";
    EXPECT_EQ(label->getFontAtlas(), nullptr);
}

TEST_F(LabelLayoutTest, SuffixWidthsAreTheWidthsOfTheSuffixesOwnLabels)
{
    // Kerning pairs, a last glyph wider than its advance, line feeds inside and at the end, a
    // letter the font lacks and a character past the basic plane.
    const std::u16string texts[] = {u"AVAWAY To.\nWAVE fj", u"ab\n\nlonger line\nx\n\n",
                                    u"W\u4E00A\U0001F600f", u"\n", u""};
    for (const std::u16string& text : texts)
    {
        std::string utf8;
        ASSERT_TRUE(StringUtils::UTF16ToUTF8(text, utf8));
        SCOPED_TRACE(utf8);
        Label* whole = Label::createWithTTF(utf8, kFontFile, 20);
        ASSERT_NE(whole, nullptr);
        // Entry i is the width of the text from UTF-16 unit i to its end.
        const std::vector<float> widths = LabelTextFormatter::suffixWidths(whole);
        // One more than the units: the last entry is for the empty suffix.
        ASSERT_EQ(widths.size(), text.size() + 1);
        for (size_t start = 0; start <= text.size(); ++start)
        {
            std::string suffix;
            if (!StringUtils::UTF16ToUTF8(text.substr(start), suffix))
                continue; // the second half of a surrogate pair
            Label* label = Label::createWithTTF(suffix, kFontFile, 20);
            ASSERT_NE(label, nullptr);
            // Compared without tolerance: callers may use an entry in place of measuring a label.
            EXPECT_EQ(widths[start], label->getContentSize().width) << "from unit " << start;
        }
    }
    // An empty result means that widths aren't offered for the label: here for a bitmap font, for
    // a label with a width of its own and for one with additional kerning.
    EXPECT_TRUE(LabelTextFormatter::suffixWidths(Label::createWithBMFont(fntFile, "ab")).empty());
    EXPECT_TRUE(LabelTextFormatter::suffixWidths(Label::createWithTTF("ab", kFontFile, 20, Size(100, 0))).empty());
    Label* kerned = Label::createWithTTF("ab", kFontFile, 20);
    kerned->setAdditionalKerning(1.5f);
    EXPECT_TRUE(LabelTextFormatter::suffixWidths(kerned).empty());
}

TEST_F(LabelLayoutTest, TrailingSpacesTakeTheirAdvanceInEveryFontKind)
{
    // 16 x 6 cells of 8 x 12 from " " on.
    writePng("cells.png", 128, 72);
    // The system font gets the path of the same font file, so the space advance read below holds
    // for both kinds.
    const std::string fontPath = (folder / kFontFile).string();
    const float trueTypeSpace = advanceInFont(' ', 24);
    // Wider than the largest tolerance allowed for one space, so a dropped space can't pass as
    // rounding.
    ASSERT_GT(trueTypeSpace, 1.0f);
    struct Case
    {
        const char* kind;
        std::function<Label*(const std::string&)> make;
        std::string text;
        // Advance expected for one space.
        float space;
        // TrueType glyphs advance by whole pixels, each rounded; a system-font bitmap is whole
        // pixels wide, rounded once.
        float roundingPerSpace;
        float roundingOnce;
    };
    // The char map's maker ignores its text, because such a label is created without one.
    const Case cases[] = {
        {"TrueType", [&](const std::string& t) { return Label::createWithTTF(t, kFontFile, 24); }, "Alice:",
         trueTypeSpace, 0.5f, 0},
        {"system font", [&](const std::string& t) { return Label::createWithSystemFont(t, fontPath, 24); }, "Alice:",
         trueTypeSpace, 0, 1.0f},
        {"bitmap font", [&](const std::string& t) { return Label::createWithBMFont(fntFile, t); }, "alice", 10, 0, 0},
        {"char map", [&](const std::string&) { return Label::createWithCharMap("cells.png", 8, 12, ' '); },
         "Alice:", 8, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const auto widthOf = [&](const std::string& text)
        {
            Label* label = c.make(text);
            EXPECT_NE(label, nullptr);
            // A width of -1 fails the check that the bare text is wider than 0, and the null label
            // is never used.
            if (label == nullptr)
                return -1.0f;
            // Needed for the char map; the other kinds already hold this text.
            label->setString(text);
            return label->getContentSize().width;
        };
        // Three spaces may be off by 3 * 0.5 = 1.5 in TrueType, but by 1 in a system font, whose
        // width is rounded once.
        const auto within = [&](int spaces) { return c.roundingPerSpace * static_cast<float>(spaces) + c.roundingOnce; };
        const float bare = widthOf(c.text);
        EXPECT_GT(bare, 0.0f);
        EXPECT_NEAR(widthOf(c.text + " ") - bare, c.space, within(1));
        EXPECT_NEAR(widthOf(c.text + "   ") - bare, 3 * c.space, within(3));
        EXPECT_NEAR(widthOf(" "), c.space, within(1)) << "a space alone";
        // Both lines hold the same text, so the first one with its space is the widest and sets
        // the label's width.
        EXPECT_NEAR(widthOf(c.text + " \n" + c.text) - bare, c.space, within(1)) << "before a line feed";
    }
}

// Counts the places where the part occurs without overlap, going on after the end of each find.
// The part must not be empty, or the search would stay where it is.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A layout names the letters its font lacks in one line, and only when one of them is new to
// that font: laying the labels out again says nothing more.
TEST_F(LabelLayoutTest, MissingLettersAreNamedInOneLineWhenOneIsNewToTheFont)
{
    // The box font has lower-case letters only; a copy of it is another font.
    writeFile("copy.fnt", FileUtils::getInstance()->getStringFromFile(fntFile));
    ::testing::internal::CaptureStdout();
    // "A" comes twice but is named once, so the line speaks of two letters.
    Label* first = Label::createWithBMFont(fntFile, "aAbBA");
    // "B" and "A" were named for the first label, but "C" is new, and that brings out a line with
    // all three in the order of the text.
    Label* second = Label::createWithBMFont(fntFile, "BCAc");
    Label* other = Label::createWithBMFont("copy.fnt", "A");
    for (int layout = 0; layout < 3; ++layout)
        for (Label* label : {first, second, other})
        {
            // A new width in each round (100, 101, 102) makes the label lay itself out again; an
            // unchanged one would be ignored.
            label->setWidth(100u + static_cast<unsigned>(layout));
            label->getContentSize();
        }
    const std::string logged = ::testing::internal::GetCapturedStdout();
    const std::string box = "font \"" + fntFile + "\"";
    // Three labels laid out three times make nine layouts, of which only the first of each label
    // writes a line.
    EXPECT_EQ(countOf(logged, "can't find letter definition"), 3u) << logged;
    EXPECT_EQ(countOf(logged, "tesmo: Label: can't find letter definition for 2 letters of \"aAbBA\" in " +
                                  box + ": 'A', 'B'\n"),
              1u)
        << logged;
    EXPECT_EQ(countOf(logged, "tesmo: Label: can't find letter definition for 3 letters of \"BCAc\" in " +
                                  box + ": 'B', 'C', 'A'\n"),
              1u)
        << logged;
    EXPECT_EQ(countOf(logged, "tesmo: Label: can't find letter definition for 1 letter of \"A\" in font "
                              "\"copy.fnt\": 'A'\n"),
              1u)
        << logged;
}

// UTF-8 of a code point below U+10000 at or above U+0800.
std::string threeByteUtf8(char32_t codePoint)
{
    // The code's bits are split 4, 6 and 6. U+4E00 gives E4, B8 and 80, the bytes written out in
    // the layout table.
    return {static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
            static_cast<char>(0x80 | (codePoint & 0x3F))};
}

// Five labels of 2,000 letters the font lacks, each its own letters, write five lines, each
// counting its own label's letters and naming its first ones; a label whose letters were all named
// before writes none.
TEST_F(LabelLayoutTest, ThousandsOfMissingLettersWriteOneLineALabel)
{
    constexpr int kLabels = 5;
    constexpr int kMissing = 2000;
    // Label n starts 2000 * n code points after U+4E00, so no two labels share a letter the font
    // lacks.
    const auto textOf = [](int label)
    {
        std::string text = "a";
        for (int letter = 0; letter < kMissing; ++letter)
            text += threeByteUtf8(static_cast<char32_t>(0x4E00 + label * kMissing + letter));
        return text;
    };
    ::testing::internal::CaptureStdout();
    for (int label = 0; label < kLabels; ++label)
        Label::createWithBMFont(fntFile, textOf(label))->getContentSize();
    // The same text as the second label's. Its letters are known to be absent by now, so the count
    // of five lines below must not grow.
    Label::createWithBMFont(fntFile, textOf(1))->getContentSize();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Counting line ends also shows that nothing else was written. The message is cut short
    // because the whole log could be very long.
    EXPECT_EQ(countOf(logged, "\n"), static_cast<size_t>(kLabels)) << logged.substr(0, 2000);

    // The second label's line: "a" and its first 23 letters of the text, its first five letters.
    std::string shownText = "a";
    // The second label is the one checked because the first holds U+4E00, which the box font has,
    // and so lacks one letter less than 2000.
    for (int letter = 0; letter < 23; ++letter)
        shownText += threeByteUtf8(static_cast<char32_t>(0x4E00 + kMissing + letter));
    std::string shownLetters;
    for (int letter = 0; letter < 5; ++letter)
        shownLetters += (letter == 0 ? "'" : ", '") +
                        threeByteUtf8(static_cast<char32_t>(0x4E00 + kMissing + letter)) + "'";
    // The text is cut after 24 letters, and five letters are named, which leaves 2000 - 5 = 1995.
    EXPECT_EQ(countOf(logged, "tesmo: Label: can't find letter definition for 2000 letters of \"" +
                                  shownText + "...\" in font \"" + fntFile + "\": " + shownLetters +
                                  " and 1995 more\n"),
              1u)
        << logged.substr(0, 2000);
}

} // namespace
} // namespace tesmo::test
