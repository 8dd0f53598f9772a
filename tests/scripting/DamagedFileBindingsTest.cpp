// Every reader of a file a game names, asked again and again for a file that is there but cannot
// be used, names it in one line with the reason (most read it once, not again until it changes);
// a file written again, still damaged, is named again once; a repaired file loads with no line.
// A new reader is one row of the table. Every reader the engine registers walks each way a file
// arrives broken and is mended (cut short and completed in place, empty, a folder, refused for the
// reader's own reason, repaired with the damaged file's size and time), one row a reader.

#include "3d/ModelFixtures.h"
#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"
#include "platform/FileReader.h"
#include "scripting/ScriptedFileFolder.h"
#include "support/CcbiWriter.h"
#include "support/FileOpenings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tesmo::test::damaged_files
{
namespace
{

// A mono 16-bit WAV of that many silent samples at 8 kHz.
std::string wav(uint32_t samples)
{
    std::string bytes;
    // Writes the low byte first, as WAV files store numbers: 8000, which is 0x1F40, becomes 40 1F
    // 00 00.
    const auto u32 = [&](uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    };
    const auto u16 = [&](uint16_t value)
    {
        bytes.push_back(static_cast<char>(value & 0xff));
        bytes.push_back(static_cast<char>(value >> 8));
    };
    bytes += "RIFF";
    // This size counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk, 8 of
    // the data chunk's head, then two bytes a sample. For 800 samples it is 1636, and the whole
    // file has 1644 bytes.
    u32(36 + samples * 2);
    bytes += "WAVEfmt ";
    // The format chunk has 16 bytes: 1 for plain PCM, 1 channel, 8000 samples a second, 16000
    // bytes a second (8000 times 2), 2 bytes a sample frame and 16 bits a sample. The rates have
    // to agree with each other if either changes.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    bytes += "data";
    // The length has to equal the number of bytes appended below, or the intact sound would itself
    // be a damaged one.
    u32(samples * 2);
    bytes.append(samples * 2, '\0');
    return bytes;
}

// A map of 2 x 2 cells of 8 x 8 pixels drawing from "tiles.png".
std::string mapText(const std::string& layerName)
{
    // The tileset starts at number 1, so the four cells of value 1 all show its first tile. The
    // layer's name is put in unescaped and has to be valid inside an XML attribute.
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" "
           "tileheight=\"8\"><image source=\"tiles.png\"/></tileset><layer name=\"" +
           layerName + "\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>";
}

// The body is put in as it stands, so it has to be pairs of a key element and a value element,
// already escaped.
std::string propertyList(const std::string& dictionaryBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictionaryBody +
           "</dict></plist>";
}

// A sheet of the one frame "damaged-sheet-hero.png" on "tiles.png".
std::string sheetText()
{
    // The frame covers the top left quarter of the 16 x 16 picture that SetUp writes. The frame's
    // name is the one that the animation list refers to and that the scripts look up.
    return propertyList(
        "<key>frames</key><dict><key>damaged-sheet-hero.png</key><dict>"
        "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>tiles.png</string></dict>");
}

// The animation "damaged-walk" of the one frame of that sheet.
std::string animationListText()
{
    // The list names its sheet, "damaged-sheet.plist", so an intact list loads only where an
    // intact sheet of that name lies in the folder. The tests have to provide one before they
    // expect the animation.
    return propertyList(
        "<key>animations</key><dict><key>damaged-walk</key><dict><key>frames</key><array>"
        "<string>damaged-sheet-hero.png</string></array><key>delay</key><real>0.1</real></dict>"
        "</dict><key>properties</key><dict><key>format</key><integer>1</integer>"
        "<key>spritesheets</key><array><string>damaged-sheet.plist</string></array></dict>");
}

std::string particleText()
{
    return propertyList("<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
                        "<key>particleLifespan</key><real>1</real><key>emitterType</key><integer>0</integer>"
                        "<key>textureFileName</key><string>tiles.png</string>");
}

// The first character, 48, is "0", which is the text the label calls ask for. This format spells
// its key "textureFilename", while the sheets and particles here spell theirs "textureFileName".
std::string charMapText()
{
    return propertyList("<key>textureFilename</key><string>tiles.png</string><key>itemWidth</key>"
                        "<integer>8</integer><key>itemHeight</key><integer>8</integer><key>firstChar</key>"
                        "<integer>48</integer>");
}

// The one letter has the code 65, "A", which is the text the label of the row asks for. The page
// size of 16 x 16 is that of "tiles.png".
std::string bitmapFontText()
{
    return "info face=\"Tiles\" size=8\ncommon lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
           "page id=0 file=\"tiles.png\"\nchars count=1\n"
           "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
}

// Faces count vertices from 1, so "f 1 2 3" uses the three above it. With only one vertex line the
// same face would point at vertices that do not exist, which is how the damaged form of this model
// is made.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One reader: the file it reads, the call a game makes (the file's spelling put in for "%s";
// true when it loaded), two damaged forms and the repaired one, and the start of the one line a
// damaged file gets (after "tesmo: ").
struct Reader
{
    // Only labels failures; nothing is looked up by it.
    const char* name;
    // Relative to the test's folder. The rows use different names because they share the folder
    // and the engine's caches.
    std::string file;
    // Must hold "%s" at least once, since the replacement throws when it is not found, and only
    // the first one is replaced. A call that does not name the file itself carries it in a Lua
    // comment.
    std::string call;
    // May be empty, as for the shader, where a file without bytes is the damage.
    std::string damaged;
    // May equal the first damaged form, since writing the file again already counts as a change.
    std::string damagedAgain;
    // Empty means that the repaired file is a picture, which the test draws instead of writing
    // text.
    std::string repaired;
    // Compared as the beginning of everything logged, so it may stop before a part of the reason
    // that is not worth fixing in the test.
    std::string line;
    // Whether a damaged file is read once and then skipped until it changes.
    bool readOnce = false;
};

// Holds the folder with the intact companion files and the two steps used on each row: ask makes
// the calls and collects answers and log, and expectNamedOnce judges them for a damaged file.
class DamagedFileBindingsTest : public ScriptedFileFolder
{
protected:
    // The first ask may read and name the file, and the later ones show that it is not named
    // again. The list of spellings in ask has three entries as well, so both have to change
    // together.
    static constexpr int kAsks = 3;

    void SetUp() override
    {
        ScriptedFileFolder::SetUp();
        // The companions are intact, so a line that is logged can only concern the file under
        // test.
        writePng("tiles.png", 16, 16);
        writeFile("plain.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        // Has to exist for the spelling "d/../name" to lead anywhere.
        std::filesystem::create_directory(folder / "d");
    }

    // Asks for the file kAsks times, under a different spelling each time, and gives whether
    // each ask loaded and what they logged.
    std::pair<std::string, std::string> ask(const Reader& reader)
    {
        // For "damaged.tmx" these are "damaged.tmx", "./damaged.tmx" and "d/../damaged.tmx". All
        // reach one file, so a reader that remembered refusals by the text of the name would log
        // three lines instead of one.
        const std::string spellings[kAsks] = {reader.file, "./" + reader.file, "d/../" + reader.file};
        ::testing::internal::CaptureStdout();
        std::string loaded;
        for (const std::string& spelling : spellings)
        {
            std::string call = reader.call;
            call.replace(call.find("%s"), 2, spelling);
            // Each answer is followed by a space, also the last, hence the trailing space in the
            // expected strings.
            loaded += eval(call) + " ";
            // Releases what the call left in the pool, as the end of a frame would, so objects of
            // one ask do not pile up into the next.
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        return {loaded, ::testing::internal::GetCapturedStdout()};
    }

    // The damaged file is named once, with the reason, and not loaded.
    void expectNamedOnce(const Reader& reader, const char* stage)
    {
        SCOPED_TRACE(stage);
        // Starts watching before the first ask, so that the opening made by that ask is counted.
        FileOpenings openings(folder / reader.file);
        const auto [loaded, logged] = ask(reader);
        if (reader.readOnce)
        {
            // Three asks and one opening: the refusal is remembered, and the later asks do not
            // touch the file's content again.
            EXPECT_EQ(openings.take(), 1) << "read again unchanged";
        }
        // A script that raised an error would show as "error: ..." here, so this also checks that
        // a damaged file leads to nil and not to a Lua error.
        EXPECT_EQ(loaded, "false false false ");
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << "one line: " << logged;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the log begins with the text.
        EXPECT_EQ(logged.rfind("tesmo: " + reader.line, 0), 0u) << logged;
    }
};

// Takes each row through three states of one file: damaged, damaged in another way, repaired. The
// first two must give one line each, the last must load without a line, which shows that a
// remembered refusal ends when the file changes.
TEST_F(DamagedFileBindingsTest, EachReaderNamesADamagedFileOnceUntilItChangesAndLoadsItRepaired)
{
    // The space after the second byte is needed: a hexadecimal escape takes in every hexadecimal
    // digit that follows, and the "d" of "damaged" is one.
    const std::string noise = "\x13\x37 damaged \x01\x02\x03";
    const std::string otherNoise = "other bytes, as damaged";
    // For the reader "Sprite3D" and the file "damaged.obj" this gives: Sprite3D: the file
    // "damaged.obj" is refused: and then the reason. An empty reason leaves the rest of the line
    // unchecked.
    const auto refused = [](const std::string& askedBy, const std::string& file, const std::string& reason)
    { return askedBy + ": the file \"" + file + "\" is refused: " + reason; };
    // Unlike the helper above, it puts in the full path itself and fixes the line to its end, so
    // the failure has to be given in full.
    const auto undecodable = [this](const char* askedBy, const std::string& file, const char* failure)
    {
        return std::string(askedBy) + ": \"" + full(file) + "\" " + failure +
               "; it is not tried again until it changes";
    };
    const std::string map = mapText("ground");
    // A tileset in a file of its own has no first number; the map that refers to it gives that.
    const std::string tileset =
        "<?xml version=\"1.0\"?><tileset name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">"
        "<image source=\"tiles.png\"/></tileset>";
    // The map stays intact through the whole test. Only the tileset it points to is damaged and
    // repaired, so the refusal has to come from reading the tileset.
    writeFile(
        "tileset-map.tmx",
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
        "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" source=\"damaged.tsx\"/><layer "
        "name=\"ground\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>");
    const std::string sheet = sheetText();
    const std::string particles = particleText();
    const std::string animations = animationListText();
    const std::string charMap = charMapText();
    // The same model is written as text and as a binary bundle; the text form serves the 3D
    // animation's row too.
    const std::string model3d = c3t(skinnedQuad("tiles.png"));
    const std::string bundle = c3b(skinnedQuad("tiles.png"));
    // The order matters in one place: the sheet's row ends with an intact "damaged-sheet.plist" in
    // the folder, and the animation list after it needs that sheet to load.
    const Reader readers[] = {
        {"map", "damaged.tmx", "return cc.TMXTiledMap:create('%s') ~= nil", map.substr(0, map.size() / 2),
         map.substr(0, map.size() / 3), map,
         refused("TMXMapInfo", full("damaged.tmx"), "it is no map that can be read ("), true},
        // The map names its tileset by one spelling; the game asks for the map.
        {"tileset", "damaged.tsx",
         "return cc.TMXTiledMap:create('tileset-map.tmx'):getLayer('ground'):getTexture() ~= nil -- %s",
         tileset.substr(0, tileset.size() / 2), tileset.substr(0, tileset.size() / 3), tileset,
         refused("TMXMapInfo, a tileset of \"" + full("tileset-map.tmx") + "\"", full("damaged.tsx"),
                 "it is no tileset that can be read ("),
         true},
        {"sheet", "damaged-sheet.plist",
         "cc.SpriteFrameCache:getInstance():addSpriteFrames('%s') "
         "return cc.SpriteFrameCache:getInstance():getSpriteFrame('damaged-sheet-hero.png') ~= nil",
         sheet.substr(0, sheet.size() / 2), sheet.substr(0, sheet.size() / 3), sheet,
         refused("SpriteFrameCache", "damaged-sheet.plist", "it is no property list of sprite frames"), true},
        {"animation list", "damaged-animations.plist",
         "cc.AnimationCache:getInstance():addAnimations('%s') "
         "return cc.AnimationCache:getInstance():getAnimation('damaged-walk') ~= nil",
         animations.substr(0, animations.size() / 2), propertyList("<key>properties</key><dict></dict>"),
         animations,
         refused("AnimationCache", "damaged-animations.plist", "it is no property list of animations"), true},
        {"bitmap font", "damaged.fnt", "return cc.Label:createWithBMFont('%s', 'A') ~= nil", noise,
         otherNoise, bitmapFontText(), refused("BMFontConfiguration", "damaged.fnt", "it is no bitmap font"),
         true},
        {"char map", "damaged-charmap.plist", "return cc.LabelAtlas:_create('0', '%s') ~= nil",
         charMap.substr(0, charMap.size() / 2), propertyList("<key>itemWidth</key><integer>8</integer>"),
         charMap, refused("LabelAtlas", "damaged-charmap.plist", "it is no char-map list"), true},
        {"particles", "damaged-particles.plist", "return cc.ParticleSystemQuad:create('%s') ~= nil",
         particles.substr(0, particles.size() / 2), particles.substr(0, particles.size() / 3), particles,
         refused("ParticleSystem", "damaged-particles.plist", "it is unreadable or empty"), true},
        {"obj model", "damaged.obj", "return cc.Sprite3D:create('%s') ~= nil", "v 0 0 0\nf 1 2 3\n",
         "f 7 8 9\n", kTriangle, refused("Sprite3D", "damaged.obj", "Face addresses no vertex")},
        {"c3t model", "damaged.c3t", "return cc.Sprite3D:create('%s') ~= nil",
         model3d.substr(0, model3d.size() / 2), model3d.substr(0, model3d.size() / 3), model3d,
         refused("Sprite3D", "damaged.c3t", ""), true},
        {"c3b model", "damaged.c3b", "return cc.Sprite3D:create('%s') ~= nil", bundle.substr(0, 12),
         bundle.substr(0, 20), bundle, refused("Sprite3D", "damaged.c3b", ""), true},
        {"3d animation", "damaged-animation.c3t", "return cc.Animation3D:getOrCreate('%s') ~= nil",
         model3d.substr(0, model3d.size() / 2), model3d.substr(0, model3d.size() / 3), model3d,
         refused("Animation3D", "damaged-animation.c3t", "")},
        {"vertex shader", "damaged.vsh", "return cc.GLProgram:createWithFilenames('%s', 'plain.fsh') ~= nil",
         "", "", "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
         refused("GLProgram", "damaged.vsh", "it is empty or cannot be read"), true},
        {"picture", "damaged.png", "return cc.Sprite:create('%s') ~= nil", noise, otherNoise, "",
         undecodable("TextureCache", "damaged.png", "cannot be decoded")},
        {"sound effect", "damaged.wav",
         "return cc.SimpleAudioEngine:getInstance():playEffect('%s') ~= 267312043", noise, otherNoise,
         wav(800),
         undecodable("SimpleAudioEngine (effect)", "damaged.wav", "cannot be decoded as an effect")},
        {"music", "damaged-music.wav",
         "cc.SimpleAudioEngine:getInstance():playMusic('%s') "
         "local playing = cc.SimpleAudioEngine:getInstance():isMusicPlaying() "
         "cc.SimpleAudioEngine:getInstance():stopMusic() return playing",
         noise, otherNoise, wav(800),
         undecodable("SimpleAudioEngine (music)", "damaged-music.wav", "cannot be decoded")},
    };
    // All rows run in one process with the same caches, so the trace is what tells which reader
    // failed.
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        writeFile(reader.file, reader.damaged);
        expectNamedOnce(reader, "damaged");
        // The second damaged form must bring a new line: a reader that skipped the name for good
        // would log nothing here and fail.
        writeFile(reader.file, reader.damagedAgain);
        expectNamedOnce(reader, "written again, still damaged");
        // A PNG cannot be kept as a plain text in the table, so the empty entry stands for a
        // picture drawn now.
        if (reader.repaired.empty())
            writePng(reader.file, 8, 8);
        else
            writeFile(reader.file, reader.repaired);
        const auto [loaded, logged] = ask(reader);
        // All three spellings have to load, the first ask after the repair included.
        EXPECT_EQ(loaded, "true true true ") << logged;
        EXPECT_EQ(logged, "") << "repaired";
    }
}

// Each reader names the damaged file it was given: one that another refused too is named again by it.
TEST_F(DamagedFileBindingsTest, AFileRefusedByTwoReadersIsNamedByEach)
{
    // The text breaks off inside a key, so neither reader can make a property list of it.
    writeFile("both.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>fra");
    ::testing::internal::CaptureStdout();
    // The second round has to add nothing. A refusal remembered for the file alone would silence
    // the particle reader, and one not remembered would give four lines instead of two.
    run("for round = 1, 2 do "
        "  cc.SpriteFrameCache:getInstance():addSpriteFrames('both.plist') "
        "  cc.ParticleSystemQuad:create('both.plist') "
        "end");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Compared whole, so the order of the lines, their full reasons and the absence of others are
    // all fixed.
    EXPECT_EQ(logged,
              "tesmo: SpriteFrameCache: the file \"both.plist\" is refused: it is no property list of sprite "
              "frames (damaged, or without \"frames\")\n"
              "tesmo: ParticleSystem: the file \"both.plist\" is refused: it is unreadable or empty\n");
}

// Studio documents too: a layout a scene's reader refused is still named by the layout reader.
TEST_F(DamagedFileBindingsTest, AStudioDocumentRefusedByTwoReadersIsNamedByEach)
{
    // The text has 15 bytes and ends where a value should begin, which is why the expected message
    // points at byte 15.
    writeFile("both.json", "{\"widgetTree\": ");
    ::testing::internal::CaptureStdout();
    // Both readers are asked in each round, the scene reader first, and that is the order of the
    // expected lines.
    run("for round = 1, 2 do "
        "  ccs.SceneReader:getInstance():createNodeWithSceneFile('both.json') "
        "  ccs.GUIReader:getInstance():widgetFromJsonFile('both.json') "
        "end");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Starts with the quote that closes the path, since both expected lines share everything after
    // it.
    const std::string why = "\" cannot be read as JSON: Invalid value. (byte 15); it is not tried "
                            "again until it changes\n";
    EXPECT_EQ(logged, "tesmo: SceneReader: \"" + full("both.json") + why + "tesmo: GUIReader: \"" + full("both.json") + why);
}

// A map given as text names no file: a text that cannot be read is named once, and another text
// that cannot either is named again.
TEST_F(DamagedFileBindingsTest, AMapTextThatCannotBeReadIsNamedOnceAText)
{
    const std::string map = mapText("ground");
    // There is no file to name, so the line gives the folder that was passed along with the text.
    const std::string line =
        "tesmo: TMXMapInfo: the map (text in \"" + folder.string() + "\") cannot be read (";
    // The text is read from a Lua global, so this call stays the same while the text changes. The
    // folder is where the map's picture is found.
    const std::string call = "return cc.TMXTiledMap:createWithXML(text, '" + folder.string() + "') ~= nil";
    // The two texts are cut at a half and at a third, so they differ, and each must get its own
    // line.
    for (const std::string& damaged : {map.substr(0, map.size() / 2), map.substr(0, map.size() / 3)})
    {
        // The long bracket takes the quotes of the XML as they are. It works as long as the text
        // does not contain the closing "]==]".
        run("text = [==[" + damaged + "]==]");
        ::testing::internal::CaptureStdout();
        // The operands may be evaluated in either order, which does no harm because the three
        // calls are the same.
        const std::string loaded = eval(call) + eval(call) + eval(call);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, "falsefalsefalse");
        // One line for three calls shows that the refusal is remembered by the text itself.
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << logged;
        EXPECT_EQ(logged.rfind(line, 0), 0u) << logged;
    }
    run("text = [==[" + map + "]==]");
    ::testing::internal::CaptureStdout();
    // The intact text has to load at once, although two refused ones came from the same folder.
    EXPECT_EQ(eval(call), "true");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A model's long lines are read whole: a comment of 9,002 characters before the faces of a cube,
// and one face of 5,000 corners, fanned into 4,998 triangles.
TEST_F(DamagedFileBindingsTest, AModelReadsLongLinesWhole)
{
    std::string cube = "# " + std::string(9000, 'c') + "\n";
    // Corners 1 to 4 are the side at z = 0 and 5 to 8 the side at z = 1, in the order the faces
    // below count them.
    for (const char* corner : {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 0 1", "1 0 1", "1 1 1", "0 1 1"})
        cube += std::string("v ") + corner + "\n";
    // Twelve triangles, two a side: 36 indices.
    cube += "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 4 8 7\nf 4 7 3\nf 1 5 8\nf 1 8 4\n"
            "f 2 3 7\nf 2 7 6\n";
    writeFile("long-comment.obj", cube);

    std::string fan;
    std::string face = "f";
    for (int corner = 0; corner < 5000; ++corner)
    {
        // Spreads the corners evenly over a full circle, 6.283... being two pi: corner 1250 of
        // 5000 lies a quarter turn on, at about (0, 1). The outline is convex, so a fan from one
        // corner covers it.
        const double angle = 6.283185307179586 * corner / 5000;
        fan += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
        // Faces count from 1, so corner 0 is written as 1 and the last as 5000.
        face += " " + std::to_string(corner + 1);
    }
    // The vertices come before the face that uses them. The face is one line of 23,894 characters:
    // the letter, 5000 spaces and 18,893 digits.
    writeFile("fan.obj", fan + face + "\n");

    ::testing::internal::CaptureStdout();
    // Twelve triangles of three indices. A comment broken into pieces or a lost face line would
    // change the number or log something.
    EXPECT_EQ(eval("return cc.Sprite3D:create('long-comment.obj'):getMesh():getIndexCount()"), "36");
    // A polygon of n corners fans into n - 2 triangles, so a line cut short would give fewer than
    // 14,994 indices.
    EXPECT_EQ(eval("return cc.Sprite3D:create('fan.obj'):getMesh():getIndexCount()"),
              std::to_string(4998 * 3));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}


// ---- Every registered reader, each way a file arrives ----

// A stage's lines: each begins with text ("%p" the stage's file by full path, "%n" by name) and
// comes that many times in the stage's asks; no other line comes.
struct Line
{
    // Without the "tesmo: " that is put in front when it is compared. It has to match from the
    // start of a line but may end early, and two texts of one outcome must not match the same
    // line, or the total would count it twice.
    std::string text;
    // More than one where a reader speaks at each ask; those rows use kAsks.
    size_t times = 1;
};

// What the asks of a stage give: each ask's answer, and the lines of them all.
struct Outcome
{
    // The text of a single ask, which all asks of the stage have to give. It can be "true" for a
    // broken file when the reader loads the rest of it.
    std::string answer;
    // An empty list demands silence.
    std::vector<Line> lines;
};

// The reader refusing an intact file for what is not in it; once undone, the same file loads.
struct OwnReason
{
    std::string bytes = {};                            // the file; the intact one when empty
    std::string call = {};                             // the row's call when empty
    // Belongs to the state before undo; afterwards the row's own call has to load the file.
    Outcome outcome;
    std::function<void(const std::string& name)> undo = {}; // nothing to undo when empty
};

// One reader: the registered name its lines begin with (and any other whose lines it states), the
// call a game makes ("%s" the file's name), what the file's companions need, the file intact and
// damaged twice, where a cut of it is refused, and what each stage gives.
struct Walk
{
    // Has to be a name the engine registers, because the coverage test compares the two sets.
    const char* reader;
    // Readers without a walk of their own here still count as covered when a row states their
    // lines, as a sheet's row does for the texture it loads.
    std::vector<const char*> alsoStates = {};
    // Becomes part of the file names, so it has to differ between rows of the same extension, such
    // as the layout, the scene and the node file.
    const char* kind;
    // With its dot, since it is appended directly to the kind.
    std::string extension;
    // Here every "%s" is replaced, so a call may name the file several times, for example to load
    // and then remove it.
    std::string call;
    // Runs once for each new file name and before that file is written, so it must not rely on the
    // file being there.
    std::function<void(const std::string& name)> prepare = {};
    // Also gives the garbled file its size and the cut file its bytes, so it must not be empty.
    std::string whole;
    // Shares its expected outcome with the second damaged form; both have to fail for the same
    // reason.
    std::string damaged;
    std::string damagedAgain;
    Outcome refused;
    // Has to lie below the size of the intact file. Where it falls decides which record is
    // incomplete, and with that which reason the reader gives.
    size_t cutAt;
    // Apart from the outcome of the damaged forms, since a cut may be refused for another reason.
    Outcome cut;
    Outcome empty;
    // A folder can be opened on some systems but gives no bytes, so some readers name it as a
    // folder and others as a file that cannot be read.
    Outcome folder;
    // A row without it skips that stage.
    std::optional<OwnReason> own = {};
    // A file of the intact one's size whose every byte is 0x01: how a garbled file is refused.
    Outcome garbled;
};

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string
    // and no error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replacedAll(std::string text, const std::string& what, const std::string& with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop. The searched text itself must not be empty, as it would be found again
    // without end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A bitmap font of the ten letters A to J on "tiles.png" (or another page).
std::string tenLetterFont(const std::string& page = "tiles.png")
{
    // The font declares its count of ten apart from the letters, which lets a reader notice that
    // some are lacking when the file ends cleanly after a line.
    std::string font = "info face=\"Tiles\" size=8\ncommon lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
                       "page id=0 file=\"" + page + "\"\nchars count=10\n";
    // Writes the codes 65 to 74. All the letters show the same cell of the page, since only their
    // presence matters.
    for (int letter = 'A'; letter <= 'J'; ++letter)
        font += "char id=" + std::to_string(letter) +
                " x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
    return font;
}

// The same frame as in the plain sheet but on a picture of the caller's choice, so an intact sheet
// can be refused for a texture that is not there yet.
std::string sheetNaming(const std::string& texture)
{
    return propertyList(
        "<key>frames</key><dict><key>damaged-sheet-hero.png</key><dict>"
        "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>" + texture + "</string></dict>");
}

// The same list as the plain one, with the picture left to the caller for the same purpose.
std::string charMapNaming(const std::string& image)
{
    return propertyList("<key>textureFilename</key><string>" + image + "</string><key>itemWidth</key>"
                        "<integer>8</integer><key>itemHeight</key><integer>8</integer><key>firstChar</key>"
                        "<integer>48</integer>");
}

// A map of 2 x 2 cells whose tileset is the file named, or whose tileset image is.
std::string mapWithTilesetFile(const std::string& tileset)
{
    // The map itself is intact, so whatever goes wrong comes from the tileset it points to.
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" source=\"" + tileset + "\"/><layer "
           "name=\"ground\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>";
}

std::string mapWithTilesetImage(const std::string& image)
{
    // Here the tileset is written inside the map and only its picture is a file of its own.
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" "
           "tileheight=\"8\"><image source=\"" + image + "\"/></tileset><layer name=\"ground\" width=\"2\" "
           "height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>";
}

// A scene of one object whose armature is shown from the export named.
std::string sceneShowing(const std::string& exportFile)
{
    // The root holds one object, and that object holds the component "hero"; the call of the scene
    // row takes the same path through the first child.
    return "{\"classname\": \"CCNode\", \"components\": [], \"gameobjects\": [{\"classname\": \"CCNode\", "
           "\"components\": [{\"classname\": \"CCArmature\", \"name\": \"hero\", \"fileData\": {\"path\": \"" +
           exportFile + "\", \"resourceType\": 0}}], \"gameobjects\": []}]}";
}

// Built from the range and not from a C string, so zero bytes inside the data are kept.
std::string textOfBytes(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Walks each reader through a longer list of states than the base class does. walks gives the
// table, walkThrough makes the files of each state, and expect asks for them and checks answers
// and lines.
class EveryReaderWalkTest : public DamagedFileBindingsTest
{
protected:
    void SetUp() override
    {
        DamagedFileBindingsTest::SetUp();
        // The animation list's row needs an intact sheet of this name; the sheet's own row works
        // on other files.
        writeFile("damaged-sheet.plist", sheetText());
    }

    // Asks kAsks times for the file of that name and checks the answers and lines.
    void expect(const Walk& walk, const std::string& name, const Outcome& outcome, const char* stage,
                const std::string& callOrEmpty = {})
    {
        SCOPED_TRACE(stage);
        // An empty last argument means the row's own call. For the file "cut-walk-map.tmx" the
        // map's call becomes: return cc.TMXTiledMap:create('cut-walk-map.tmx') ~= nil.
        const std::string call = replacedAll(callOrEmpty.empty() ? walk.call : callOrEmpty, "%s", name);
        ::testing::internal::CaptureStdout();
        std::string answers;
        // The same spelling is used each time here, as the base class's test already covers the
        // different ones.
        for (int ask = 0; ask < kAsks; ++ask)
        {
            answers += eval(call) + " ";
            // Nothing that the last ask made may be kept alive by the pool when the next one runs.
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        const std::string logged = ::testing::internal::GetCapturedStdout();
        std::string expected;
        for (int ask = 0; ask < kAsks; ++ask)
            expected += outcome.answer + " ";
        // Prints the log with a failure, because the line in it usually tells why the answer
        // differs.
        EXPECT_EQ(answers, expected) << logged;
        size_t lines = 0;
        for (const Line& line : outcome.lines)
        {
            // Some readers name a file by its full path and others as the script wrote it, so the
            // table marks which of the two is expected.
            const std::string text =
                "tesmo: " + replacedAll(replacedAll(line.text, "%p", full(name)), "%n", name);
            size_t found = 0;
            // Counts the text only at the very start of the log or right after a line end. The
            // same words quoted in the middle of another line are not counted.
            for (size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1))
                found += at == 0 || logged[at - 1] == '\n' ? 1 : 0;
            EXPECT_EQ(found, line.times) << text << "\nin:\n" << logged;
            lines += line.times;
        }
        // The lines found above are added up and compared with the number of line ends, so a line
        // that no entry expects makes the test fail.
        EXPECT_EQ(occurrences(logged, "\n"), lines) << "no other line:\n" << logged;
    }

    // The first four stages share one file, since they are about noticing a change. The later ones
    // use new names, because a refusal or a loaded object remembered from before would otherwise
    // decide their result.
    void walkThrough(const Walk& walk)
    {
        // An intact file has to load at every ask and log nothing.
        const Outcome loads{"true", {}};
        // For the map's row this is "walk-map.tmx"; the later stages put "cut-", "empty-",
        // "folder-" and "own-" in front of it.
        const std::string base = std::string("walk-") + walk.kind + walk.extension;
        // Damaged, changed still broken, garbled, then repaired with the garbled file's size and time.
        if (walk.prepare)
            walk.prepare(base);
        writeFile(base, walk.damaged);
        expect(walk, base, walk.refused, "damaged");
        // The outcome is that of the first damaged form, its line included, so the change has to
        // be noticed and the file named anew.
        writeFile(base, walk.damagedAgain);
        expect(walk, base, walk.refused, "changed, still broken");
        // As long as the intact file, so that the repair below does not change the size.
        writeFile(base, std::string(walk.whole.size(), '\x01'));
        expect(walk, base, walk.garbled, "garbled");
        // Read after the garbled file has been asked for, so this is the time the reader saw when
        // it refused it.
        const fs::file_time_type garbledTime = fs::last_write_time(folder / base);
        writeFile(base, walk.whole);
        // Has to come after the write, which sets a new time. With size and time both as before, a
        // reader that compares only these two would go on refusing the repaired file.
        fs::last_write_time(folder / base, garbledTime);
        expect(walk, base, loads, "repaired with the same size and time");

        // Cut short, then completed in place: the same file, its first bytes untouched.
        const std::string cut = "cut-" + base;
        // The companion has to be made anew, since it refers to the file by its name.
        if (walk.prepare)
            walk.prepare(cut);
        // Keeps the first cutAt bytes, as a download that was broken off would.
        writeFile(cut, walk.whole.substr(0, walk.cutAt));
        expect(walk, cut, walk.cut, "cut short");
        {
            // Opening for reading and writing keeps the existing bytes, where opening for writing
            // alone would empty the file. The block around it closes the stream, so the bytes are
            // on their way to the file before the next ask.
            std::fstream file(folder / cut, std::ios::in | std::ios::out | std::ios::binary);
            // With an intact file of 100 bytes cut at 60, the remaining 40 are written from
            // position 60 on.
            file.seekp(static_cast<std::streamoff>(walk.cutAt));
            file.write(walk.whole.data() + walk.cutAt, static_cast<std::streamsize>(walk.whole.size() - walk.cutAt));
        }
        // Only the end of the file has changed, so a reader that looked at its beginning alone
        // would miss the repair.
        expect(walk, cut, loads, "completed in place");

        const std::string empty = "empty-" + base;
        if (walk.prepare)
            walk.prepare(empty);
        writeFile(empty, "");
        expect(walk, empty, walk.empty, "zero bytes");

        const std::string inFolder = "folder-" + base;
        if (walk.prepare)
            walk.prepare(inFolder);
        // The folder bears the file's own name, so the name exists but has no bytes to read.
        fs::create_directory(folder / inFolder);
        expect(walk, inFolder, walk.folder, "a folder");

        if (walk.own)
        {
            const std::string own = "own-" + base;
            if (walk.prepare)
                walk.prepare(own);
            // No bytes given means that the intact file is used and the reason for the refusal
            // lies in the call.
            writeFile(own, walk.own->bytes.empty() ? walk.whole : walk.own->bytes);
            // An empty call falls back to the row's own inside expect.
            expect(walk, own, walk.own->outcome, "refused for the reader's own reason", walk.own->call);
            // Puts right what was lacking around the file, such as a picture it names; the file
            // itself is not written again.
            if (walk.own->undo)
                walk.own->undo(own);
            // Goes back to the row's own call. A refusal caused by something outside the file must
            // therefore not be remembered as if the file were broken.
            expect(walk, own, loads, "its own reason gone, the file unchanged");
        }
    }

    // A member because the rows need the fixture's folder and helpers. Some of their functions
    // keep a pointer to the fixture, so the rows must not outlive it.
    std::vector<Walk> walks();
};

std::vector<Walk> EveryReaderWalkTest::walks()
{
    const std::string noise = "\x13\x37 damaged \x01\x02\x03";
    const std::string otherNoise = "other bytes, as damaged";
    // Leaves the name as "%n", since the file's name differs from stage to stage. The reason may
    // be left out, and then any reason matches.
    const auto refused = [](const std::string& reader, const std::string& reason = {}) {
        return reader + ": the file \"%n\" is refused: " + reason;
    };
    // For the readers that name the file by its full path.
    const auto refusedByPath = [](const std::string& reader, const std::string& reason = {}) {
        return reader + ": the file \"%p\" is refused: " + reason;
    };
    // Takes only the start of the failure and no fixed ending, unlike the helper of the same name
    // in the test above.
    const auto undecodable = [](const std::string& reader, const std::string& failure = {}) {
        return reader + ": \"%p\" " + failure;
    };
    // The full sentence, as this reason has no detail that varies.
    const auto aFolder = [](const std::string& reader) {
        return reader + ": \"%p\" is a folder; it is not tried again until it changes";
    };
    // Makes the most common outcome: one answer and one line for all three asks together.
    const auto once = [](std::string answer, std::string line) { return Outcome{std::move(answer), {{std::move(line), 1}}}; };
    // Multiplies before it divides, so a text of 25 bytes cut at 6 tenths gives 15.
    const auto cutAt = [](const std::string& whole, int tenths) { return whole.size() * static_cast<size_t>(tenths) / 10; };

    // Drawn once to obtain real PNG bytes, which the rows can then cut, garble and complete under
    // other names.
    writePng("walk-source.png", 8, 8);
    const std::string picture = bytesOf(folder / "walk-source.png");
    const std::string font = bytesOf(folder / kFontFile);
    const std::string map = mapText("ground");
    const std::string tileset = "<?xml version=\"1.0\"?><tileset name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">"
                                "<image source=\"tiles.png\"/></tileset>";
    const std::string sheet = sheetText();
    const std::string animations = animationListText();
    const std::string letters = tenLetterFont();
    const std::string charMap = charMapText();
    const std::string particles = particleText();
    const std::string model3d = c3t(skinnedQuad("tiles.png"));
    const std::string bundle = c3b(skinnedQuad("tiles.png"));
    const std::string vertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    // These are 1644 bytes, of which the first 44 are the head. The audio rows cut at byte 30,
    // inside the format chunk, so no usable format is left.
    const std::string sound = wav(800);
    // The armature's name is the one that the export's call looks up afterwards.
    const std::string exported = jsonOf(heroExport("walk-hero", {"walk"}));
    const std::string layout = layoutOf(widgetOf("Panel", R"("width": 40, "height": 30)"));
    // Made from the same layout as the text form, so both rows load the same panel.
    const std::string binaryLayout = textOfBytes(csbOfJson(layout));
    const std::string nodeFile = nodeTreeFile(nodeJson("Node", R"({"name": "root"})"));
    const std::string scene = "{\"classname\": \"CCNode\", \"components\": [], \"gameobjects\": []}";
    const std::string attributes = "{\"hp\": 3}";
    const std::string document = textOfBytes(CcbiDocument{}.encode());
    CcbiDocument badMagic;
    // Everything but this number is as in the intact document, so the refusal can only come from
    // the check of the document's start.
    badMagic.magic = 0x21626363;
    const std::string misversioned = textOfBytes(badMagic.encode());

    const std::string mapLine = refusedByPath("TMXMapInfo", "it is no map that can be read (");
    // The companion map is the tileset's name with ".tmx" added, so its full path is "%p.tmx" as
    // well.
    const std::string tilesetLine = refusedByPath("TMXMapInfo, a tileset of \"%p.tmx\"", "it is no tileset that can be read (");
    const std::string pictureLine = undecodable("TextureCache", "cannot be decoded");
    // Written out to its end, unlike the line before it, because an empty picture has no further
    // detail to report.
    const std::string emptyPicture = undecodable("TextureCache", "cannot be decoded; it is not tried again until it changes");
    const std::string fontLine = refused("BMFontConfiguration");
    const std::string unreadableFont = refused("BMFontConfiguration", "it is empty or cannot be read");
    // One reason covers files without bytes and texts without a usable face, so most of the
    // model's stages share it.
    const std::string objUnreadable = refused("Sprite3D", "it cannot be read, or no face of it has a vertex");
    const std::string bundleUnreadable = refused("Sprite3D", "it cannot be read, or it is empty");
    // The model itself loads in these stages and only its skin is refused, which is why this line
    // goes with the answer "true".
    const std::string skinLine = refusedByPath("MeshSkin", "its skin record is cut short or counts more than the file holds");
    const std::string shaderUnreadable = refused("GLProgram", "it is empty or cannot be read");
    // Expected at every ask, since an export without bytes is not remembered as refused.
    const std::string exportUnreadable = "DataReaderHelper: \"%n\" cannot be read (missing or empty); nothing of it is "
                                         "loaded, and a later call loading it reads it again";
    // The answer is taken before the export is removed again. Without the removal the next ask
    // would find the armature of the last one and prove nothing.
    const std::string exportCall =
        "local m = ccs.ArmatureDataManager:getInstance() m:addArmatureFileInfo('%s') "
        "local got = m:getArmatureData('walk-hero') ~= nil m:removeArmatureFileInfo('%s') return got";
    // The proxy's reader knows the engine's node loaders, which a plain reader made by the script
    // does not.
    const std::string builderCall =
        "local proxy = cc.CCBProxy:create() return proxy:readCCBFromFile('%s', proxy:createCCBReader(), false) ~= nil";
    // Two lines come from one damaged export: the reason once, and the failed attempt to get the
    // armature's name at each of the three asks.
    const auto armatureNameUnread = [&](const std::string& why) {
        return Outcome{"false", {{undecodable("ComRender", why), 1}, {"read json file[%p] error!", kAsks}}};
    };
    // Whether the music plays has to be asked before it is stopped; stopping it keeps one ask from
    // answering for the next.
    const std::string music = "cc.SimpleAudioEngine:getInstance():playMusic('%s') "
                              "local playing = cc.SimpleAudioEngine:getInstance():isMusicPlaying() "
                              "cc.SimpleAudioEngine:getInstance():stopMusic() return playing";
    // The entries have to follow the order in which Walk declares its fields, as C++ requires of
    // named initialisers. Fields that are left out keep their defaults, so a row without own skips
    // that stage.
    return {
        {.reader = "TMXMapInfo", .kind = "map", .extension = ".tmx",
         .call = "return cc.TMXTiledMap:create('%s') ~= nil", .whole = map,
         .damaged = map.substr(0, map.size() / 2), .damagedAgain = map.substr(0, map.size() / 3),
         .refused = once("false", mapLine), .cutAt = cutAt(map, 6), .cut = once("false", mapLine),
         .empty = once("false", mapLine + "it is empty or cannot be read)"),
         .folder = once("false", mapLine + "it is empty or cannot be read)"), .garbled = once("false", mapLine)},
        {.reader = "TMXMapInfo", .kind = "tileset", .extension = ".tsx",
         .call = "local map = cc.TMXTiledMap:create('%s.tmx') "
                 "return map ~= nil and map:getLayer('ground'):getTexture() ~= nil",
         .prepare = [this](const std::string& name) { writeFile(name + ".tmx", mapWithTilesetFile(name)); },
         .whole = tileset, .damaged = tileset.substr(0, tileset.size() / 2),
         .damagedAgain = tileset.substr(0, tileset.size() / 3), .refused = once("false", tilesetLine),
         .cutAt = cutAt(tileset, 6), .cut = once("false", tilesetLine),
         .empty = once("false", tilesetLine + "it is empty or cannot be read)"),
         .folder = once("false", tilesetLine + "it is empty or cannot be read)"), .garbled = once("false", tilesetLine)},
        {.reader = "TMXLayer", .alsoStates = {"TextureCache"}, .kind = "tileset-image", .extension = ".png",
         .call = "local map = cc.TMXTiledMap:create('%s.tmx') "
                 "return map ~= nil and map:getLayer('ground'):getTexture() ~= nil",
         .prepare = [this](const std::string& name) { writeFile(name + ".tmx", mapWithTilesetImage(name)); },
         .whole = picture, .damaged = noise, .damagedAgain = otherNoise, .refused = once("false", pictureLine),
         .cutAt = cutAt(picture, 6), .cut = once("false", pictureLine), .empty = once("false", emptyPicture),
         .folder = once("false", refusedByPath("TMXLayer, a tileset image of \"%p.tmx\"", "it is a folder")),
         .garbled = once("false", pictureLine)},
        {.reader = "SpriteFrameCache", .alsoStates = {"TextureCache"}, .kind = "sheet", .extension = ".plist",
         .call = "local c = cc.SpriteFrameCache:getInstance() c:removeSpriteFrames() c:addSpriteFrames('%s') "
                 "return c:getSpriteFrame('damaged-sheet-hero.png') ~= nil",
         .whole = sheet, .damaged = sheet.substr(0, sheet.size() / 2), .damagedAgain = sheet.substr(0, sheet.size() / 3),
         .refused = once("false", refused("SpriteFrameCache", "it is no property list of sprite frames")),
         .cutAt = cutAt(sheet, 6), .cut = once("false", refused("SpriteFrameCache", "it is no property list of sprite frames")),
         .empty = once("false", refused("SpriteFrameCache", "it is no property list of sprite frames")),
         .folder = once("false", refused("SpriteFrameCache", "it is no property list of sprite frames")),
         .own = OwnReason{.bytes = sheetNaming("own-sheet-texture.png"),
                          .outcome = once("false", "TextureCache: the file \"own-sheet-texture.png\" is missing"),
                          .undo = [this](const std::string&) { writePng("own-sheet-texture.png", 16, 16); }},
         .garbled = once("false", refused("SpriteFrameCache", "it is no property list of sprite frames"))},
        {.reader = "AnimationCache", .kind = "animation-list", .extension = ".plist",
         .call = "local a = cc.AnimationCache:getInstance() a:removeAnimation('damaged-walk') a:addAnimations('%s') "
                 "return a:getAnimation('damaged-walk') ~= nil",
         .whole = animations, .damaged = animations.substr(0, animations.size() / 2),
         .damagedAgain = propertyList("<key>properties</key><dict></dict>"),
         .refused = once("false", refused("AnimationCache", "it is no property list of animations")),
         .cutAt = cutAt(animations, 6), .cut = once("false", refused("AnimationCache", "it is no property list of animations")),
         .empty = once("false", refused("AnimationCache", "it is no property list of animations")),
         .folder = once("false", refused("AnimationCache", "it is no property list of animations")),
         .garbled = once("false", refused("AnimationCache", "it is no property list of animations"))},
        // Cut at a line end, one letter of the ten left: the count tells. The label asks for the first
        // and the last letter, so a font of fewer letters would name the one it lacks.
        {.reader = "BMFontConfiguration", .alsoStates = {"FontFNT", "TextureCache"}, .kind = "bitmap-font",
         .extension = ".fnt", .call = "return cc.Label:createWithBMFont('%s', 'AJ') ~= nil", .whole = letters,
         .damaged = noise, .damagedAgain = otherNoise,
         .refused = once("false", fontLine + "it is no bitmap font: it defines no character"),
         .cutAt = letters.find("char id=66"), .cut = once("false", fontLine + "it defines 1 of the 10 letters it declares"),
         .empty = once("false", unreadableFont), .folder = once("false", unreadableFont),
         .own = OwnReason{.bytes = tenLetterFont("own-page.png"),
                          .outcome = {"false",
                                      {{"TextureCache: the file \"" + full("own-page.png") + "\" is missing", 1},
                                       {"FontFNT: the file \"%n\" is not used: its page image \"" + full("own-page.png") +
                                            "\" cannot be loaded; it is read again when next asked for",
                                        1}}},
                          .undo = [this](const std::string&) { writePng("own-page.png", 16, 16); }},
         .garbled = once("false", fontLine + "it is no bitmap font: it defines no character")},
        {.reader = "LabelAtlas", .alsoStates = {"TextureCache"}, .kind = "char-map", .extension = ".plist",
         .call = "return cc.LabelAtlas:_create('0', '%s') ~= nil", .whole = charMap,
         .damaged = charMap.substr(0, charMap.size() / 2),
         .damagedAgain = propertyList("<key>itemWidth</key><integer>8</integer>"),
         .refused = once("false", refused("LabelAtlas", "it is no char-map list")), .cutAt = cutAt(charMap, 6),
         .cut = once("false", refused("LabelAtlas", "it is no char-map list")),
         .empty = once("false", refused("LabelAtlas", "it is no char-map list")),
         .folder = once("false", refused("LabelAtlas", "it is no char-map list")),
         .own = OwnReason{.bytes = charMapNaming("own-char-map.png"),
                          .outcome = once("false", "TextureCache: the file \"" + full("own-char-map.png") + "\" is missing"),
                          .undo = [this](const std::string&) { writePng("own-char-map.png", 16, 16); }},
         .garbled = once("false", refused("LabelAtlas", "it is no char-map list"))},
        {.reader = "FontCharMap", .kind = "label-char-map", .extension = ".plist",
         .call = "return cc.Label:createWithCharMap('%s') ~= nil", .whole = charMap,
         .damaged = charMap.substr(0, charMap.size() / 2),
         .damagedAgain = propertyList("<key>itemWidth</key><integer>8</integer>"),
         .refused = once("false", refused("FontCharMap", "it is no char-map list")), .cutAt = cutAt(charMap, 6),
         .cut = once("false", refused("FontCharMap", "it is no char-map list")),
         .empty = once("false", refused("FontCharMap", "it is no char-map list")),
         .folder = once("false", refused("FontCharMap", "it is no char-map list")),
         .garbled = once("false", refused("FontCharMap", "it is no char-map list"))},
        {.reader = "ParticleSystem", .kind = "particles", .extension = ".plist",
         .call = "return cc.ParticleSystemQuad:create('%s') ~= nil", .whole = particles,
         .damaged = particles.substr(0, particles.size() / 2), .damagedAgain = particles.substr(0, particles.size() / 3),
         .refused = once("false", refused("ParticleSystem", "it is unreadable or empty")), .cutAt = cutAt(particles, 6),
         .cut = once("false", refused("ParticleSystem", "it is unreadable or empty")),
         .empty = once("false", refused("ParticleSystem", "it is unreadable or empty")),
         .folder = once("false", refused("ParticleSystem", "it is unreadable or empty")),
         .garbled = once("false", refused("ParticleSystem", "it is unreadable or empty"))},
        {.reader = "Sprite3D", .kind = "obj-model", .extension = ".obj", .call = "return cc.Sprite3D:create('%s') ~= nil",
         .whole = kTriangle, .damaged = "v 0 0 0\nf 1 2 3\n", .damagedAgain = "f 7 8 9\n",
         .refused = once("false", refused("Sprite3D", "Face addresses no vertex")), .cutAt = cutAt(kTriangle, 6),
         .cut = once("false", objUnreadable), .empty = once("false", objUnreadable), .folder = once("false", objUnreadable),
         .garbled = once("false", objUnreadable)},
        {.reader = "Sprite3D", .kind = "c3t-model", .extension = ".c3t", .call = "return cc.Sprite3D:create('%s') ~= nil",
         .whole = model3d, .damaged = model3d.substr(0, model3d.size() / 2), .damagedAgain = model3d.substr(0, model3d.size() / 3),
         .refused = once("false", refused("Sprite3D", "it is no JSON document")), .cutAt = cutAt(model3d, 6),
         .cut = once("false", refused("Sprite3D", "it is no JSON document")), .empty = once("false", bundleUnreadable),
         .folder = once("false", bundleUnreadable), .garbled = once("false", refused("Sprite3D", "it is no JSON document"))},
        // A download cut inside the mesh record, completed in place.
        {.reader = "Sprite3D", .kind = "c3b-model", .extension = ".c3b", .call = "return cc.Sprite3D:create('%s') ~= nil",
         .whole = bundle, .damaged = bundle.substr(0, 12), .damagedAgain = bundle.substr(0, 20),
         .refused = once("false", refused("Sprite3D", "its reference table is cut short")), .cutAt = cutAt(bundle, 3),
         .cut = once("false", refused("Sprite3D", "its mesh record is cut short or counts more than the file holds")),
         .empty = once("false", bundleUnreadable), .folder = once("false", bundleUnreadable),
         .garbled = once("false", refused("Sprite3D", "it does not start with the \".c3b\" signature"))},
        // The model shows without the skin its file cuts short.
        {.reader = "MeshSkin", .kind = "skinned-model", .extension = ".c3b", .call = "return cc.Sprite3D:create('%s') ~= nil",
         .whole = bundle, .damaged = bundle.substr(0, cutAt(bundle, 6)), .damagedAgain = bundle.substr(0, cutAt(bundle, 7)),
         .refused = once("true", skinLine), .cutAt = cutAt(bundle, 6), .cut = once("true", skinLine),
         .empty = once("false", bundleUnreadable), .folder = once("false", bundleUnreadable),
         // The mesh the first ask read is kept until the cache is purged; the skin is read again.
         .garbled = once("true", refusedByPath("MeshSkin", "it does not start with the \".c3b\" signature"))},
        {.reader = "Animation3D", .kind = "animation3d", .extension = ".c3t",
         .call = "return cc.Animation3D:getOrCreate('%s') ~= nil", .whole = model3d,
         .damaged = model3d.substr(0, model3d.size() / 2), .damagedAgain = model3d.substr(0, model3d.size() / 3),
         .refused = once("false", refused("Animation3D", "it is no JSON document")), .cutAt = cutAt(model3d, 6),
         .cut = once("false", refused("Animation3D", "it is no JSON document")),
         .empty = once("false", refused("Animation3D", "it cannot be read, or it is empty")),
         .folder = once("false", refused("Animation3D", "it cannot be read, or it is empty")),
         .garbled = once("false", refused("Animation3D", "it is no JSON document"))},
        {.reader = "GLProgram", .kind = "vertex-shader", .extension = ".vsh",
         .call = "return cc.GLProgram:createWithFilenames('%s', 'plain.fsh') ~= nil", .whole = vertex,
         .damaged = "void main() { gl_Position = undeclared; }\n", .damagedAgain = "void main() { gl_Position = other; }\n",
         .refused = once("false", refused("GLProgram", "the vertex shader does not compile: ")), .cutAt = cutAt(vertex, 6),
         .cut = once("false", refused("GLProgram", "the vertex shader does not compile: ")),
         .empty = once("false", shaderUnreadable), .folder = once("false", shaderUnreadable),
         .garbled = once("false", refused("GLProgram", "the vertex shader does not compile: "))},
        {.reader = "TextureCache", .kind = "picture", .extension = ".png", .call = "return cc.Sprite:create('%s') ~= nil",
         .whole = picture, .damaged = noise, .damagedAgain = otherNoise, .refused = once("false", pictureLine),
         .cutAt = cutAt(picture, 6), .cut = once("false", pictureLine + ": has a \"IDAT\" chunk at byte 33 declaring"),
         .empty = once("false", emptyPicture), .folder = once("false", aFolder("TextureCache")),
         .garbled = once("false", pictureLine)},
        // cc.Image names what a bound refuses, and a file that gives no bytes.
        {.reader = "Image", .kind = "image", .extension = ".png", .call = "return cc.Image:new():initWithImageFile('%s')",
         .whole = picture, .damaged = picture.substr(0, cutAt(picture, 6)), .damagedAgain = picture.substr(0, cutAt(picture, 7)),
         .refused = once("false", undecodable("Image", "has a \"IDAT\" chunk at byte 33 declaring")), .cutAt = cutAt(picture, 6),
         .cut = once("false", undecodable("Image", "has a \"IDAT\" chunk at byte 33 declaring")),
         .empty = once("false", undecodable("Image", "is empty or cannot be read; it is not tried again until it changes")),
         .folder = once("false", aFolder("Image")), .garbled = {"false", {}}},
        {.reader = "SimpleAudioEngine (music)", .kind = "music", .extension = ".wav", .call = music, .whole = sound,
         .damaged = noise, .damagedAgain = otherNoise,
         .refused = once("false", undecodable("SimpleAudioEngine (music)", "cannot be decoded")), .cutAt = 30,
         .cut = once("false", undecodable("SimpleAudioEngine (music)", "cannot be decoded")),
         .empty = once("false", undecodable("SimpleAudioEngine (music)", "cannot be decoded")),
         .folder = once("false", aFolder("SimpleAudioEngine (music)")),
         .garbled = once("false", undecodable("SimpleAudioEngine (music)", "cannot be decoded"))},
        {.reader = "SimpleAudioEngine (effect)", .kind = "effect", .extension = ".wav",
         .call = "return cc.SimpleAudioEngine:getInstance():playEffect('%s') ~= 267312043", .whole = sound,
         .damaged = noise, .damagedAgain = otherNoise,
         .refused = once("false", undecodable("SimpleAudioEngine (effect)", "cannot be decoded as an effect")), .cutAt = 30,
         .cut = once("false", undecodable("SimpleAudioEngine (effect)", "cannot be decoded as an effect")),
         .empty = once("false", undecodable("SimpleAudioEngine (effect)", "cannot be decoded as an effect")),
         .folder = once("false", aFolder("SimpleAudioEngine (effect)")),
         .garbled = once("false", undecodable("SimpleAudioEngine (effect)", "cannot be decoded as an effect"))},
        {.reader = "FontFreeType", .kind = "font", .extension = ".ttf", .call = "return cc.Label:createWithTTF('x', '%s', 20) ~= nil",
         .whole = font, .damaged = noise, .damagedAgain = otherNoise,
         .refused = once("false", undecodable("FontFreeType", "is not a font FreeType can open")), .cutAt = cutAt(font, 6),
         .cut = once("false", undecodable("FontFreeType", "is not a font FreeType can open")),
         .empty = once("false", undecodable("FontFreeType", "is empty or cannot be read; it is not tried again until it changes")),
         .folder = once("false", aFolder("FontFreeType")),
         .garbled = once("false", undecodable("FontFreeType", "is not a font FreeType can open"))},
        // An export that cannot be read is tried again by every call that loads it.
        {.reader = "DataReaderHelper", .kind = "export", .extension = ".ExportJson", .call = exportCall, .whole = exported,
         .damaged = "{\"armature_data\": [", .damagedAgain = "{\"armature_data\": [{}",
         .refused = once("false", undecodable("DataReaderHelper", "is not a readable JSON document; nothing of it is loaded")),
         .cutAt = cutAt(exported, 6),
         .cut = once("false", undecodable("DataReaderHelper", "is not a readable JSON document; nothing of it is loaded")),
         .empty = {"false", {{exportUnreadable, kAsks}}}, .folder = {"false", {{exportUnreadable, kAsks}}},
         .garbled = once("false", undecodable("DataReaderHelper", "is not a readable JSON document; nothing of it is loaded"))},
        {.reader = "GUIReader", .kind = "layout", .extension = ".json",
         .call = "return ccs.GUIReader:getInstance():widgetFromJsonFile('%s') ~= nil", .whole = layout,
         .damaged = "{\"widgetTree\": ", .damagedAgain = "{\"widgetTree\": {",
         .refused = once("false", undecodable("GUIReader", "cannot be read as JSON: ")), .cutAt = cutAt(layout, 6),
         .cut = once("false", undecodable("GUIReader", "cannot be read as JSON: ")),
         .empty = once("false", undecodable("GUIReader", "cannot be read as JSON: The document is empty. (byte 0)")),
         .folder = once("false", aFolder("GUIReader")),
         .garbled = once("false", undecodable("GUIReader", "cannot be read as JSON: "))},
        {.reader = "GUIReader", .kind = "binary-layout", .extension = ".csb",
         .call = "return ccs.GUIReader:getInstance():widgetFromBinaryFile('%s') ~= nil", .whole = binaryLayout,
         .damaged = "not a binary document", .damagedAgain = "still not one",
         .refused = once("false", undecodable("GUIReader", "is not a Studio binary document (")), .cutAt = cutAt(binaryLayout, 6),
         .cut = once("false", undecodable("GUIReader", "is not a Studio binary document (")),
         .empty = once("false", undecodable("GUIReader", "is not a Studio binary document (the header does not fit)")),
         .folder = once("false", aFolder("GUIReader")),
         .garbled = once("false", undecodable("GUIReader", "is not a Studio binary document ("))},
        {.reader = "NodeReader", .kind = "node-file", .extension = ".json",
         .call = "return ccs.NodeReader:getInstance():createNode('%s') ~= nil", .whole = nodeFile,
         .damaged = "{\"nodeTree\": ", .damagedAgain = "{\"nodeTree\": [",
         .refused = once("false", undecodable("NodeReader", "is not a readable JSON document; no node is made of it")),
         .cutAt = cutAt(nodeFile, 6),
         .cut = once("false", undecodable("NodeReader", "is not a readable JSON document; no node is made of it")),
         .empty = once("false", undecodable("NodeReader", "is not a readable JSON document; no node is made of it")),
         .folder = once("false", aFolder("NodeReader")),
         .garbled = once("false", undecodable("NodeReader", "is not a readable JSON document; no node is made of it"))},
        {.reader = "SceneReader", .kind = "scene", .extension = ".json",
         .call = "return ccs.SceneReader:getInstance():createNodeWithSceneFile('%s') ~= nil", .whole = scene,
         .damaged = "{\"classname\": ", .damagedAgain = "{\"classname\": [",
         .refused = once("false", undecodable("SceneReader", "cannot be read as JSON: ")), .cutAt = cutAt(scene, 6),
         .cut = once("false", undecodable("SceneReader", "cannot be read as JSON: ")),
         .empty = once("false", undecodable("SceneReader", "cannot be read as JSON: The document is empty. (byte 0)")),
         .folder = once("false", aFolder("SceneReader")),
         .garbled = once("false", undecodable("SceneReader", "cannot be read as JSON: "))},
        // The scene's reader asks for the armature's name each time, and says so each time.
        {.reader = "ComRender", .kind = "scene-armature", .extension = ".ExportJson",
         .call = "return ccs.SceneReader:getInstance():createNodeWithSceneFile('%s.json'):getChildren()[1]"
                 ":getComponent('hero') ~= nil",
         .prepare =
             [this](const std::string& name)
             {
                 // The scene lies beside the export under its full name with ".json" added, which
                 // is the name the row's call asks for.
                 writeFile(name + ".json", sceneShowing(name));
                 // Gives the frames the names of the bones' pictures but cuts them from
                 // "tiles.png", so the intact armature finds them although no such picture files
                 // are written.
                 run("local frames = cc.SpriteFrameCache:getInstance() "
                     "for _, bone in ipairs({'body.png', 'arm.png'}) do "
                     "  frames:addSpriteFrame(cc.SpriteFrame:create('tiles.png', {x = 0, y = 0, width = 8, height = 8}), bone) "
                     "end");
             },
         .whole = exported, .damaged = "{\"armature_data\": [", .damagedAgain = "{\"armature_data\": [{}",
         .refused = armatureNameUnread("cannot be read as JSON: "), .cutAt = cutAt(exported, 6),
         .cut = armatureNameUnread("cannot be read as JSON: "),
         .empty = armatureNameUnread("cannot be read as JSON: The document is empty. (byte 0)"),
         .folder = armatureNameUnread("is a folder; it is not tried again until it changes"),
         .garbled = armatureNameUnread("cannot be read as JSON: ")},
        {.reader = "ComAttribute", .kind = "attributes", .extension = ".json",
         .call = "return ccs.ComAttribute:create():parse('%s')", .whole = attributes, .damaged = "{\"hp\": ",
         .damagedAgain = "{\"hp\": [", .refused = once("false", undecodable("ComAttribute", "cannot be read as JSON: ")),
         .cutAt = cutAt(attributes, 6), .cut = once("false", undecodable("ComAttribute", "cannot be read as JSON: ")),
         .empty = once("false", undecodable("ComAttribute", "cannot be read as JSON: The document is empty. (byte 0)")),
         .folder = once("false", aFolder("ComAttribute")),
         .garbled = once("false", undecodable("ComAttribute", "cannot be read as JSON: "))},
        // A reader without the engine's loaders cannot build the document; a full reader then can.
        {.reader = "CCBReader", .kind = "builder", .extension = ".ccbi", .call = builderCall, .whole = document,
         .damaged = misversioned, .damagedAgain = "ccbi",
         .refused = once("false", undecodable("CCBReader", "is not a Builder document of the version read (5)")),
         .cutAt = document.size() - 2,
         .cut = once("false", undecodable("CCBReader", "ends inside a record (cut short or damaged); no node is made of it")),
         .empty = once("false", undecodable("CCBReader", "is not a Builder document of the version read (5)")),
         .folder = once("false", aFolder("CCBReader")),
         .own = OwnReason{.call = "return cc.CCBReader:new():load('%s') ~= nil",
                          .outcome = {"false",
                                      {{"no corresponding node loader for CCNode", kAsks},
                                       {"CCBReader: the file \"%n\" is not used: it has a node of the class \"CCNode\", "
                                        "which the reader has no loader for; no node is made of it; it is read again "
                                        "when next asked for",
                                        1}}}},
         .garbled = once("false", undecodable("CCBReader", "is not a Builder document of the version read (5)"))},
    };
}

TEST_F(EveryReaderWalkTest, EachReaderNamesEachBrokenFileAndReadsItMended)
{
    // The rows run one after another in one fixture and share its folder and caches, so each has
    // to leave behind nothing that another row would trip over.
    for (const Walk& walk : walks())
    {
        // The kind is needed beside the reader's name, because several rows have the same reader.
        SCOPED_TRACE(std::string(walk.reader) + ", " + walk.kind);
        walkThrough(walk);
    }
}

// The rows are the engine's own list of readers: a reader registered without a row, a row of no
// registered reader, or a reader the guide's table leaves out fails here.
TEST_F(EveryReaderWalkTest, EveryRegisteredReaderHasARowAndIsInTheGuide)
{
    // A set, since a reader such as Sprite3D has more than one row but needs to be covered only
    // once.
    std::set<std::string> stated;
    for (const Walk& walk : walks())
    {
        stated.insert(walk.reader);
        stated.insert(walk.alsoStates.begin(), walk.alsoStates.end());
    }
    std::set<std::string> registered;
    for (const FileReader* reader : FileReader::all())
        registered.insert(reader->name());
    // Both directions are checked: this loop finds readers that lack a row, the next one rows
    // whose name is misspelt or no longer registered.
    for (const std::string& reader : registered)
        EXPECT_EQ(stated.count(reader), 1u) << "a reader without a row: " << reader;
    for (const std::string& reader : stated)
        EXPECT_EQ(registered.count(reader), 1u) << "a row of no registered reader: " << reader;

    // Goes up three folders from the sample resources: from "/p/x/y/z" it reaches "/p" and reads
    // "/p/docs/scripting.md". A guide that is not there reads as empty text and fails at the check
    // below.
    const std::string guide = bytesOf(fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path().parent_path() /
                                      "docs" / "scripting.md");
    const size_t table = guide.find("| file | reader named |");
    // Has to stop the test here, because substr would throw on a position that was not found.
    ASSERT_NE(table, std::string::npos);
    // The table ends at the first blank line. If it is the last thing in the guide, the length
    // becomes very large and substr stops at the end of the text.
    const std::string rows = guide.substr(table, guide.find("\n\n", table) - table);
    // The opening backquote keeps a short name such as Image from matching inside a longer one.
    // The second form admits a name that is followed by a comma and further words before the
    // closing backquote.
    for (const std::string& reader : registered)
        EXPECT_TRUE(rows.find("`" + reader + "`") != std::string::npos ||
                    rows.find("`" + reader + ", ") != std::string::npos)
            << "the guide's table leaves out " << reader;
}

} // namespace
} // namespace tesmo::test::damaged_files
