// Every reader of a file a game names, asked again and again for a file that is there but cannot
// be used, names it in one line with the reason (most read it once, not again until it changes);
// a file written again, still damaged, is named again once; a repaired file loads with no line.
// A new reader is one row of the table.

#include "3d/ModelFixtures.h"
#include "scripting/ScriptedFileFolder.h"
#include "support/FileOpenings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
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
    u32(36 + samples * 2);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    bytes += "data";
    u32(samples * 2);
    bytes.append(samples * 2, '\0');
    return bytes;
}

// A map of 2 x 2 cells of 8 x 8 pixels drawing from "tiles.png".
std::string mapText(const std::string& layerName)
{
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" "
           "tileheight=\"8\"><image source=\"tiles.png\"/></tileset><layer name=\"" +
           layerName + "\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>";
}

std::string propertyList(const std::string& dictionaryBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictionaryBody +
           "</dict></plist>";
}

// A sheet of the one frame "damaged-sheet-hero.png" on "tiles.png".
std::string sheetText()
{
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

std::string charMapText()
{
    return propertyList("<key>textureFilename</key><string>tiles.png</string><key>itemWidth</key>"
                        "<integer>8</integer><key>itemHeight</key><integer>8</integer><key>firstChar</key>"
                        "<integer>48</integer>");
}

std::string bitmapFontText()
{
    return "info face=\"Tiles\" size=8\ncommon lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
           "page id=0 file=\"tiles.png\"\nchars count=1\n"
           "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
}

const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One reader: the file it reads, the call a game makes (the file's spelling put in for "%s";
// true when it loaded), two damaged forms and the repaired one, and the start of the one line a
// damaged file gets (after "tesmo: ").
struct Reader
{
    const char* name;
    std::string file;
    std::string call;
    std::string damaged;
    std::string damagedAgain;
    std::string repaired;
    std::string line;
    // Whether a damaged file is read once and then skipped until it changes.
    bool readOnce = false;
};

class DamagedFileBindingsTest : public ScriptedFileFolder
{
protected:
    static constexpr int kAsks = 3;

    void SetUp() override
    {
        ScriptedFileFolder::SetUp();
        writePng("tiles.png", 16, 16);
        writeFile("plain.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        std::filesystem::create_directory(folder / "d");
    }

    // Asks for the file kAsks times, under a different spelling each time, and gives whether
    // each ask loaded and what they logged.
    std::pair<std::string, std::string> ask(const Reader& reader)
    {
        const std::string spellings[kAsks] = {reader.file, "./" + reader.file, "d/../" + reader.file};
        ::testing::internal::CaptureStdout();
        std::string loaded;
        for (const std::string& spelling : spellings)
        {
            std::string call = reader.call;
            call.replace(call.find("%s"), 2, spelling);
            loaded += eval(call) + " ";
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
        return {loaded, ::testing::internal::GetCapturedStdout()};
    }

    // The damaged file is named once, with the reason, and not loaded.
    void expectNamedOnce(const Reader& reader, const char* stage)
    {
        SCOPED_TRACE(stage);
        FileOpenings openings(folder / reader.file);
        const auto [loaded, logged] = ask(reader);
        if (reader.readOnce)
        {
            EXPECT_EQ(openings.take(), 1) << "read again unchanged";
        }
        EXPECT_EQ(loaded, "false false false ");
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << "one line: " << logged;
        EXPECT_EQ(logged.rfind("tesmo: " + reader.line, 0), 0u) << logged;
    }
};

TEST_F(DamagedFileBindingsTest, EachReaderNamesADamagedFileOnceUntilItChangesAndLoadsItRepaired)
{
    const std::string noise = "\x13\x37 damaged \x01\x02\x03";
    const std::string otherNoise = "other bytes, as damaged";
    const auto refused = [](const std::string& askedBy, const std::string& file, const std::string& reason)
    { return askedBy + ": the file \"" + file + "\" is refused: " + reason; };
    const auto undecodable = [this](const char* askedBy, const std::string& file, const char* failure)
    {
        return std::string(askedBy) + ": \"" + full(file) + "\" " + failure +
               "; it is not tried again until it changes";
    };
    const std::string map = mapText("ground");
    const std::string tileset =
        "<?xml version=\"1.0\"?><tileset name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">"
        "<image source=\"tiles.png\"/></tileset>";
    writeFile(
        "tileset-map.tmx",
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
        "tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" source=\"damaged.tsx\"/><layer "
        "name=\"ground\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer></map>");
    const std::string sheet = sheetText();
    const std::string particles = particleText();
    const std::string animations = animationListText();
    const std::string charMap = charMapText();
    const std::string model3d = c3t(skinnedQuad("tiles.png"));
    const std::string bundle = c3b(skinnedQuad("tiles.png"));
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
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        writeFile(reader.file, reader.damaged);
        expectNamedOnce(reader, "damaged");
        writeFile(reader.file, reader.damagedAgain);
        expectNamedOnce(reader, "written again, still damaged");
        if (reader.repaired.empty())
            writePng(reader.file, 8, 8);
        else
            writeFile(reader.file, reader.repaired);
        const auto [loaded, logged] = ask(reader);
        EXPECT_EQ(loaded, "true true true ") << logged;
        EXPECT_EQ(logged, "") << "repaired";
    }
}

// Each reader names the damaged file it was given: one that another refused too is named again by it.
TEST_F(DamagedFileBindingsTest, AFileRefusedByTwoReadersIsNamedByEach)
{
    writeFile("both.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>fra");
    ::testing::internal::CaptureStdout();
    run("for round = 1, 2 do "
        "  cc.SpriteFrameCache:getInstance():addSpriteFrames('both.plist') "
        "  cc.ParticleSystemQuad:create('both.plist') "
        "end");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged,
              "tesmo: SpriteFrameCache: the file \"both.plist\" is refused: it is no property list of sprite "
              "frames (damaged, or without \"frames\")\n"
              "tesmo: ParticleSystem: the file \"both.plist\" is refused: it is unreadable or empty\n");
}

// A map given as text names no file: a text that cannot be read is named once, and another text
// that cannot either is named again.
TEST_F(DamagedFileBindingsTest, AMapTextThatCannotBeReadIsNamedOnceAText)
{
    const std::string map = mapText("ground");
    const std::string line =
        "tesmo: TMXMapInfo: the map (text in \"" + folder.string() + "\") cannot be read (";
    const std::string call = "return cc.TMXTiledMap:createWithXML(text, '" + folder.string() + "') ~= nil";
    for (const std::string& damaged : {map.substr(0, map.size() / 2), map.substr(0, map.size() / 3)})
    {
        run("text = [==[" + damaged + "]==]");
        ::testing::internal::CaptureStdout();
        const std::string loaded = eval(call) + eval(call) + eval(call);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, "falsefalsefalse");
        EXPECT_EQ(occurrences(logged, "\n"), 1u) << logged;
        EXPECT_EQ(logged.rfind(line, 0), 0u) << logged;
    }
    run("text = [==[" + map + "]==]");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(eval(call), "true");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A model's long lines are read whole: a comment of 9,002 characters before the faces of a cube,
// and one face of 5,000 corners, fanned into 4,998 triangles.
TEST_F(DamagedFileBindingsTest, AModelReadsLongLinesWhole)
{
    std::string cube = "# " + std::string(9000, 'c') + "\n";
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
        const double angle = 6.283185307179586 * corner / 5000;
        fan += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
        face += " " + std::to_string(corner + 1);
    }
    writeFile("fan.obj", fan + face + "\n");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(eval("return cc.Sprite3D:create('long-comment.obj'):getMesh():getIndexCount()"), "36");
    EXPECT_EQ(eval("return cc.Sprite3D:create('fan.obj'):getMesh():getIndexCount()"),
              std::to_string(4998 * 3));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace tesmo::test::damaged_files
