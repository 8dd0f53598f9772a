// Every function of every class of module "cc", called with every kind of wrong object and
// with zero to seven arguments of every kind. Nothing may crash (the sanitizers watch) and no
// wrong object may reach the engine.

#include "scripting/BindingTestSupport.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/MenuItemFont.h"
#include "support/HeadlessGL.h"
#include "support/LoopbackHttpServer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Defines sweep(selves, skip): calls each function of each class with each self of the list
// (called with the class table in place of a self marked "class") and 0 to 7 copies of each
// argument kind, under pcall. Returns the number of calls that returned values although their
// self was wrong, and the names of the functions that did so.
constexpr const char* kSweep = R"(
argumentKinds = {'nil', 1, -1, 2.5, 'x', '', true, {}, {x = 1, y = 2, width = 3, height = 4}}
-- Functions that answer nil in place of an object with a value of their own.
answersNil = {['WebSocket.getReadyState'] = true}
-- True when the live handle is an object of the class or of one derived from it.
function isA(handle, class)
    local c = getmetatable(handle)
    while c do
        if c == class then return true end
        c = getmetatable(c)
    end
    return false
end
function callsOf(class, name, f, selves, skip, wrongSelf)
    local answered = {}
    for s = 1, selves.n do
        local self = selves[s]
        if self == 'class' then self = class end
        if not (living[self] and isA(self, class)) then
            for count = 0, 7 do
                for _, kind in ipairs(argumentKinds) do
                    local value = kind
                    if kind == 'nil' then value = nil end
                    local args = {}
                    for i = 1, count do args[i] = value end
                    local results = {pcall(f, self, unpack(args, 1, count))}
                    if wrongSelf and results[1] and #results > 1 and not (self == nil and answersNil[name]) then
                        answered[#answered + 1] = name
                    end
                end
            end
        end
    end
    return answered
end
function sweep(selves, skip, onlyInstanceFunctions)
    local refusedWrongly = {}
    for _, module in ipairs({cc, ccui, ccs}) do
    for className, class in pairs(module) do
        if type(class) == 'table' and className ~= 'utils' then
            for name, f in pairs(class) do
                local qualified = className .. '.' .. name
                if type(f) == 'function' and name:sub(1, 2) ~= '__' and not skip[qualified]
                    and not (onlyInstanceFunctions and staticFunctions[qualified]) then
                    local answered = callsOf(class, qualified, f, selves, skip, onlyInstanceFunctions)
                    if #answered > 0 then refusedWrongly[#refusedWrongly + 1] = qualified end
                end
            end
        end
    end
    end
    table.sort(refusedWrongly)
    return table.concat(refusedWrongly, ' ')
end
)";

