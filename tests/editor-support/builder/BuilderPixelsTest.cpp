// A loaded colour layer and a sprite from a sheet draw in place, and where a sequence moves them.

#include "editor-support/builder/BuilderFixtures.h"

#include "support/HeadlessGL.h"

namespace tesmo::test
{
namespace
{

// Draws a red layer and a blue sheet sprite read from one Builder document, and samples pixels at
// their old and new places before and after the sequence that moves both has run.
class BuilderPixelsTest : public BuilderTest
{
};

TEST_F(BuilderPixelsTest, ALayerAndASheetSpriteDrawInPlaceAndWhereTheSequenceMovesThem)
{
    // The whole image is blue, so any part of the frame gives the same colour.
    writePng("sheet.png", 32, 16, {0, 0, 255, 255});
    writePlist("sheet.plist",
               sheetOf(2, ValueMap{{"blue.png", format2Frame("{{0,0},{16,16}}")}}, "sheet.png"));
    CcbiNode layer = ccbiNode("CCLayerColor", {{ccbi::Size, "contentSize", ccbi::size(40, 40)},
                                               {ccbi::Color3, "color", ccbi::color3(255, 0, 0)},
                                               {ccbi::Byte, "opacity", ccbi::byte(255)}});
    // The key 0 is the id of the Move sequence below.
    layer.animated[0] = {
        {"position", ccbi::Position, {{0.0f, ccbi::pair(0, 0)}, {0.5f, ccbi::pair(100, 0)}}}};
    CcbiNode sprite = ccbiNode(
        "CCSprite", {{ccbi::Position, "position", ccbi::position(200, 100)},
                     {ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame("sheet.plist", "blue.png")}});
    sprite.animated[0] = {
        {"position", ccbi::Position, {{0.0f, ccbi::pair(200, 100)}, {0.5f, ccbi::pair(200, 200)}}}};
    CcbiDocument document;
    document.sequences = {CcbiSequence(0.5f, "Move", 0)};
    document.root = ccbiNode("CCNode", {}, {layer, sprite});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    // Shown before Move is started, so the first samples see the base positions.
    show(root);

    EXPECT_EQ(255, HeadlessGL::readPixel(20, 20)[0]);
    EXPECT_EQ(255, HeadlessGL::readPixel(200, 100)[2]);
    // Inside the layer's final area, 100 to 140 across, and still empty now.
    EXPECT_EQ(0, HeadlessGL::readPixel(120, 20)[0]);

    managerOf(root)->runAnimationsForSequenceNamed("Move");
    // At 1/60 s a pass, 45 passes make 0.75 s, beyond the 0.5 s sequence.
    for (int frame = 0; frame < 45; ++frame)
        pass();
    EXPECT_EQ(0, HeadlessGL::readPixel(20, 20)[0]);
    EXPECT_EQ(255, HeadlessGL::readPixel(120, 20)[0]);
    // The old places must be empty too, so a copy left behind would fail.
    EXPECT_EQ(0, HeadlessGL::readPixel(200, 100)[2]);
    EXPECT_EQ(255, HeadlessGL::readPixel(200, 200)[2]);
}

} // namespace
} // namespace tesmo::test
