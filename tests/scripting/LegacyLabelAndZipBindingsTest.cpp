// "cc.LabelTTF", "cc.LabelBMFont" and "cc.ZipUtils" through the real Lua stack.

#include "core/ZipUtils.h"
#include "sprites-text-menus/LabelTTF.h"
#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class LegacyLabelBindingsTest : public BindingTest
{
};

TEST_F(LegacyLabelBindingsTest, CreatorsTakeTheirArgumentCountsOnly)
{
    // made puts the number of returned values before the type of the first, so one new label reads
    // as "1cc.LabelTTF". A bare select('#', ...) gives 0 only when the call returned nothing at
    // all; a returned nil would count as 1.
    run("font = 'missing.ttf' function made(...) local r = {...} return select('#', ...) .. tolua.type(r[1]) end");
    // For cc.LabelTTF, no arguments or three to six make a label, while one, two and seven return
    // nothing. The last two rows pass the same text, font and size, yet create leaves alignment 1
    // and new with initWithString leaves 0.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"made(cc.LabelTTF:create())", "1cc.LabelTTF"},
        {"select('#', cc.LabelTTF:create('a'))", "0"},
        {"select('#', cc.LabelTTF:create('a', font))", "0"},
        {"made(cc.LabelTTF:create('a', font, 12))", "1cc.LabelTTF"},
        {"made(cc.LabelTTF:create('a', font, 12, {width = 40, height = 20}))", "1cc.LabelTTF"},
        {"made(cc.LabelTTF:create('a', font, 12, {width = 40, height = 20}, 0))", "1cc.LabelTTF"},
        {"made(cc.LabelTTF:create('a', font, 12, {width = 40, height = 20}, 0, 1))", "1cc.LabelTTF"},
        {"select('#', cc.LabelTTF:create('a', font, 12, {width = 40, height = 20}, 0, 1, 2))", "0"},
        {"made(cc.LabelBMFont:create())", "1cc.LabelBMFont"},
        {"select('#', cc.LabelBMFont:create('a'))", "0"},
        {"select('#', cc.LabelBMFont:create('a', 'x.fnt', 0, 0, {x = 0, y = 0}, 1))", "0"},
        {"cc.LabelTTF:create('a', font, 12):getHorizontalAlignment()", "1"},
        {"(function() local l = cc.LabelTTF:new() l:initWithString('a', font, 12) "
         "return l:getHorizontalAlignment() end)()",
         "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(std::string("return ") + c.call)) << c.call;
    endFrame();
}

TEST_F(LegacyLabelBindingsTest, BlendFunctionsAndLettersReadBack)
{
    EXPECT_EQ("1 771", eval("local l = cc.LabelTTF:create('a', 'x.ttf', 12) l:setBlendFunc({src = 1, dst = 771}) "
                            "local b = l:getBlendFunc() return b.src .. ' ' .. b.dst"));
    EXPECT_EQ("1 771", eval("local l = cc.LabelBMFont:new() l:setBlendFunc({src = 1, dst = 771}) "
                            "local b = l:getBlendFunc() return b.src .. ' ' .. b.dst"));
    // Anything but a table sets nothing.
    EXPECT_EQ("0", eval("return select('#', cc.LabelBMFont:new():setBlendFunc(5))"));
    endFrame();
}

TEST_F(LegacyLabelBindingsTest, LabelsRegisterTheirTypes)
{
    // g_typeCast is keyed by the short class name and g_luaType by the typeid name; both must lead
    // to the same Lua type.
    EXPECT_EQ("cc.LabelTTF", g_typeCast["LabelTTF"]);
    EXPECT_EQ("cc.LabelBMFont", g_typeCast["LabelBMFont"]);
    EXPECT_EQ("cc.LabelTTF", g_luaType[typeid(LabelTTF).name()]);
    // A tolua++ class has its base as metatable, so both labels must derive from cc.Node directly.
    EXPECT_EQ("true", eval("return getmetatable(cc.LabelTTF) == cc.Node and getmetatable(cc.LabelBMFont) == cc.Node"));
}

class ZipUtilsBindingsTest : public BindingTest
{
protected:
    void writeBytes(const char* name, const std::vector<unsigned char>& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the method returns.
        std::ofstream(_root.path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(ZipUtilsBindingsTest, FilesAreTestedAndInflatedToTheirLength)
{
    // Four letters and twelve zero bytes, with no compressed data behind them: a true from
    // isCCZFile rests on the opening bytes.
    std::vector<unsigned char> ccz = {'C', 'C', 'Z', '!'};
    ccz.resize(16, 0);
    writeBytes("plain.ccz", ccz);
    // The PNG signature is padded to the same 16 bytes, so the length cannot be what tells the two
    // files apart.
    writeBytes("image.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string text(1000, 'z');
    // gzclose writes out the rest of the stream and must come before the reads below. The 1000
    // letters are the length that inflateGZipFile has to return.
    gzFile file = gzopen((_root.path() + "/text.gz").c_str(), "wb");
    gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    gzclose(file);
    // The gzip reader opens its path as it is, not along the search paths.
    run("gzPath = '" + _root.path() + "/text.gz'");
    // inflateGZipFile answers with a length only when it gets its second argument. A missing CCZ
    // file gives -1, whereas the calls wrapped in select must return no value, not even nil.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"cc.ZipUtils:isCCZFile('plain.ccz')", "true"},
        {"cc.ZipUtils:isCCZFile('image.png')", "false"},
        {"select('#', cc.ZipUtils:inflateGZipFile(gzPath))", "0"},
        {"cc.ZipUtils:inflateGZipFile(gzPath, 0)", "1000"},
        {"cc.ZipUtils:inflateCCZFile('missing.ccz', 0)", "-1"},
        {"cc.ZipUtils:isGZipFile('text.gz')", "true"},
        {"select('#', cc.ZipUtils:setPvrEncryptionKey(1, 2, 3))", "0"},
        {"select('#', cc.ZipUtils:isCCZBuffer('CCZ!', 4))", "0"},
        {"select('#', cc.ZipUtils:isGZipBuffer('x', 1))", "0"},
        {"select('#', cc.ZipUtils:inflateMemory('x', 1, nil))", "0"},
        {"select('#', cc.ZipUtils:inflateMemoryWithHint('x', 1, nil, 4))", "0"},
        {"select('#', cc.ZipUtils:inflateCCZBuffer('x', 1, nil))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(std::string("return ") + c.call)) << c.call;
    // The key is spelled out as the Itanium C++ ABI mangles tesmo::ZipUtils: each name follows its
    // length, 5 and 8.
    EXPECT_EQ("cc.ZipUtils", g_luaType["N5tesmo8ZipUtilsE"]);
    EXPECT_EQ("cc.ZipUtils", g_typeCast["ZipUtils"]);
}

} // namespace
} // namespace tesmo::test
