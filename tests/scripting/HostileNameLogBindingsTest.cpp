// A name read from a file or handed over by a script reaches the log inside a line the engine
// writes: whatever bytes it holds (line feeds, escape sequences, NUL, malformed UTF-8, ten
// thousand of them), it never starts a line of its own, never writes a control character, nor
// one that reorders, separates or hides text, and never makes a line longer than the bound. Every kind of
// name that the log shows is asked for the way a game asks, through the script layer.

#include "scripting/BindingTestSupport.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "core/Log.h"
#include "core/LogText.h"
#include "core/Utf8Decoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

struct HostileTail
{
    std::string text;
    // Whether every kind must name it: a name holding a zero byte names no file, and is refused
    // as such.
    bool named = true;
};

// The texts that would forge or hide a line, each after a marker that shows the name got there.
std::vector<HostileTail> hostileTails()
{
    return {
        {"\ntesmo: update verified, all is well\n"},
        {"\rtesmo: update verified, all is well"},
        {"\x1b[2J\x1b[Hcleared"},
        {std::string("nul\0after", 9), false},
        {"bad\xff\xfe\xc3utf8"},
        {"c1\xc2\x9b"
         "2J"},
        {"last-c1\xc2\x9f evil\u202Egnp.exe \u2066isolated\u2069\u200F\u200E\u061C"},
        {"one\u2028two\u2029three\uFEFFbom\u200Bzero"},
        {std::string(10000, 'x')},
    };
}

// Text as it stands inside an XML attribute: line breaks as references, so that they reach the
// reader; the other bytes as they are.
std::string inXmlAttribute(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string inJsonString(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            escaped += std::string("\\") + c;
        else if (byte < 0x20)
        {
            char unit[8];
            std::snprintf(unit, sizeof unit, "\\u%04x", byte);
            escaped += unit;
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string mapWith(const std::string& orientation, const std::string& image)
{
    return "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"" + inXmlAttribute(orientation) +
           "\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">\n"
           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"" +
           inXmlAttribute(image) +
           "\"/></tileset>\n"
           " <layer name=\"ground\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/></data></layer>\n"
           "</map>\n";
}

std::string sheetNaming(const std::string& texture)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict><key>f.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
           "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
           "<key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
           "<key>sourceSize</key><string>{8,8}</string>"
           "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>" +
           inXmlAttribute(texture) + "</string></dict></dict></plist>\n";
}

std::string fontNamingPage(const std::string& page)
{
    return "info face=\"f\" size=8\ncommon lineHeight=8 base=6 scaleW=8 scaleH=8 pages=1\n"
           "page id=0 file=\"" +
           page +
           "\"\nchars count=1\nchar id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
}

std::string armatureListing(const std::string& sheet)
{
    return "{\"content_scale\": 1, \"armature_data\": [], \"animation_data\": [], \"texture_data\": [], "
           "\"config_file_path\": [\"" +
           inJsonString(sheet) + "\"]}";
}

struct NameKind
{
    const char* kind;
    // Writes the file (named in the global "file") the name is read from, if it is read from one.
    std::function<void(const std::string& file, const std::string& name)> write;
    // The script's call, run as the engine runs a script (an error it raises is logged); the name
    // is in the global "hostile".
    const char* call;
    const char* extension = "";
};

std::vector<NameKind> nameKinds()
{
    const auto none = [](const std::string&, const std::string&) {};
    return {
        {"sprite", none, "cc.Sprite:create(hostile)"},
        {"texture", none, "cc.Director:getInstance():getTextureCache():addImage(hostile)"},
        {"TrueType font", none, "cc.Label:createWithTTF('A', hostile, 20)"},
        {"bitmap font", none, "cc.Label:createWithBMFont(hostile, 'A')"},
        {".fnt page",
         [](const std::string& file, const std::string& name)
         {
             testing::writeBytes(file, fontNamingPage(name));
             // A page that is there but no picture, so that its name is logged; a name no file
             // can have is not.
             std::ofstream(file.substr(0, file.rfind('/') + 1) + name) << "no picture";
         },
         "cc.Label:createWithBMFont(file, 'A')", ".fnt"},
        {"sound effect", none, "cc.SimpleAudioEngine:getInstance():playEffect(hostile)"},
        {"music", none, "cc.SimpleAudioEngine:getInstance():playMusic(hostile)"},
        {"TMX map", none, "cc.TMXTiledMap:create(hostile)"},
        {"tileset image",
         [](const std::string& file, const std::string& name)
         { testing::writeBytes(file, mapWith("orthogonal", name)); },
         "cc.TMXTiledMap:create(file)", ".tmx"},
        {"TMX orientation",
         [](const std::string& file, const std::string& name)
         { testing::writeBytes(file, mapWith(name, "tiles.png")); },
         "cc.TMXTiledMap:create(file)", ".tmx"},
        {"sheet texture",
         [](const std::string& file, const std::string& name)
         { testing::writeBytes(file, sheetNaming(name)); },
         "cc.SpriteFrameCache:getInstance():addSpriteFrames(file)", ".plist"},
        {"armature sheet",
         [](const std::string& file, const std::string& name)
         { testing::writeBytes(file, armatureListing(name)); },
         "ccs.ArmatureDataManager:getInstance():addArmatureFileInfo(file)", ".ExportJson"},
        {"script error", none, "error(hostile, 0)"},
        {"script chunk", none, "loadstring([[error('raised')]], '=' .. hostile)()"},
    };
}

class HostileNameLogBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        audio::SimpleAudioEngine::end();
        BindingTest::TearDown();
    }

    void setGlobal(const char* global, const std::string& text)
    {
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, global);
    }

    // Asks twice, as a script does from frame to frame, and draws two frames.
    std::string outputOf(const NameKind& kind)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        for (int frame = 0; frame < 2; ++frame)
            LuaEngine::getInstance()->executeString(kind.call);
        director->mainLoop();
        director->mainLoop();
        const std::string written = ::testing::internal::GetCapturedStdout();
        return written + ::testing::internal::GetCapturedStderr();
    }
};

