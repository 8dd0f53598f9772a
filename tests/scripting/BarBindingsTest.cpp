// Sliders and loading bars made and driven from scripts: "ccui.Slider", "ccui.LoadingBar" and
// the slider's hand-written event listener, with touches sent in through the GL view.

#include "scripting/ImageFolderBindingTest.h"
#include "support/ViewDriving.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Checks loading bars and sliders as scripts see them. SetUp writes the images before any widget
// asks for them and loads the script log helpers. Two tests walk a table of one-line scripts and
// compare each result as text; the third puts a slider in a running scene, sends touches through
// the view and reads what its listener noted. TearDown lifts touches before the base class takes
// its own part down, so a test that stops early leaves none held.
class BarBindingsTest : public ImageFolderBindingTest
{
protected:
    BarBindingsTest() : ImageFolderBindingTest("bar-bindings-", true) {}

    void SetUp() override
    {
        ImageFolderBindingTest::SetUp();
        // The width of 200 comes back in both tables as the expected renderer width, so the two
        // must change together.
        writeWhitePng("bar.png", 200, 10);
        writeWhitePng("ball.png", 20, 20);
        // The touch test calls note and logged and empties log without defining them; they come
        // from this prelude, which therefore has to run before any test body.
        run(kScriptLogPrelude);
    }

    void TearDown() override
    {
        liftTouches(0, 9);
        ImageFolderBindingTest::TearDown();
    }
};

TEST_F(BarBindingsTest, LoadingBarsStartAtTheGivenPercentage)
{
    struct Case
    {
        const char* script;
        // The result as text, so a percentage of 40 is written "40" and a refused call, which
        // returns nothing, shows as "0" through select('#', ...).
        const char* result;
    };
    // With a texture but no percentage the bar starts at 0, yet with no arguments at all it starts
    // at 100. A percentage out of range is ignored rather than clamped: after 20, setting 101
    // leaves 20. The cap insets 1, 2, 3, 4 are joined without spaces, hence "1234".
    for (const Case& c : {
             Case{"return ccui.LoadingBar:create('bar.png'):getPercent()", "0"},
             Case{"return ccui.LoadingBar:create():getPercent()", "100"},
             Case{"return ccui.LoadingBar:create('bar.png', 40):getPercent()", "40"},
             // Narrowed to float on the way in.
             Case{"return ccui.LoadingBar:create('bar.png', 0.1):getPercent() ~= 0.1", "true"},
             Case{"local bar = ccui.LoadingBar:create() bar:setPercent(40) return bar:getPercent()", "40"},
             Case{"local bar = ccui.LoadingBar:create('bar.png', 20) bar:setPercent(101) return bar:getPercent()",
                  "20"},
             Case{"return select('#', ccui.LoadingBar:create('bar.png', 'x'))", "0"},
             Case{"return tolua.type(ccui.LoadingBar:createInstance())", "ccui.LoadingBar"},
             Case{"local bar = ccui.LoadingBar:create('bar.png') bar:setDirection(1) return bar:getDirection()", "1"},
             Case{"local bar = ccui.LoadingBar:create('bar.png') bar:setScale9Enabled(true) "
                  "bar:setCapInsets({x = 1, y = 2, width = 3, height = 4}) local r = bar:getCapInsets() "
                  "return tostring(bar:isScale9Enabled()) .. ' ' .. r.x .. r.y .. r.width .. r.height",
                  "true 1234"},
             Case{"local bar = ccui.LoadingBar:create() bar:loadTexture('bar.png', 0) "
                  "return bar:getVirtualRendererSize().width",
                  "200"},
         })
    {
        // Adds the script to any failure, since all rows share one check.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(eval(c.script), c.result);
    }
}