// Functions that read no self: they run whatever stands first.
constexpr const char* kStaticFunctions = R"(
staticFunctions = {}
for _, name in ipairs({
    'Node.create', 'Scene.create', 'Scene.createWithSize', 'Layer.create', 'LayerColor.create',
    'LayerGradient.create', 'Director.getInstance', 'FileUtils.getInstance', 'FileUtils.destroyInstance',
    'UserDefault.getInstance', 'UserDefault.destroyInstance', 'UserDefault.getXMLFilePath',
    'UserDefault.isXMLFileExist', 'Texture2D.setDefaultAlphaPixelFormat', 'Texture2D.getDefaultAlphaPixelFormat',
    'Texture2D.PVRImagesHavePremultipliedAlpha', 'GLProgramState.create', 'GLProgramState.getOrCreateWithGLProgram',
    'GLProgramState.getOrCreateWithGLProgramName', 'GLProgram.createWithByteArrays', 'GLProgram.createWithFilenames',
    'GLProgramCache.getInstance', 'GLProgramCache.destroyInstance', 'GLView.create', 'GLView.createWithRect',
    'GLView.createWithFullScreen', 'SimpleAudioEngine.getInstance', 'SimpleAudioEngine.destroyInstance',
    'Component.create', 'ProtectedNode.create', 'ParallaxNode.create', 'LayerMultiplex.create', 'GLProgram.create',
    'AtlasNode.create', 'LabelAtlas._create', 'LabelAtlas.create', 'Label.create', 'Label.createWithBMFont',
    'Label.createWithCharMap',
    'Label.createWithSystemFont', 'Label.createWithTTF', 'Application.getInstance', 'Application.isIOS64bit',
    'Console.wait', 'Console.send', 'SpriteFrame.create', 'SpriteFrame.createWithTexture', 'AnimationFrame.create',
    'Animation.create', 'Animation.createWithSpriteFrames', 'SpriteBatchNode.create',
    'SpriteBatchNode.createWithTexture', 'Sprite.create', 'Sprite.createWithTexture',
    'Sprite.createWithSpriteFrameName', 'Sprite.createWithSpriteFrame', 'SpriteFrameCache.getInstance',
    'SpriteFrameCache.destroyInstance', 'AnimationCache.getInstance', 'AnimationCache.destroyInstance',
    'WebSocket.create', 'WebSocket.createByAProtocol', 'WebSocket.createByProtocolArray',
    'GridBase.create', 'Grid3D.create', 'TiledGrid3D.create', 'NodeGrid.create',
    'ParticleSystem.create', 'ParticleSystem.createWithTotalParticles', 'ParticleBatchNode.create',
    'ParticleBatchNode.createWithTexture',
    'TMXMapInfo.create', 'TMXMapInfo.createWithXML', 'TMXLayer.create', 'TMXTiledMap.create',
    'TMXTiledMap.createWithXML', 'TileMapAtlas.create',
    'DrawNode.create', 'ClippingNode.create', 'MotionStreak.create', 'ProgressTimer.create', 'RenderTexture.create',
    'GLNode.create',
    'Menu.create', 'MenuItemLabel.create', 'MenuItemFont.create', 'MenuItemSprite.create', 'MenuItemImage.create',
    'MenuItemToggle.create', 'MenuItemFont.getFontSize', 'MenuItemFont.getFontName', 'MenuItemFont.setFontSize',
    'MenuItemFont.setFontName',
    'Scale9Sprite.create', 'Scale9Sprite.createWithSpriteFrame', 'Scale9Sprite.createWithSpriteFrameName',
    'Control.create', 'ControlHuePicker.create', 'ControlSaturationBrightnessPicker.create',
    'ControlColourPicker.create', 'ControlPotentiometer.create', 'ControlSlider.create', 'ControlStepper.create',
    'ControlSwitch.create', 'ControlButton.create',
    'AssetsManager.create',
    'ScrollView.create', 'TableView.create', 'TableViewCell.create',
    'EditBox.create',
    'LabelTTF.create', 'LabelTTF.createWithFontDefinition', 'LabelBMFont.create',
    'ZipUtils.setPvrEncryptionKey', 'ZipUtils.inflateMemory', 'ZipUtils.isCCZFile', 'ZipUtils.setPvrEncryptionKeyPart',
    'ZipUtils.isCCZBuffer', 'ZipUtils.isGZipFile', 'ZipUtils.inflateMemoryWithHint', 'ZipUtils.inflateCCZBuffer',
    'ZipUtils.inflateGZipFile', 'ZipUtils.isGZipBuffer', 'ZipUtils.inflateCCZFile',
    'CCBProxy.create', 'CCBReader.setResolutionScale',
}) do staticFunctions[name] = true end
for _, className in ipairs({
    'TransitionScene', 'TransitionSceneOriented', 'TransitionRotoZoom', 'TransitionJumpZoom', 'TransitionMoveInL',
    'TransitionMoveInR', 'TransitionMoveInT', 'TransitionMoveInB', 'TransitionSlideInL', 'TransitionSlideInR',
    'TransitionSlideInB', 'TransitionSlideInT', 'TransitionShrinkGrow', 'TransitionFlipX', 'TransitionFlipY',
    'TransitionFlipAngular', 'TransitionZoomFlipX', 'TransitionZoomFlipY', 'TransitionZoomFlipAngular', 'TransitionFade',
    'TransitionCrossFade', 'TransitionTurnOffTiles', 'TransitionSplitCols', 'TransitionSplitRows', 'TransitionFadeTR',
    'TransitionFadeBL', 'TransitionFadeUp', 'TransitionFadeDown', 'TransitionPageTurn', 'TransitionProgress',
    'TransitionProgressRadialCCW', 'TransitionProgressRadialCW', 'TransitionProgressHorizontal', 'TransitionProgressVertical', 'TransitionProgressInOut',
    'TransitionProgressOutIn'
}) do staticFunctions[className .. '.create'] = true end
for _, className in ipairs({
    'ParticleSystemQuad', 'ParticleFire', 'ParticleFireworks', 'ParticleSun', 'ParticleGalaxy', 'ParticleFlower',
    'ParticleMeteor', 'ParticleSpiral', 'ParticleExplosion', 'ParticleSmoke', 'ParticleSnow', 'ParticleRain',
}) do
    staticFunctions[className .. '.create'] = true
    staticFunctions[className .. '.createWithTotalParticles'] = true
end
for _, className in ipairs({
    'Speed', 'Follow', 'Sequence', 'Spawn', 'Repeat', 'RepeatForever', 'RotateTo', 'RotateBy', 'MoveBy', 'MoveTo',
    'SkewTo', 'SkewBy', 'JumpBy', 'JumpTo', 'BezierBy', 'BezierTo', 'ScaleTo', 'ScaleBy', 'Blink', 'FadeTo',
    'FadeIn', 'FadeOut', 'TintTo', 'TintBy', 'DelayTime', 'TargetedAction', 'Show', 'Hide', 'ToggleVisibility',
    'RemoveSelf', 'Place', 'CallFunc', 'Animate', 'FlipX', 'FlipY',
    'StopGrid', 'ReuseGrid', 'Waves3D', 'FlipX3D', 'FlipY3D', 'Lens3D', 'Ripple3D', 'Shaky3D', 'Liquid', 'Waves',
    'Twirl', 'PageTurn3D', 'ShakyTiles3D', 'ShatteredTiles3D', 'ShuffleTiles', 'FadeOutTRTiles', 'FadeOutBLTiles',
    'FadeOutUpTiles', 'FadeOutDownTiles', 'TurnOffTiles', 'WavesTiles3D', 'JumpTiles3D', 'SplitRows', 'SplitCols',
    'EaseIn', 'EaseOut', 'EaseInOut', 'EaseExponentialIn', 'EaseExponentialOut', 'EaseExponentialInOut',
    'EaseSineIn', 'EaseSineOut', 'EaseSineInOut', 'EaseElasticIn', 'EaseElasticOut', 'EaseElasticInOut',
    'EaseBounceIn', 'EaseBounceOut', 'EaseBounceInOut', 'EaseBackIn', 'EaseBackOut', 'EaseBackInOut',
    'EaseBezierAction', 'EaseQuadraticActionIn', 'EaseQuadraticActionOut', 'EaseQuadraticActionInOut',
    'EaseQuarticActionIn', 'EaseQuarticActionOut', 'EaseQuarticActionInOut', 'EaseQuinticActionIn',
    'EaseQuinticActionOut', 'EaseQuinticActionInOut', 'EaseCircleActionIn', 'EaseCircleActionOut',
    'EaseCircleActionInOut', 'EaseCubicActionIn', 'EaseCubicActionOut', 'EaseCubicActionInOut',
    'OrbitCamera', 'ActionTween', 'ProgressTo', 'ProgressFromTo', 'CardinalSplineBy', 'CatmullRomTo', 'CatmullRomBy',
}) do staticFunctions[className .. '.create'] = true end
for _, module in ipairs({cc, ccui, ccs}) do
    for className, class in pairs(module) do
        if type(class) == 'table' and rawget(class, 'new') then staticFunctions[className .. '.new'] = true end
    end
