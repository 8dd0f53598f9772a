// A script that asks for a file that is not there hears of it once per name, with the name and
// what asked for it, however often it asks again.

#include "scripting/BindingTestSupport.h"

#include "audio/ios/SimpleAudioEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Drives the engine's loaders from Lua and reads what they print. Each test captures standard
// output around a script that asks for a name three times, then checks how often the report
// appears. The state that remembers reported names lasts across the three requests, which is what
// the counts measure.
class MissingFileBindingsTest : public BindingTest
{
protected:
    // The rows at the end of the table call the audio engine from scripts, so it is ended here,
    // before the base fixture takes down what those scripts ran on.
    void TearDown() override
    {
        audio::SimpleAudioEngine::end();
        BindingTest::TearDown();
    }

    // Counts the places where part starts in text. The search resumes one character after the last
    // hit, so overlapping hits count too: "aa" is found twice in "aaa". An empty part would match
    // at each position and at the end, so pass a non-empty one.
    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(MissingFileBindingsTest, EachLoaderNamesAMissingFileOnceAndWhatAskedForIt)
{
    // A map whose tileset file is missing.
    testing::writeBytes(_root / "tiled.tmx",
                        "<?xml version=\"1.0\"?>\n"
                        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" "
                        "tilewidth=\"8\" tileheight=\"8\">\n"
                        " <tileset firstgid=\"1\" source=\"gone.tsx\"/>\n"
                        "</map>\n");
    // A map whose tileset image is missing, drawn by a layer.
    testing::writeBytes(_root / "imaged.tmx",
                        "<?xml version=\"1.0\"?>\n"
                        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" "
                        "tilewidth=\"8\" tileheight=\"8\">\n"
                        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                        "<image source=\"gone-tiles.png\"/></tileset>\n"
                        " <layer name=\"ground\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/></data></layer>\n"
                        "</map>\n");
    // A layout whose image is missing: the name looked for has the layout's folder in front.
    testing::writeBytes(_root / "ui/screen.json",
                        R"({"version": "1.2.0.0", "designWidth": 40, "designHeight": 30, "widgetTree": )"
                        R"({"classname": "ImageView", "options": {"fileNameData": )"
                        R"({"path": "gone-layout.png", "resourceType": 0}}, "children": []}})");
    // One row of the table. The expected text is a std::string because some rows build it from
    // paths under _root, which are known only at run time.
    struct Case
    {
        // Lua statements, pasted into the body of a for loop. Several may stand in one row, and a
        // local is made anew on each pass; a return would end the loop after the first pass.
        const char* call;
        std::string logged;
    };
    // All rows run in one test, and a name is reported once, so each row must ask for a missing
    // name that no other row uses. With a shared name, the later row could find it already
    // reported and count zero lines. Keep this in mind when adding a row, also for names that a
    // map or layout file refers to.
    const Case cases[] = {
        {"cc.Sprite:create('gone.png')", "TextureCache: the file \"gone.png\" is missing\n"},
        // One file under three spellings: one line.
        {"cc.Sprite:create('spelled.png') cc.Sprite:create('./spelled.png') "
         "cc.Sprite:create('d/..//spelled.png')",
         "TextureCache: the file \"spelled.png\" is missing\n"},
        {"ccui.ImageView:create('gone-widget.png')",
         "TextureCache: the file \"gone-widget.png\" is missing\n"},
        {"cc.Label:createWithTTF('x', 'fonts/gone.ttf', 20)",
         "Label: the file \"fonts/gone.ttf\" is missing\n"},
        {"cc.Label:createWithTTF({fontFilePath = 'gone-config.ttf', fontSize = 20}, 'x')",
         "Label: the file \"gone-config.ttf\" is missing\n"},
        {"cc.Label:createWithBMFont('gone.fnt', 'x')",
         "BMFontConfiguration: the file \"gone.fnt\" is missing\n"},
        {"cc.SpriteFrameCache:getInstance():addSpriteFrames('gone.plist')",
         "SpriteFrameCache: the file \"gone.plist\" is missing\n"},
        {"cc.ParticleSystemQuad:create('gone-particles.plist')",
         "ParticleSystem: the file \"gone-particles.plist\" is missing\n"},
        {"cc.TMXTiledMap:create('gone.tmx')", "TMXMapInfo: the file \"gone.tmx\" is missing\n"},
        {"cc.TMXTiledMap:create('tiled.tmx')", "TMXMapInfo, a tileset of \"" + (_root / "tiled.tmx") +
                                                   "\": the file \"" + (_root / "gone.tsx") +
                                                   "\" is missing\n"},
        {"cc.TMXTiledMap:create('imaged.tmx')", "TMXLayer, a tileset image of \"" + (_root / "imaged.tmx") +
                                                    "\": the file \"" + (_root / "gone-tiles.png") +
                                                    "\" is missing\n"},
        {"cc.Sprite3D:create('models/gone.obj')", "Sprite3D: the file \"models/gone.obj\" is missing\n"},
        {"cc.Sprite3D:create('models/gone.c3b', 'gone-skin.png')",
         "Sprite3D: the file \"models/gone.c3b\" is missing\n"},
        {"cc.Animation3D:getOrCreate('models/gone.c3t')",
         "Animation3D: the file \"models/gone.c3t\" is missing\n"},
        {"ccs.GUIReader:getInstance():widgetFromJsonFile('ui/screen.json')",
         "GUIReader, which put the folder of the layout \"ui/\" before the name \"gone-layout.png\" in the "
         "file: "
         "the file \"ui/gone-layout.png\" is missing\n"},
        {"ccs.GUIReader:getInstance():widgetFromJsonFile('gone-layout.json')",
         "GUIReader: the file \"gone-layout.json\" is missing\n"},
        {"ccs.GUIReader:getInstance():widgetFromBinaryFile('gone-layout.csb')",
         "GUIReader: the file \"gone-layout.csb\" is missing\n"},
        {"ccs.NodeReader:getInstance():createNode('gone-node.json')",
         "NodeReader: the file \"gone-node.json\" is missing\n"},
        {"local proxy = cc.CCBProxy:create() proxy:readCCBFromFile('gone', proxy:createCCBReader(), false)",
         "CCBReader: the file \"gone.ccbi\" is missing\n"},
        {"cc.SimpleAudioEngine:getInstance():playEffect('sounds/gone.wav')",
         "SimpleAudioEngine (effect): the file \"sounds/gone.wav\" is missing\n"},
        {"cc.SimpleAudioEngine:getInstance():playMusic('sounds/gone.ogg')",
         "SimpleAudioEngine (music): the file \"sounds/gone.ogg\" is missing\n"},
    };
    for (const Case& c : cases)
    {
        // The rows share the same two assertions, so the trace is what tells which call failed.
        SCOPED_TRACE(c.call);
        ::testing::internal::CaptureStdout();
        // Asked for every frame: one line all the same.
        run(std::string("for frame = 1, 3 do ") + c.call + " end");
        // The capture is closed before the checks, so that their own failure messages go to the
        // real output and not into the text under test.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Searches for the row's text instead of comparing the whole output, because a log line
        // may carry a prefix that the rows leave out.
        EXPECT_EQ(occurrences(logged, c.logged), 1u) << logged;
        // Catches reports the first count would let through, such as a second loader complaining
        // of the same file or a map being called missing along with its tileset. For the row with
        // three spellings, nine requests must give one line. For the model with a skin, the model
        // alone is reported and the skin is not.
        EXPECT_EQ(occurrences(logged, "is missing"), 1u) << logged;
        // Lets go of what the row's script created, so that the next row does not start with those
        // objects still alive.
        endFrame();
    }
}

// A script asking for a sprite frame the cache lacks gets nil and hears of the name once.
TEST_F(MissingFileBindingsTest, AScriptAskingForAFrameTheCacheLacksHearsOfItOnce)
{
    ::testing::internal::CaptureStdout();
    // The script counts the sprites it was given instead of returning them, which folds three
    // results into one string. "0" means that all three passes got nil.
    EXPECT_EQ(eval("local made = 0 "
                   "for frame = 1, 3 do "
                   "  if cc.Sprite:createWithSpriteFrameName('typo.png') ~= nil then made = made + 1 end "
                   "end "
                   "return made"),
              "0");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Compares the whole output, prefix included, so a repeated line or any other message fails
    // the test as well.
    EXPECT_EQ(logged, "tesmo: SpriteFrameCache: the sprite frame \"typo.png\" is not in the cache\n");
}

} // namespace
} // namespace tesmo::test
