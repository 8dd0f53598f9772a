// A script that asks again and again for what fails (a damaged font or sound, an armature or
// movement no export has, a tile no tileset holds, a touch event with no touches, a handler number
// the call does not take) hears of it in one line, not one line a call; a damaged file written
// again is named again.

#include "editor-support/studio/ArmatureRuntimeFixtures.h"
#include "platform/ImageFixtures.h"
#include "scripting/ScriptedFileFolder.h"

#include "core/PoolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A name no earlier run of this program used: the lines keyed by names are once per process.
std::string freshName(const std::string& stem)
{
    static int made = 0;
    return stem + "-" + std::to_string(++made);
}

struct Line
{
    std::string text;
    size_t times;
};

// One way to fail: what the test writes first, the call a script makes (each spelling of a name
// put in for "%s" in turn, every round), and the lines it must log, each how often in all.
struct Failure
{
    const char* name;
    std::function<void()> prepare;
    std::string call;
    std::vector<std::string> spellings;
    std::vector<Line> lines;
    // Rewrites the failing file with other bytes that fail too, between the rounds: the file is
    // named again once. Empty where the failure is not a file's.
    std::function<void()> rewrite = {};
};

class FailureNamedOnceBindingsTest : public ScriptedFileFolder
{
protected:
    static constexpr int kRounds = 3;

    void SetUp() override
    {
        ScriptedFileFolder::SetUp();
        run(std::string("font = '") + kFontFile + "'");
    }