end
-- Module "ccui".
for _, name in ipairs({
    'Widget.create', 'Widget.enableDpadNavigation', 'Layout.create', 'Layout.createInstance', 'HBox.create',
    'VBox.create', 'RelativeBox.create', 'LayoutParameter.create', 'LinearLayoutParameter.create',
    'RelativeLayoutParameter.create', 'Helper.seekWidgetByTag', 'Helper.seekActionWidgetByActionTag',
    'Helper.seekWidgetByName',
    'PageView.create', 'PageView.createInstance',
    'ScrollView.create', 'ScrollView.createInstance', 'ListView.create', 'ListView.createInstance',
    'RichElementText.create', 'RichElementImage.create', 'RichElementCustomNode.create', 'RichText.create',
    'Button.create', 'Button.createInstance', 'CheckBox.create', 'CheckBox.createInstance', 'ImageView.create',
    'ImageView.createInstance',
    'Text.create', 'Text.createInstance', 'TextAtlas.create', 'TextAtlas.createInstance', 'TextBMFont.create',
    'TextBMFont.createInstance',
    'Slider.create', 'Slider.createInstance', 'LoadingBar.create', 'LoadingBar.createInstance',
    'TextField.create', 'TextField.createInstance',
}) do staticFunctions[name] = true end
-- Module "ccs".
for _, className in ipairs({
    'BaseData', 'DisplayData', 'SpriteDisplayData', 'ArmatureDisplayData', 'ParticleDisplayData', 'BoneData',
    'ArmatureData', 'FrameData', 'MovementBoneData', 'MovementData', 'AnimationData', 'ContourData', 'TextureData',
}) do staticFunctions[className .. '.create'] = true end
for _, name in ipairs({
    'DisplayData.changeDisplayToTexture', 'ArmatureDataManager.getInstance', 'ArmatureDataManager.destroyInstance',
}) do staticFunctions[name] = true end
for _, name in ipairs({
    'Timeline.create', 'ActionTimeline.create', 'ActionTimelineData.create', 'NodeReader.getInstance',
    'NodeReader.destroyInstance', 'ActionTimelineCache.getInstance', 'ActionTimelineCache.destroyInstance',
    'GUIReader.getInstance', 'GUIReader.destroyInstance', 'ActionManagerEx.getInstance',
    'ActionManagerEx.destroyInstance',
}) do staticFunctions[name] = true end
for _, className in ipairs({
    'VisibleFrame', 'TextureFrame', 'RotationFrame', 'SkewFrame', 'RotationSkewFrame', 'PositionFrame', 'ScaleFrame',
    'AnchorPointFrame', 'InnerActionFrame', 'ColorFrame', 'EventFrame', 'ZOrderFrame',
}) do staticFunctions[className .. '.create'] = true end
for _, name in ipairs({
    'Armature.create', 'BatchNode.create', 'Bone.create', 'Skin.create',
    'ActionManagerEx.getInstance', 'ActionManagerEx.destroyInstance', 'ComAttribute.create',
    'ComAttribute.createInstance', 'ComAudio.create', 'ComAudio.createInstance', 'ComController.create',
    'ComController.createInstance', 'ComRender.create', 'ComRender.createInstance', 'SceneReader.getInstance',
    'SceneReader.destroyInstance', 'SceneReader.sceneReaderVersion',
}) do staticFunctions[name] = true end
-- The listeners' creators, and their "clone", which answers any receiver with a new listener.
for _, kind in ipairs({'TouchOneByOne', 'TouchAllAtOnce', 'Keyboard', 'Mouse', 'Focus', 'Custom', 'Acceleration'}) do
    staticFunctions['EventListener' .. kind .. '.create'] = true
    staticFunctions['EventListener' .. kind .. '.clone'] = true
end
)";

// Gives each test the globals of the two script chunks above, together with handles that serve as
// wrong selves, and puts process-wide settings back afterwards. The tests reach all of it by name
// from their script text: callsOf reads living, argumentKinds and answersNil, while sweep and
// liveSweep read staticFunctions. None of these is passed as a parameter, so renaming a global in
// a chunk means renaming it in the tests too.
class BindingSweepTest : public BindingTest
{
protected:
    // The base class has to be set up first, because every later step runs script. The sweep
    // functions look up living and the handles only when they are called, so those globals may be
    // filled after the functions that read them are defined.
    void SetUp() override
    {
        BindingTest::SetUp();
        // Keys have the form 'Class.function' without the module, so 'ScrollView.create' covers
        // the cc class and the ccui class alike. The loop for 'new' reads the loaded modules with
        // rawget, so a class is listed only for a constructor of its own, not for one found
        // through its base. A static function added to the bindings needs an entry here: without
        // one the sweep of instance functions calls it with wrong selves and reports it as soon as
        // it answers with a value.
        run(kStaticFunctions);
        // For one function and one self, callsOf makes 8 counts times 9 kinds, 72 calls. A nil
        // would end the ipairs walk, so the string 'nil' marks it, and unpack gets explicit bounds
        // because a table of nils has no length: count 3 with kind 'nil' still passes three nils.
        // A call is held against a function only if results[1] is true and #results exceeds 1, so
        // {true, 7} counts while {true}, {true, nil} and {false, message} do not.
        run(kSweep);
        // Handles whose objects are gone, of a node and of an event.
        run("deadNode = cc.Node:create() deadEvent = cc.EventCustom:new('gone')");
        // Nothing retained the two objects, so they go at the end of this frame while the globals
        // keep their handles. Neither handle is entered in living, so callsOf tries deadNode even
        // on the functions of cc.Node itself, where a live node would be a proper self.
        endFrame();
        // These handles must stay alive through the frames that the tests end, hence the two
        // retains, which TearDown gives back; the file utilities are a shared instance and are not
        // retained here. The table living is keyed by handle and tells callsOf which selves might
        // be right: unrelatedNode is left out for cc.Node and for whatever classes isA finds above
        // its own, and is a wrong self everywhere else.
        run("unrelatedEvent = cc.EventCustom:new('other') unrelatedEvent:retain() "
            "unrelatedNode = cc.Node:create() unrelatedNode:retain() fileUtils = cc.FileUtils:getInstance() "
            "living = {[unrelatedEvent] = true, [unrelatedNode] = true, [fileUtils] = true}");
    }