TEST_F(BarBindingsTest, SlidersAnswerTheirFunctions)
{
    struct Case
    {
        const char* script;
        const char* result;
    };
    // Unlike the loading bar, a slider clamps: 150 becomes 100. Ball textures need all three
    // names, so two are refused, and they leave the renderer size at 0 because the size comes from
    // the bar. The last cap insets row sets x to 1 on the bar and 3 on the progress bar, showing
    // that each keeps its own.
    for (const Case& c : {
             Case{"return select('#', ccui.Slider:create(1))", "0"},
             Case{"return tolua.type(ccui.Slider:createInstance())", "ccui.Slider"},
             Case{"local s = ccui.Slider:create() s:setPercent(150) return s:getPercent()", "100"},
             Case{"local s = ccui.Slider:create() return select('#', s:loadSlidBallTextures('ball.png', 'ball.png'))",
                  "0"},
             Case{"local s = ccui.Slider:create() s:loadSlidBallTextures('ball.png', 'ball.png', 'ball.png') "
                  "return s:getVirtualRendererSize().width",
                  "0"},
             Case{"local s = ccui.Slider:create() s:loadBarTexture('bar.png') s:loadProgressBarTexture('bar.png', 0) "
                  "return s:getVirtualRendererSize().width",
                  "200"},
             Case{"local s = ccui.Slider:create() s:setScale9Enabled(true) "
                  "s:setCapInsets({x = 1, y = 1, width = 2, height = 2}) "
                  "s:setCapInsetProgressBarRebderer({x = 3, y = 3, width = 4, height = 4}) "
                  "local a, b = s:getCapInsetsBarRenderer(), s:getCapInsetsProgressBarRebderer() "
                  "return tostring(s:isScale9Enabled()) .. ' ' .. a.x .. ' ' .. b.x",
                  "true 1 3"},
             Case{"local s = ccui.Slider:create() return tolua.type(s:clone())", "ccui.Slider"},
         })
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(eval(c.script), c.result);
    }
}

TEST_F(BarBindingsTest, ASlidersFunctionGetsTheSliderAndZero)
{
    // A slider without a bar: its length is 0, so a touch at its origin gives 0 / 0, read as 0,
    // and one to its right gives 100.
    run("slider = ccui.Slider:create() slider:loadSlidBallTextureNormal('ball.png') "
        "slider:setPosition({x = 100, y = 100}) "
        "slider:addEventListener(function(sender, event) note('first') end) "
        "slider:addEventListener(function(sender, event) "
        "  note(tolua.type(sender) .. ' ' .. tostring(sender == slider) .. ' ' .. event .. ' ' .. "
        "sender:getPercent()) end) "
        "local scene = cc.Scene:create() scene:addChild(slider) "
        "cc.Director:getInstance():runWithScene(scene)");
    // The scene given to runWithScene has to be running before the touches are sent, so passes
    // come first.
    pass();
    pass();
    // The slider stands at x = 100, so this touch is 0 to its right and the move to 300 is 200 to
    // its right.
    sendTouchAt(view, &GLViewProtocol::handleTouchesBegin, 100, 105, 4);
    sendTouchAt(view, &GLViewProtocol::handleTouchesMove, 300, 105, 4);
    sendTouchAt(view, &GLViewProtocol::handleTouchesEnd, 300, 105, 4);
    // Three touches give two entries: 0 at the beginning and 100 at the move, while the end at the
    // same point adds none. 'first' is absent because the second addEventListener replaced the
    // first listener.
    EXPECT_EQ(eval("return logged()"), "ccui.Slider true 0 0 ccui.Slider true 0 100");
    // A value that is not a function silences the slider.
    run("log = {} slider:addEventListener(5)");
    // The same kind of touch was noted above, so an empty log now means the listener is gone and
    // not that the touch missed.
    sendTouchAt(view, &GLViewProtocol::handleTouchesBegin, 100, 100, 4);
    sendTouchAt(view, &GLViewProtocol::handleTouchesEnd, 100, 100, 4);
    EXPECT_EQ(eval("return logged()"), "");
}

} // namespace
} // namespace tesmo::test