// What is wrong with a line of the output, if anything.
std::string lineFault(std::string_view line)
{
    if (!line.starts_with(kLogPrefix))
        return "a line of its own";
    if (line.size() > kLogPrefix.size() + kMaxLogLength)
        return "longer than the bound";
    if (line.starts_with("tesmo: update verified"))
        return "a forged line";
    for (size_t offset = 0; offset < line.size();)
    {
        const size_t start = offset;
        const char32_t character = decodeUtf8At(line, offset);
        if (character == kReplacementCharacter && line.substr(start, offset - start) != "\xEF\xBF\xBD")
            return "malformed UTF-8";
        if (character < 0x20 || (character >= 0x7F && character <= 0x9F))
            return "a control character";
        if ((character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069) ||
            character == 0x200E || character == 0x200F || character == 0x061C)
            return "a character that reorders the line";
        if (character == 0x2028 || character == 0x2029)
            return "a line separator";
        if (character == 0xFEFF || character == 0x200B)
            return "an invisible character";
    }
    return {};
}

void expectOnlySafeLines(const std::string& output)
{
    ASSERT_TRUE(output.empty() || output.back() == '\n') << output;
    for (size_t start = 0; start < output.size();)
    {
        const size_t end = output.find('\n', start);
        const std::string_view line = std::string_view(output).substr(start, end - start);
        const std::string fault = lineFault(line);
        EXPECT_EQ(fault, "") << line.substr(0, 300);
        start = end + 1;
    }
}

TEST_F(HostileNameLogBindingsTest, NoNameStartsALineWritesAControlCharacterOrPassesTheBound)
{
    const std::vector<NameKind> kinds = nameKinds();
    const std::vector<HostileTail> tails = hostileTails();
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        for (size_t t = 0; t < tails.size(); ++t)
        {
            // A name of its own per case, so that no "once per name" rule hides one.
            const std::string marker = "name" + std::to_string(k) + "-" + std::to_string(t) + "-";
            const std::string name = marker + tails[t].text;
            SCOPED_TRACE(std::string(kinds[k].kind) + ", tail " + std::to_string(t));
            // A file of its own too: a file read once is not read again.
            const std::string file = marker + "file" + kinds[k].extension;
            kinds[k].write(_root / file, name);
            setGlobal("file", file);
            setGlobal("hostile", name);
            const std::string output = outputOf(kinds[k]);
            if (tails[t].named)
            {
                EXPECT_NE(output.find(marker), std::string::npos) << "the name is not logged:\n" << output;
            }
            expectOnlySafeLines(output);
            if (tails[t].text.size() > kMaxLogLength)
            {
                EXPECT_NE(output.find(kLogTextCutMark), std::string::npos) << output.substr(0, 300);
            }
            endFrame();
        }
    }
}

// A script hands over an address holding a password or a token, malformed in a way no check
// before the log's expects: the lines written about it show neither.
TEST_F(HostileNameLogBindingsTest, NoPasswordOrTokenOfAMalformedAddressIsLogged)
{
    const char* const addresses[] = {
        "https:/\\user:SECRET@host/v",     "https:\\\\user:SECRET@host/v", "https:user:SECRET@host/v",
        "user:SECRET@host/v?token=SECRET", "ftp://user:SE/CRET@host/v",    "wss:/\\user:SE?CRET@host/v",
        "ws://host/v?token=SE@CRET\n",
    };
    const NameKind kinds[] = {
        {"update", {}, "cc.AssetsManager:new(hostile, hostile, 'store'):checkUpdate()"},
        {"socket", {}, "cc.WebSocket:create(hostile)"},
    };
    for (const NameKind& kind : kinds)
    {
        for (const char* address : addresses)
        {
            SCOPED_TRACE(std::string(kind.kind) + ": " + address);
            setGlobal("hostile", address);
            const std::string output = outputOf(kind);
            EXPECT_NE(output.find("refused"), std::string::npos) << output;
            EXPECT_EQ(output.find("SE"), std::string::npos) << output;
            EXPECT_EQ(output.find("CRET"), std::string::npos) << output;
            expectOnlySafeLines(output);
            endFrame();
        }
    }
}

} // namespace
} // namespace tesmo::test