    // The order matters: the script state is needed for the releases, so the base class is torn
    // down last. The native settings in between are restored from the members below, whichever
    // test ran and whether or not its expectations held.
    void TearDown() override
    {
        // Balances the retains of SetUp. The sweeps must leave these counts alone for this to
        // hold, which is one reason why liveSkip lists retain and release.
        run("unrelatedEvent:release() unrelatedNode:release()");
        // Process-wide defaults that the static setters may have changed.
        Texture2D::setDefaultAlphaPixelFormat(_defaultFormat);
        // The sweep of static functions calls MenuItemFont.setFontName and setFontSize with every
        // argument kind, and whatever value they accept would otherwise stay in force for the
        // tests that follow in the same process.
        MenuItemFont::setFontName(_menuFontName);
        MenuItemFont::setFontSize(_menuFontSize);
        // The static sweep also calls SimpleAudioEngine.getInstance, so the shared audio engine
        // may be in use by now; ending it here keeps it from reaching into the next test.
        audio::SimpleAudioEngine::end();
        BindingTest::TearDown();
    }

    // Member initialisers run when GoogleTest constructs the fixture, which it does anew for each
    // test and before SetUp. The three values are therefore read before any script of this test
    // has run, and TearDown puts back what the process had then and not a fixed default.
    Texture2D::PixelFormat _defaultFormat = Texture2D::getDefaultAlphaPixelFormat();
    // Held as a string of its own, so a later setFontName cannot change the saved name.
    std::string _menuFontName = MenuItemFont::getFontName();
    int _menuFontSize = MenuItemFont::getFontSize();
};

// The third argument of sweep leaves out everything in staticFunctions and makes callsOf record
// answers. An error and a silent return both pass as a refusal; only a value other than a lone nil
// fails. The result is a sorted list of names, each function once however many of its calls
// answered, so a failure shows the culprits directly. The list of selves carries n = 8 because its
// first entry is nil and its length could not be relied on. Since pairs sees only a class's own
// fields, inherited functions are tried under the class that defines them.
TEST_F(BindingSweepTest, NoWrongSelfReachesTheEngine)
{
    // A wrong self gets no value back from an instance function, whatever its arguments: a live
    // handle is wrong for every class it is not an object of.
    EXPECT_EQ(
        "", eval("return sweep({n = 8, nil, 5, 'class', deadNode, deadEvent, unrelatedEvent, unrelatedNode, "
                 "fileUtils}, {}, true)"));
    // Objects that the calls created and left to the frame are destroyed here, still inside the
    // test, so trouble in their destruction shows up in this test and not in a later one.
    endFrame();
}

// With false as the third argument, sweep includes the static functions and callsOf records
// nothing, since a static function may rightly answer with a value. The script therefore returns
// an empty string of its own, and the test passes when the process gets through. None of the three
// selves is in living, so none is left out: each function that is not skipped gets 3 times 72, or
// 216 calls. Errors raised in script are caught by pcall, while a crash is not.
TEST_F(BindingSweepTest, StaticFunctionsAndConstructorsSurviveAnyArguments)
{
    // Instance functions refuse these selves; the static ones run with every argument list.
    // "wait" would sleep for seconds at a time; the WebSocket creators would look up host names
    // (their own sweep below keeps to loopback).
    EXPECT_EQ("",
              eval("sweep({n = 3, nil, 5, 'class'}, {['Console.wait'] = true, ['WebSocket.create'] = true, "
                   "['WebSocket.createByAProtocol'] = true}, false) return ''"));
    // The creators that accepted their arguments may have left many objects waiting; they go here,
    // before TearDown releases the handles and closes the script state.
    endFrame();
}