    // Runs the failure's rounds (rewriting its file between two of them, where it has one) and
    // gives what they logged.
    std::string logOf(const Failure& failure)
    {
        ::testing::internal::CaptureStdout();
        for (int round = 0; round < kRounds; ++round)
        {
            if (round == 1 && failure.rewrite)
                failure.rewrite();
            for (const std::string& spelling : failure.spellings)
            {
                std::string call = failure.call;
                if (const size_t at = call.find("%s"); at != std::string::npos)
                    call.replace(at, 2, spelling);
                run(call);
            }
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // A map of 4 x 4 cells of 8 x 8 pixels over a 16 x 16 image: GIDs 1 to 4 are tiles.
    void writeMap(const std::string& name, const std::string& orientation)
    {
        std::string cells;
        for (int cell = 0; cell < 16; ++cell)
            cells += std::string(cell == 0 ? "" : ",") + "1";
        writePng("tiles.png", 16, 16);
        writeFile(name, "<?xml version=\"1.0\"?><map version=\"1.0\" " + orientation +
                            " width=\"4\" height=\"4\" tilewidth=\"8\" tileheight=\"8\">"
                            "<tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">"
                            "<image source=\"tiles.png\"/></tileset>"
                            "<layer name=\"ground\" width=\"4\" height=\"4\"><data encoding=\"csv\">" +
                            cells + "</data></layer></map>");
    }
};

TEST_F(FailureNamedOnceBindingsTest, EachFailureAskedForAgainIsNamedOnce)
{
    const std::string hero = freshName("hero");
    const std::string missingArmature = freshName("nobody");
    const std::string missingMovement = freshName("runn");
    const std::string claims = freshName("claims") + ".png";
    // A small picture with a text chunk of the given bytes declaring the most a chunk may hold.
    const auto claimingPng = [](const Bytes& text)
    {
        const Bytes png =
            withChunkAfterHeader(rgbaPng(Bytes(2 * 4, 0x7F), 2, 1), pngChunk("tEXt", text, 0x7FFFFFFF));
        return std::string(png.begin(), png.end());
    };
    // What follows the chunk's own length, type and checksum.
    const auto claimLine = [](const std::string& png)
    {
        return "has a \"tEXt\" chunk at byte 33 declaring 2147483647 bytes, past the " +
               std::to_string(png.size() - kPngAfterHeader - 12) + " left";
    };
    const std::string garbage = "\x13\x37 not a font, a sound or a picture \x01\x02\x03";
    const std::string otherGarbage = "other bytes, as damaged";
    const auto undecodable = [this](const char* askedBy, const std::string& file, const char* failure)
    {
        return std::string(askedBy) + ": \"" + full(file) + "\" " + failure +
               "; it is not tried again until it changes";
    };
    const Failure failures[] = {
        {"damaged font",
         [&] { writeFile("broken.ttf", garbage); },
         "cc.Label:createWithTTF('x', '%s', 20)",
         {"broken.ttf", "./broken.ttf", "fonts/../broken.ttf"},
         {{undecodable("FontFreeType", "broken.ttf", "is not a font FreeType can open"), 2}},
         [&] { writeFile("broken.ttf", otherGarbage); }},
        {"effect of garbage",
         [&] { writeFile("noise.ogg", garbage); },
         "cc.SimpleAudioEngine:getInstance():playEffect('%s')",
         {full("noise.ogg"), full(".") + "/noise.ogg"},
         {{undecodable("SimpleAudioEngine (effect)", "noise.ogg", "cannot be decoded as an effect"), 2}},
         [&] { writeFile("noise.ogg", otherGarbage); }},
        {"empty effect",
         [&] { writeFile("empty.wav", ""); },
         "cc.SimpleAudioEngine:getInstance():playEffect('%s')",
         {"empty.wav"},
         {{undecodable("SimpleAudioEngine (effect)", "empty.wav", "cannot be decoded as an effect"), 1}}},
        // Music asked for again while it is the loaded file is not read again: two files take turns.
        {"text named as music",
         [&]
         {
             writeFile("tune.ogg", "la la la\n");
             writeFile("hum.ogg", garbage);
         },
         "cc.SimpleAudioEngine:getInstance():playMusic('%s')",
         {"tune.ogg", "hum.ogg"},
         {{undecodable("SimpleAudioEngine (music)", "tune.ogg", "cannot be decoded"), 2},
          {undecodable("SimpleAudioEngine (music)", "hum.ogg", "cannot be decoded"), 1}},
         [&] { writeFile("tune.ogg", "la la la la\n"); }},
        // A length field past the file's end: a script loading it in a loop reads it once.
        {"picture whose chunk claims more than the file",
         [&] { writeFile(claims, claimingPng({})); },
         "assert(not cc.Image:new():initWithImageFile('%s'))",
         {claims, "./" + claims},
         {{undecodable("Image", claims, claimLine(claimingPng({})).c_str()), 1},
          {undecodable("Image", claims, claimLine(claimingPng({'x'})).c_str()), 1}},
         [&] { writeFile(claims, claimingPng({'x'})); }},
        {"armature no export has",
         [] {},
         "assert(ccs.Armature:create('%s') == nil)",
         {missingArmature},
         {{"Armature: no loaded export has an armature \"" + missingArmature +
               "\"; none is made (an export loads with "
               "ccs.ArmatureDataManager:getInstance():addArmatureFileInfo)",
           1}}},
        {"movement the armature lacks",
         [&] {
             registerArmature(hero, {{"root", "", {}}}, {movement({.name = "walk", .tracks = {}})});
         },
         "local a = ccs.Armature:create('" + hero +
             "') a:getAnimation():play('%s') "
             "assert(a:getAnimation():getCurrentMovementID() == '')",
         {missingMovement},
         {{"ArmatureAnimation: the armature \"" + hero + "\" has no movement \"" + missingMovement +
               "\"; nothing plays",
           1}}},
        {"tile no tileset holds",
         [&]
         {
             writeMap("ground.tmx", "orientation=\"orthogonal\"");
             run("ground = cc.TMXTiledMap:create('ground.tmx'):getLayer('ground') ground:retain()");
         },
         "ground:setTileGID(%s, {x = 1, y = 1}) assert(ground:getTileGIDAt({x = 1, y = 1}) == 1)",
         {"5", "9", "0x7fffffff"},
         {{"TMXLayer: GID 5 is no tile of the tileset \"tiles\" that the layer \"ground\" draws from; "
           "setTileGID sets no such GID (named once a layer)",
           1}}},
        {"hexagonal map staggered along y",
         [&] { writeMap("hex.tmx", "orientation=\"hexagonal\" staggeraxis=\"y\""); },
         "assert(cc.TMXTiledMap:create('%s'))",
         {"hex.tmx", "./hex.tmx"},
         {{"TMXMapInfo: the map \"" + full("hex.tmx") +
               "\" has the stagger axis \"y\", which is not drawn; its odd columns are drawn half a tile "
               "lower",
           2}},
         [&] { writeMap("hex.tmx", "orientation=\"hexagonal\" staggeraxis=\"y\"  "); }},
        {"touch event made by a script",
         [] {},
         "cc.Director:getInstance():getEventDispatcher():dispatchEvent(cc.EventTouch:new())",
         {""},
         {{"EventDispatcher: a touch event without touches reaches no listener; a script's cc.EventTouch "
           "carries none (touches come from the view: a script calls its own touch handlers instead)",
           1}}},
        {"handler number the call does not take",
         [] {},
         "cc.ScrollView:create():registerScriptHandler(function() end, %s)",
         {"2"},
         {{"cc.ScrollView:registerScriptHandler: handler number 2 is not one it takes (0 scroll, 1 zoom); "
           "nothing is registered",
           1}}},
        // A label kept keeps the font's atlas, which remembers the letters it named.
        {"letter past the first plane",
         [&] { run("keeper = cc.Label:createWithTTF('a', font, 20) keeper:retain()"); },
         "cc.Label:createWithTTF('%s', font, 20):getContentSize()",
         {"\xF0\x9F\x8C\x9D", "a\xF0\x9F\x8C\x9D"},
         {{std::string(
               "Label: can't find letter definition for 1 letter of \"\xF0\x9F\x8C\x9D\" in font \"") +
               kFontFile + "\": U+1F31D",
           1}}},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.name);
        failure.prepare();
        const std::string logged = logOf(failure);
        size_t lines = 0;
        for (const Line& line : failure.lines)
        {
            EXPECT_EQ(occurrences(logged, "tesmo: " + line.text + "\n"), line.times) << logged;
            lines += line.times;
        }
        EXPECT_EQ(occurrences(logged, "\n"), lines) << "no other line: " << logged;
    }
    run("ground:release() keeper:release()");
}

// Each call and number is named once: another number of the same call, or the same number of
// another call, has its own line.
TEST_F(FailureNamedOnceBindingsTest, HandlerNumbersAreNamedOncePerCallAndNumber)
{
    ::testing::internal::CaptureStdout();
    run("for round = 1, 3 do "
        "  cc.ScrollView:create():registerScriptHandler(function() end, 2) "
        "  cc.ScrollView:create():registerScriptHandler(function() end, 5) "
        "  cc.ScrollView:create():unregisterScriptHandler(2) "
        "end");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged,
              "tesmo: cc.ScrollView:registerScriptHandler: handler number 2 is not one it takes (0 scroll, "
              "1 zoom); nothing is registered\n"
              "tesmo: cc.ScrollView:registerScriptHandler: handler number 5 is not one it takes (0 scroll, "
              "1 zoom); nothing is registered\n"
              "tesmo: cc.ScrollView:unregisterScriptHandler: handler number 2 is not one it takes (0 "
              "scroll, 1 zoom); nothing is removed\n");
}

// An export that cannot be read is tried again by every call that loads it, and the line says so.
TEST_F(FailureNamedOnceBindingsTest, AnUnreadableExportSaysALaterCallReadsItAgain)
{
    writeFile("empty.ExportJson", "");
    ::testing::internal::CaptureStdout();
    run("for round = 1, 2 do ccs.ArmatureDataManager:getInstance():addArmatureFileInfo('empty.ExportJson') "
        "end");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(logged,
                          "tesmo: DataReaderHelper: \"empty.ExportJson\" cannot be read (missing or empty); "
                          "nothing of it is loaded, and a later call loading it reads it again\n"),
              2u)
        << logged;
}

} // namespace
} // namespace tesmo::test