// Each class by its own convention: every refusal of cc.WebSocket is its argument error, named
// after the function; cc.XMLHttpRequest refuses in silence. URLs stay on a closed loopback port.
TEST_F(BindingSweepTest, WebSocketRaisesArgumentErrorsAndXmlHttpRequestStaysSilent)
{
    // With no listener on the port, a creator that accepts the address gets a connection that is
    // refused locally, with no host name to look up. The port is asked for at run time, so the
    // address is built here and not written into the script.
    const std::string url = "ws://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
    // The address goes into the script between single quotes. That works because it consists of
    // the scheme, digits, dots, colons and slashes, with no quote or backslash that would end or
    // alter the literal.
    run(("url = '" + url + "'").c_str());
    // Each function gets 6 selves times counts 0 to 4 times 5 kinds, 150 calls. Kinds are names:
    // 'nil' becomes nil, 'url' the address, and another string the global of that name. For
    // WebSocket a call may succeed, but an error must start at position 1 with its function's
    // name; the last argument of string.find turns patterns off, so the dot is literal. For
    // XMLHttpRequest an error or a value is wrong, except from new, which does create an object.
    // The collectgarbage call finalises objects the script can no longer reach while the test is
    // still running.
    EXPECT_EQ("", eval(R"(
local selves = {n = 6, nil, 5, 'class', deadNode, unrelatedEvent, unrelatedNode}
local kinds = {'nil', 'url', true, {}, 'unrelatedNode'}
local wrong = {}
for _, className in ipairs({'WebSocket', 'XMLHttpRequest'}) do
    local class = cc[className]
    for name, f in pairs(class) do
        if type(f) == 'function' and name:sub(1, 1) ~= '.' and name:sub(1, 2) ~= '__' then
            for s = 1, selves.n do
                local self = selves[s]
                if self == 'class' then self = class end
                for count = 0, 4 do
                    for _, kind in ipairs(kinds) do
                        local value = kind
                        if kind == 'nil' then value = nil elseif kind == 'url' then value = url
                        elseif type(kind) == 'string' then value = _G[kind] end
                        local args = {}
                        for i = 1, count do args[i] = value end
                        local results = {pcall(f, self, unpack(args, 1, count))}
                        local refused = not results[1]
                        if className == 'WebSocket' and refused and
                            string.find(tostring(results[2]), "error in function '" .. name .. "'.", 1, true) ~= 1 then
                            wrong[#wrong + 1] = className .. '.' .. name .. ': ' .. tostring(results[2])
                        end
                        if className == 'XMLHttpRequest' and name ~= 'new' and (refused or #results > 1) then
                            wrong[#wrong + 1] = className .. '.' .. name
                        end
                    end
                end
            end
        end
    end
end
collectgarbage()
return table.concat(wrong, ' | ')
)"));
    // Comes after the script's own garbage collection, so that objects given up by their handles
    // as well as those left to the frame are dealt with before the test returns.
    endFrame();
}

// Objects of the classes, each called with every argument list: the engine sees no null or
// foreign object where it needs one of its kind.
constexpr const char* kLiveSweep = R"(
liveArguments = {'nil', 1, 'x', {}, 'deadNode', 'unrelatedEvent', 'unrelatedNode'}
-- What a script may do but this sweep must not: give up references it does not hold, end or
-- restart the engine, listen on descriptors of the test process, or make a parent that dies first.
liveSkip = {release = true, retain = true, endToLua = true, init = true, listenOnTCP = true,
            listenOnFileDescriptor = true, setParent = true, destroyInstance = true}
function liveSweep(className, object)
    local class = cc[className] or ccui[className] or ccs[className]
    while class do
        for name, f in pairs(class) do
            if type(f) == 'function' and name:sub(1, 2) ~= '__' and not liveSkip[name]
                and not staticFunctions[className .. '.' .. name] then
                for count = 0, 7 do
                    for _, kind in ipairs(liveArguments) do
                        local value = kind
                        if kind == 'nil' then value = nil elseif type(kind) == 'string' and _G[kind] then
                            value = _G[kind] end
                        local args = {}
                        for i = 1, count do args[i] = value end
                        pcall(f, object, unpack(args, 1, count))
                    end
                end
            end
        end
        class = getmetatable(class)
    end
end
)";

// Here the self is right and the arguments are wrong. liveSweep climbs from the object's class
// through its metatables, so inherited functions run on the derived object too, each with 8 counts
// times 7 kinds, 56 calls. The argument names 'deadNode', 'unrelatedEvent' and 'unrelatedNode' are
// replaced by the globals from SetUp, which gives an expired handle and live objects of unfitting
// classes. The results of pcall are dropped, because a live object may well answer; what is tested
// is that the engine survives.
TEST_F(BindingSweepTest, LiveObjectsRefuseArgumentsTheEngineCannotTake)
{
    // SetUp does not load this chunk, so a test that uses liveSweep runs it first. It relies on
    // staticFunctions and the handles that SetUp has already made.
    run(kLiveSweep);
    // Each row holds a class name and a script expression that makes one object of it. The name
    // must be the key under which the module holds the class, since liveSweep looks the class up
    // by it and also builds the keys for staticFunctions from it. Some classes have two rows, one
    // from new and one from create, because an object that has not been initialised takes other
    // paths through the same functions.
    const char* objects[][2] = {
        {"Node", "cc.Node:create()"},
        {"Scene", "cc.Scene:create()"},
        {"Layer", "cc.Layer:create()"},
        {"Menu", "cc.Menu:create(cc.MenuItemFont:create('a'))"},
        {"MenuItemFont", "cc.MenuItemFont:create('x')"},
        {"MenuItemLabel", "cc.MenuItemLabel:create(cc.Node:create())"},
        {"MenuItemSprite", "cc.MenuItemSprite:create(cc.Node:create(), cc.Node:create())"},
        {"MenuItemImage", "cc.MenuItemImage:create()"},
        {"MenuItemToggle", "cc.MenuItemToggle:create(cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b'))"},
        {"LayerColor", "cc.LayerColor:create()"},
        {"LayerGradient", "cc.LayerGradient:create()"},
        {"ProtectedNode", "cc.ProtectedNode:create()"},
        {"ParallaxNode", "cc.ParallaxNode:create()"},
        {"Component", "cc.Component:create()"},
        {"Touch", "cc.Touch:new()"},
        {"EventTouch", "cc.EventTouch:new()"},
        {"EventMouse", "cc.EventMouse:new(1)"},
        {"EventCustom", "cc.EventCustom:new('e')"},
        {"EventKeyboard", "cc.EventKeyboard:new(7, true)"},
        {"EventDispatcher", "cc.EventDispatcher:new()"},
        {"Scheduler", "cc.Scheduler:new()"},
        {"ActionManager", "cc.ActionManager:new()"},
        {"Sequence", "cc.Sequence:create(cc.MoveBy:create(1, {x = 1, y = 0}), cc.Blink:create(1, 2))"},
        {"Spawn", "cc.Spawn:create(cc.FadeTo:create(1, 9), cc.TintBy:create(2, 1, 2, 3))"},
        {"Repeat", "cc.Repeat:create(cc.CallFunc:create(function() end, {}), 3)"},
        {"RepeatForever", "cc.RepeatForever:create(cc.JumpBy:create(1, {x = 1, y = 0}, 2, 3))"},
        {"TargetedAction", "cc.TargetedAction:create(cc.Node:create(), cc.ScaleBy:create(1, 0))"},
        {"Speed", "cc.Speed:create(cc.RotateTo:create(1, 90), 2)"},
        {"Follow", "cc.Follow:create(cc.Node:create(), {x = 0, y = 0, width = 10, height = 10})"},
        {"FadeIn", "cc.FadeIn:create(1)"},
        {"BezierTo", "cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}})"},
        {"RemoveSelf", "cc.RemoveSelf:create()"},
        {"Animate", "cc.Animate:create(cc.Animation:create())"},
        {"FlipX", "cc.FlipX:create(true)"},
        {"EaseElasticInOut", "cc.EaseElasticInOut:create(cc.MoveBy:create(1, {x = 1, y = 0}), 0)"},
        {"EaseIn", "cc.EaseIn:create(cc.RotateBy:create(1, 90), 0)"},
        {"EaseBezierAction", "cc.EaseBezierAction:create(cc.EaseBackIn:create(cc.DelayTime:create(1)))"},
        {"EaseBounceOut", "cc.EaseBounceOut:create(cc.Blink:create(1, 2))"},
        {"ActionCamera", "cc.ActionCamera:new()"},
        {"OrbitCamera", "cc.OrbitCamera:create(1, 1, 0, 0, 180, 0, 0)"},
        {"ActionTween", "cc.ActionTween:create(1, 'k', 0, 1)"},
        {"ProgressTo", "cc.ProgressTo:create(1, 50)"},
        {"ProgressFromTo", "cc.ProgressFromTo:create(1, 0, 50)"},
        {"CardinalSplineTo", "cc.CardinalSplineTo:new()"},
        {"CardinalSplineBy", "cc.CardinalSplineBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0)"},
        {"CatmullRomTo", "cc.CatmullRomTo:create(1, {{x = 0, y = 0}})"},
        {"CatmullRomBy", "cc.CatmullRomBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}})"},
        {"Image", "cc.Image:new()"},
        {"Texture2D", "cc.Texture2D:new()"},
        {"GLProgram", "cc.GLProgram:new()"},
        {"TextureCache", "cc.TextureCache:new()"},
        {"GLProgramCache", "cc.GLProgramCache:new()"},
        {"FileUtils", "cc.FileUtils:getInstance()"},
        {"UserDefault", "cc.UserDefault:getInstance()"},
        {"LabelAtlas", "cc.LabelAtlas:_create()"},
        {"Label", "cc.Label:create()"},
        {"Sprite", "cc.Sprite:create()"},
        {"SpriteBatchNode", "cc.SpriteBatchNode:createWithTexture(cc.Texture2D:new())"},
        {"SpriteFrame", "cc.SpriteFrame:create('x', {x = 0, y = 0, width = 1, height = 1})"},
        {"AnimationFrame", "cc.AnimationFrame:create(nil, 1, {})"},
        {"Animation", "cc.Animation:create()"},
        {"SpriteFrameCache", "cc.SpriteFrameCache:getInstance()"},
        {"AnimationCache", "cc.AnimationCache:new()"},
        {"Director", "cc.Director:getInstance()"},
        {"Grid3D", "cc.Grid3D:new()"},
        {"TiledGrid3D", "cc.TiledGrid3D:new()"},
        {"NodeGrid", "cc.NodeGrid:create()"},
        {"Waves3D", "cc.Waves3D:create(1, {width = 4, height = 3}, 2, 5)"},
        {"Lens3D", "cc.Lens3D:create(1, {width = 4, height = 3}, {x = 1, y = 1}, 5)"},
        {"ShuffleTiles", "cc.ShuffleTiles:create(1, {width = 4, height = 3}, 7)"},
        {"FadeOutDownTiles", "cc.FadeOutDownTiles:create(1, {width = 4, height = 3})"},
        {"TurnOffTiles", "cc.TurnOffTiles:create(1, {width = 4, height = 3})"},
        {"StopGrid", "cc.StopGrid:create()"},
        {"ReuseGrid", "cc.ReuseGrid:create(2)"},
        {"ParticleSystem", "cc.ParticleSystem:createWithTotalParticles(5)"},
        {"ParticleSystemQuad", "cc.ParticleSystemQuad:create()"},
        {"ParticleBatchNode", "cc.ParticleBatchNode:createWithTexture(cc.Texture2D:new())"},
        {"ParticleFire", "cc.ParticleFire:createWithTotalParticles(20)"},
        {"TMXObjectGroup", "cc.TMXObjectGroup:new()"},
        {"TMXLayerInfo", "cc.TMXLayerInfo:new()"},
        {"TMXTilesetInfo", "cc.TMXTilesetInfo:new()"},
        {"TMXMapInfo", "cc.TMXMapInfo:new()"},
        {"TMXLayer", "cc.TMXLayer:new()"},
        {"TMXTiledMap", "cc.TMXTiledMap:createWithXML('<map width=\"2\" height=\"2\"><layer name=\"l\" "
                        "width=\"2\" height=\"2\"><data/></layer></map>', '')"},
        {"TileMapAtlas", "cc.TileMapAtlas:new()"},
        {"DrawNode", "cc.DrawNode:create()"},
        {"ClippingNode", "cc.ClippingNode:create()"},
        {"MotionStreak", "cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}, nil)"},
        {"ProgressTimer", "cc.ProgressTimer:create(cc.Sprite:create())"},
        {"RenderTexture", "cc.RenderTexture:create(4, 4)"},
        {"Scale9Sprite", "cc.Scale9Sprite:new()"},
        {"Scale9Sprite", "cc.Scale9Sprite:createWithSpriteFrame(cc.SpriteFrame:createWithTexture(cc.Texture2D:new(), "
                         "{x = 0, y = 0, width = 3, height = 3}))"},
        {"Control", "cc.Control:create()"},
        {"ControlButton", "cc.ControlButton:create()"},
        {"ControlButton", "cc.ControlButton:create(cc.Node:create(), cc.Scale9Sprite:create())"},
        {"ScrollView", "cc.ScrollView:create({width = 10, height = 10})"},
        {"ScrollView", "cc.ScrollView:new()"},
        {"TableView", "cc.TableView:create({width = 10, height = 10})"},
        {"TableView", "cc.TableView:new()"},
        {"TableViewCell", "cc.TableViewCell:create()"},
        {"TableViewCell", "cc.TableViewCell:new()"},
        {"ControlSlider", "cc.ControlSlider:create(cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create())"},
        {"ControlSlider", "cc.ControlSlider:new()"},
        {"ControlSwitch",
         "cc.ControlSwitch:create(cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create())"},
        {"ControlSwitch", "cc.ControlSwitch:new()"},
        {"ControlStepper", "cc.ControlStepper:create(cc.Sprite:create(), cc.Sprite:create())"},
        {"ControlStepper", "cc.ControlStepper:new()"},
        {"ControlPotentiometer", "cc.ControlPotentiometer:new()"},
        {"ControlHuePicker", "cc.ControlHuePicker:new()"},
        {"ControlSaturationBrightnessPicker", "cc.ControlSaturationBrightnessPicker:new()"},
        {"ControlColourPicker", "cc.ControlColourPicker:new()"},
        {"AssetsManager", "cc.AssetsManager:new('https://updates.invalid/p.zip', 'x', 'x')"},
        {"EditBox", "cc.EditBox:create({width = 20, height = 10}, cc.Scale9Sprite:create())"},
        {"EditBox", "cc.EditBox:new()"},
        {"LabelTTF", "cc.LabelTTF:create('a', 'x.ttf', 12)"},
        {"LabelTTF", "cc.LabelTTF:new()"},
        {"LabelBMFont", "cc.LabelBMFont:create()"},
        {"LabelBMFont", "cc.LabelBMFont:new()"},
        {"TransitionPageTurn", "cc.TransitionPageTurn:new()"},
        {"TransitionProgress", "cc.TransitionProgress:new()"},
        {"TransitionFade", "cc.TransitionFade:create(1, cc.Scene:create())"},
        {"TransitionMoveInR", "cc.TransitionMoveInR:create(1, cc.Scene:create())"},
        {"TransitionSlideInB", "cc.TransitionSlideInB:create(1, cc.Scene:create())"},
        {"TransitionFlipY", "cc.TransitionFlipY:create(1, cc.Scene:create())"},
        {"TransitionSplitRows", "cc.TransitionSplitRows:create(1, cc.Scene:create())"},
        {"TransitionFadeUp", "cc.TransitionFadeUp:create(1, cc.Scene:create())"},
        {"TransitionTurnOffTiles", "cc.TransitionTurnOffTiles:create(1, cc.Scene:create())"},
        {"TransitionShrinkGrow", "cc.TransitionShrinkGrow:create(1, cc.Scene:create())"},
        {"TransitionProgressInOut", "cc.TransitionProgressInOut:create(1, cc.Scene:create())"},
    };
    for (const auto& [className, maker] : objects)
    {
        // Adds the class name to any failure reported until the end of this pass, including one
        // from the end of the frame; the rows share the same two source lines, so a failure could
        // not be told apart otherwise.
        SCOPED_TRACE(className);
        // The name is put between quotes and the maker is pasted as code, so the first row becomes
        // liveSweep('Node', cc.Node:create()). A maker may contain single quotes for that reason,
        // while a class name may not. An object that nothing retains lives until the end of the
        // frame, which is long enough for its whole sweep.
        run(std::string("liveSweep('") + className + "', " + maker + ")");
        // Ending the frame for each row destroys its objects before the next row starts, so rows
        // do not pile up objects.
        endFrame();
    }
}

// Every function of "gl" with every argument list, on the test program's own GL surface (the
// sweep deletes, binds and sets whatever its numbers name): a refusal is always the argument
// error, and it names a GL entry point.
TEST_F(BindingSweepTest, GLFunctionsRefuseOnlyWithTheirArgumentError)
{
    // Both checks use ASSERT and not EXPECT because they end the test on failure: the surface is
    // dereferenced next, and GL calls act on whichever context is current, so without this one the
    // sweep and the resets below would have nothing proper to act on.
    platform::GLSurface* surface = HeadlessGL::surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->makeCurrent());
    // The functions of gl take no self, so pcall passes the arguments alone, 72 lists for each
    // entry. A call that succeeds is accepted whatever it did; a failing one must have a message
    // that starts with the argument error of a GL function. An entry of gl that is not a function
    // would fail this too, as Lua's own message for calling it starts differently. GL keeps an
    // error until it is read, so the script reads until none is left.
    EXPECT_EQ("", eval(R"(
local wrong = {}
for name, f in pairs(gl) do
    for count = 0, 7 do
        for _, kind in ipairs(argumentKinds) do
            local value = kind
            if kind == 'nil' then value = nil end
            local args = {}
            for i = 1, count do args[i] = value end
            local ok, message = pcall(f, unpack(args, 1, count))
            if not ok and string.find(tostring(message), "error in function 'gl", 1, true) ~= 1 then
                wrong[#wrong + 1] = name .. ': ' .. tostring(message)
            end
        end
    end
end
while gl.getError() ~= 0 do end
return table.concat(wrong, ' | ')
)"));
    // What the sweep changed of the surface's state, back to GL's defaults.
    glUseProgram(0);
    // While a buffer is bound here, glVertexAttribPointer takes its pointer as an offset into that
    // buffer, so code that passes client memory would break if the sweep's binding stayed.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The same goes for the indices of glDrawElements, which are read from client memory only when
    // no element buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Name 0 is the framebuffer that belongs to the surface; with another one still bound, later
    // drawing and reading would miss the surface.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glClearColor(0, 0, 0, 0);
    // The mask also limits what glClear writes to the stencil buffer, so with bits left off a
    // later clear would leave old stencil values standing.
    glStencilMask(0xFFFFFFFFu);
    // With these factors the source colour replaces what is there, so the result is the same as
    // without blending.
    glBlendFunc(GL_ONE, GL_ZERO);
    glLineWidth(1);
    // Rows of pixel data are taken to start at multiples of this number. With 4, a row of 5 RGB
    // pixels of 3 bytes each is 15 bytes long and the next one starts at byte 16; a value left
    // over from the sweep would shift every row after the first in a later upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Reads away errors until none is left, so that the next test to ask GL for an error does not
    // get one from here.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Widgets straight from "new" never ran their initialisation: every call on them works or does
// nothing, and so does drawing them.
TEST_F(BindingSweepTest, UiObjectsFromNewOrCreateSurviveEveryCall)
{
    // Each test that sweeps live objects loads this chunk for itself, after SetUp has provided the
    // names it looks up.
    run(kLiveSweep);
    // Most classes appear twice, from new and from create, so that both the uninitialised and the
    // initialised state are covered. The image and font files named here serve only as arguments.
    const char* objects[][2] = {
        {"Widget", "ccui.Widget:new()"},
        {"Widget", "ccui.Widget:create()"},
        {"Layout", "ccui.Layout:new()"},
        {"Layout", "ccui.Layout:create()"},
        {"HBox", "ccui.HBox:new()"},
        {"VBox", "ccui.VBox:create()"},
        {"RelativeBox", "ccui.RelativeBox:new()"},
        {"LayoutParameter", "ccui.LayoutParameter:new()"},
        {"LinearLayoutParameter", "ccui.LinearLayoutParameter:new()"},
        {"RelativeLayoutParameter", "ccui.RelativeLayoutParameter:new()"},
        {"PageView", "ccui.PageView:new()"},
        {"PageView", "ccui.PageView:create()"},
        {"ScrollView", "ccui.ScrollView:new()"},
        {"ScrollView", "ccui.ScrollView:create()"},
        {"ListView", "ccui.ListView:new()"},
        {"ListView", "ccui.ListView:create()"},
        {"RichElement", "ccui.RichElement:new()"},
        {"RichElementText", "ccui.RichElementText:new()"},
        {"RichElementImage", "ccui.RichElementImage:create(1, {r = 0, g = 0, b = 0}, 255, 'no.png')"},
        {"RichElementCustomNode", "ccui.RichElementCustomNode:new()"},
        {"RichText", "ccui.RichText:new()"},
        {"RichText", "ccui.RichText:create()"},
        {"Button", "ccui.Button:new()"},
        {"Button", "ccui.Button:create('x.png', 'y.png', 'z.png')"},
        {"CheckBox", "ccui.CheckBox:new()"},
        {"CheckBox", "ccui.CheckBox:create()"},
        {"ImageView", "ccui.ImageView:new()"},
        {"ImageView", "ccui.ImageView:create('x.png')"},
        {"Slider", "ccui.Slider:new()"},
        {"Slider", "ccui.Slider:create()"},
        {"LoadingBar", "ccui.LoadingBar:new()"},
        {"LoadingBar", "ccui.LoadingBar:create()"},
        {"Text", "ccui.Text:new()"},
        {"Text", "ccui.Text:create('hi', 'Arial', 20)"},
        {"TextAtlas", "ccui.TextAtlas:new()"},
        {"TextAtlas", "ccui.TextAtlas:create()"},
        {"TextBMFont", "ccui.TextBMFont:new()"},
        {"TextBMFont", "ccui.TextBMFont:create()"},
        {"TextField", "ccui.TextField:new()"},
        {"TextField", "ccui.TextField:create('name', 'Arial', 20)"},
    };
    for (const auto& [className, maker] : objects)
    {
        // The maker and not the class name is traced here, because the rows for new and create
        // share a class name and only the maker tells them apart.
        SCOPED_TRACE(maker);
        // The chunk holds a reference of its own from before the sweep until after the scene has
        // dropped its children, so the object outlives whatever the swept calls do to its other
        // references. Objects with a visit function are then put into a scene and visited in the
        // state the sweep left them in, which is how drawing is tested; the others go straight to
        // the release.
        run(std::string("local object = ") + maker +
            " object:retain() liveSweep('" + className + "', object) "
            "if object.visit then local scene = cc.Scene:create() scene:addChild(object) "
            "scene:visit() scene:removeAllChildren() end object:release()");
        // The scene made for the visit was never retained, so it goes here, after the object has
        // already been taken out of it and released.
        endFrame();
    }
    // liveSweep builds its key from the class of the object, even while it is looking at a base
    // class. 'Widget.enableDpadNavigation' is listed as static and skipped for a Widget row, but a
    // class that inherits the function runs it with every argument list. The setting belongs to no
    // single widget and would outlast them all, so it is switched off once the loop is done.
    run("ccui.Widget:enableDpadNavigation(false)");
}

} // namespace
} // namespace tesmo::test
