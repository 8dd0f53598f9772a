// Each class of module "cc" holds exactly its documented functions, generated and hand-written,
// under its Lua type name, with its base chain.

#include "scripting/BindingTestSupport.h"

#include "core/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Holds the expected contents of the Lua modules "cc", "ccui" and "ccs" as rows and checks the
// live Lua tables against them. The tests walk the rows, build small Lua chunks out of the names
// in each, and compare what eval gives back with the row. ownFunctions turns a class table into a
// sorted vector, which is matched with a sorted copy of the row's functions. Rows are constant and
// checked one by one, so their order has no effect. A change to a binding needs the same change in
// its row.
struct ClassInventory
{
    // The short name without a module prefix, such as "Node". Each test puts "cc.", "ccui." or
    // "ccs." in front of it, so a prefix written here would end up doubled, and the text must be a
    // valid Lua name because it is pasted straight into a chunk.
    const char* name;
    // The short name of the direct base, not of a more distant ancestor, since the tests compare
    // it with the metatable one step up. An empty string marks a class with no base. It must not
    // be null: the tests read its first character to tell the two cases apart.
    const char* base;
    // Names stored in the class's own table. An inherited function is left out, but one that the
    // class binds again is listed again: "clone" stands in both EventListener and
    // EventListenerKeyboard. The order is free because the tests sort a copy, yet a name may
    // appear just once. An empty list is a real expectation, namely that the class adds no
    // function of its own.
    std::vector<std::string> functions;
};

// The generated functions of each class, then the hand-written additions to it.
const std::vector<ClassInventory>& inventories()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for every test. A row need not come after its base: Label is listed before
    // SpriteBatchNode, from which it derives, because bases are looked up in Lua and not in this
    // table. A newly bound class is covered once it has a row here. The "hand-written" marks
    // inside the rows are for the reader; the tests treat both kinds of function alike.
    static const std::vector<ClassInventory> classes = {
        {"Ref", "", {"release", "retain", "getReferenceCount"}},
        {"Console",
         "Ref",
         {"stop", "listenOnTCP", "listenOnFileDescriptor", "log",
          // hand-written
          "wait", "send", "addCommand"}},
        {"EventListener", "Ref", {"setEnabled", "clone", "isEnabled", "checkAvailable"}},
        {"Event", "Ref", {"isStopped", "getType", "getCurrentTarget", "stopPropagation"}},
        {"EventDispatcher",
         "Ref",
         {"new", "pauseEventListenersForTarget", "addEventListenerWithSceneGraphPriority", "setEnabled",
          "addEventListenerWithFixedPriority", "removeEventListener", "resumeEventListenersForTarget",
          "removeEventListenersForTarget", "setPriority", "addCustomEventListener", "dispatchEvent",
          "removeAllEventListeners", "removeCustomEventListeners", "isEnabled",
          "removeEventListenersForType"}},
        {"Touch",
         "Ref",
         {"new", "getPreviousLocationInView", "getLocation", "getDelta", "getStartLocationInView",
          "getStartLocation", "getId", "setTouchInfo", "getLocationInView", "getPreviousLocation"}},
        {"EventTouch", "Event", {"new", "getEventCode", "setEventCode"}},
        {"EventKeyboard", "Event", {"new"}},
        {"Node",
         "Ref",
         {"addChild", "removeComponent", "getDescription", "setRotationSkewY", "setOpacityModifyRGB",
          "setCascadeOpacityEnabled", "getChildren", "setOnExitCallback", "pause", "convertToWorldSpaceAR",
          "isIgnoreAnchorPointForPosition", "getChildByName", "updateDisplayedOpacity", "setRotation",
          "setScaleZ", "setScaleY", "setScaleX", "setRotationSkewX", "setonEnterTransitionDidFinishCallback",
          "removeAllComponents", "_setLocalZOrder", "getTag", "getonEnterTransitionDidFinishCallback",
          "getGLProgram", "getNodeToWorldTransform", "getPosition3D", "removeChild", "convertToWorldSpace",
          "getScene", "getEventDispatcher", "setSkewX", "setGLProgramState", "setOnEnterCallback",
          "getOpacity", "setNormalizedPosition", "setonExitTransitionDidStartCallback",
          "convertTouchToNodeSpace", "removeAllChildren", "getNodeToParentAffineTransform",
          "isCascadeOpacityEnabled", "setParent", "getName", "getRotation3D", "getNodeToParentTransform",
          "convertTouchToNodeSpaceAR", "getOnEnterCallback", "convertToNodeSpace", "resume",
          "isOpacityModifyRGB", "setPosition", "stopActionByTag", "reorderChild",
          "ignoreAnchorPointForPosition", "setSkewY", "setPositionZ", "setRotation3D", "setPositionX",
          "setNodeToParentTransform", "getAnchorPoint", "getNumberOfRunningActions", "updateTransform",
          "setGLProgram", "isVisible", "getChildrenCount", "convertToNodeSpaceAR", "addComponent",
          "runAction", "getRotation", "getAnchorPointInPoints", "visit", "removeChildByName",
          "getGLProgramState", "setScheduler", "stopAllActions", "getSkewX", "getSkewY", "getDisplayedColor",
          "getActionByTag", "setName", "setAdditionalTransform", "getDisplayedOpacity", "getLocalZOrder",
          "getScheduler", "getParentToNodeAffineTransform", "getOrderOfArrival", "setActionManager",
          "setColor", "isRunning", "getParent", "getPositionZ", "getPositionY", "getPositionX",
          "removeChildByTag", "setPositionY", "getNodeToWorldAffineTransform", "updateDisplayedColor",
          "setVisible", "getParentToNodeTransform", "setGlobalZOrder", "setScale", "getOnExitCallback",
          "getChildByTag", "setOrderOfArrival", "getScaleZ", "getScaleY", "getScaleX", "setLocalZOrder",
          "getWorldToNodeAffineTransform", "setCascadeColorEnabled", "setOpacity", "cleanup", "getComponent",
          "getContentSize", "getColor", "getBoundingBox", "setEventDispatcher", "getGlobalZOrder", "draw",
          "setUserObject", "enumerateChildren", "getonExitTransitionDidStartCallback", "removeFromParent",
          "setPosition3D", "update", "sortAllChildren", "getWorldToNodeTransform", "getScale",
          "getNormalizedPosition", "getRotationSkewX", "getRotationSkewY", "setTag", "isCascadeColorEnabled",
          "stopAction", "getActionManager", "create",
          // hand-written
          "registerScriptHandler", "unregisterScriptHandler", "scheduleUpdateWithPriorityLua",
          "unscheduleUpdate", "getPosition", "setContentSize", "setAnchorPoint"}},
        {"Scene", "Node", {"createWithSize", "create"}},
        {"Layer",
         "Node",
         {"create",
          // hand-written
          "registerScriptTouchHandler", "unregisterScriptTouchHandler", "registerScriptKeypadHandler",
          "unregisterScriptKeypadHandler", "registerScriptAccelerateHandler",
          "unregisterScriptAccelerateHandler", "setTouchEnabled", "isTouchEnabled", "setTouchMode",
          "getTouchMode", "setSwallowsTouches", "isSwallowsTouches", "setKeyboardEnabled",
          "isKeyboardEnabled", "setAccelerometerEnabled", "isAccelerometerEnabled",
          "setAccelerometerInterval"}},
        {"LayerColor",
         "Layer",
         {"changeWidthAndHeight", "changeHeight", "changeWidth", "create", "setBlendFunc"}},
        {"LayerGradient",
         "LayerColor",
         {"getStartColor", "isCompressedInterpolation", "getStartOpacity", "setVector", "setStartOpacity",
          "setCompressedInterpolation", "setEndOpacity", "getVector", "setEndColor", "getEndColor",
          "getEndOpacity", "setStartColor", "create"}},
        {"LayerMultiplex", "Layer", {"switchToAndReleaseMe", "addLayer", "switchTo", "create"}},
        {"MenuItem",
         "Node",
         {"activate", "selected", "unselected", "isEnabled", "isSelected", "setEnabled", "rect",
          // hand-written
          "registerScriptTapHandler", "unregisterScriptTapHandler"}},
        {"MenuItemLabel",
         "MenuItem",
         {"getDisabledColor", "setDisabledColor", "getLabel", "setLabel", "setString",
          // hand-written
          "create"}},
        {"MenuItemAtlasFont", "MenuItemLabel", {}},
        {"MenuItemFont",
         "MenuItemLabel",
         {"getFontSizeObj", "getFontNameObj", "setFontSizeObj", "setFontNameObj", "getFontSize", "getFontName",
          "setFontSize", "setFontName",
          // hand-written
          "create"}},
        {"MenuItemSprite",
         "MenuItem",
         {"selected", "unselected", "setEnabled", "getNormalImage", "getSelectedImage", "getDisabledImage",
          "setNormalImage", "setSelectedImage", "setDisabledImage",
          // hand-written
          "create"}},
        {"MenuItemImage",
         "MenuItemSprite",
         {"setNormalSpriteFrame", "setSelectedSpriteFrame", "setDisabledSpriteFrame",
          // hand-written
          "create"}},
        {"MenuItemToggle",
         "MenuItem",
         {"getSelectedIndex", "setSelectedIndex", "getSelectedItem", "addSubItem", "setSubItems",
          // hand-written
          "create"}},
        {"Menu",
         "Layer",
         {"isEnabled", "setEnabled", "alignItemsVertically", "alignItemsHorizontally",
          "alignItemsVerticallyWithPadding", "alignItemsHorizontallyWithPadding",
          // hand-written
          "create", "alignItemsInRows", "alignItemsInColumns"}},
        {"Director",
         "",
         {"pause",
          "setEventDispatcher",
          "pushScene",
          "getDeltaTime",
          "getContentScaleFactor",
          "getWinSizeInPixels",
          "getConsole",
          "pushMatrix",
          "setGLDefaultValues",
          "setActionManager",
          "setAlphaBlending",
          "popToRootScene",
          "loadMatrix",
          "getNotificationNode",
          "getWinSize",
          "getTextureCache",
          "isSendCleanupToScene",
          "getVisibleOrigin",
          "mainLoop",
          "setDepthTest",
          "getFrameRate",
          "getSecondsPerFrame",
          "convertToUI",
          "setDefaultValues",
          "init",
          "setScheduler",
          "startAnimation",
          "getOpenGLView",
          "getRunningScene",
          "setViewport",
          "stopAnimation",
          "setContentScaleFactor",
          "popToSceneStackLevel",
          "resume",
          "isNextDeltaTimeZero",
          "endToLua",
          "setOpenGLView",
          "convertToGL",
          "purgeCachedData",
          "getTotalFrames",
          "runWithScene",
          "setNotificationNode",
          "drawScene",
          "getZEye",
          "getMatrix",
          "popScene",
          "isDisplayStats",
          "setProjection",
          "loadIdentityMatrix",
          "setNextDeltaTimeZero",
          "resetMatrixStack",
          "popMatrix",
          "getVisibleSize",
          "getScheduler",
          "setAnimationInterval",
          "getAnimationInterval",
          "isPaused",
          "setDisplayStats",
          "getEventDispatcher",
          "replaceScene",
          "multiplyMatrix",
          "getActionManager",
          "getInstance"}},
        {"Timer",
         "Ref",
         {"getInterval", "setupTimerWithInterval", "setInterval", "update", "trigger", "cancel"}},
        {"Scheduler",
         "Ref",
         {"new", "setTimeScale", "getTimeScale", "scheduleScriptFunc", "unscheduleScriptEntry"}},
        {"FileUtils",
         "",
         {"fullPathForFilename",
          "getStringFromFile",
          "setFilenameLookupDictionary",
          "isAbsolutePath",
          "loadFilenameLookup",
          "isPopupNotify",
          "getValueVectorFromFile",
          "getSearchPaths",
          "writeToFile",
          "getValueMapFromFile",
          "setSearchPaths",
          "setSearchResolutionsOrder",
          "addSearchResolutionsOrder",
          "addSearchPath",
          "isFileExist",
          "purgeCachedEntries",
          "fullPathFromRelativeFile",
          "setPopupNotify",
          "getSearchResolutionsOrder",
          "getWritablePath",
          "destroyInstance",
          "getInstance"}},
        {"UserDefault",
         "",
         {"setIntegerForKey", "getFloatForKey", "getBoolForKey", "setDoubleForKey", "setFloatForKey",
          "getStringForKey", "setStringForKey", "flush", "getIntegerForKey", "getDoubleForKey",
          "setBoolForKey", "destroyInstance", "getXMLFilePath", "isXMLFileExist",
          // hand-written
          "getInstance"}},
        {"EventListenerTouchOneByOne",
         "EventListener",
         {"isSwallowTouches", "setSwallowTouches", "create", "registerScriptHandler", "clone"}},
        {"EventListenerTouchAllAtOnce", "EventListener", {"create", "registerScriptHandler", "clone"}},
        {"EventListenerKeyboard", "EventListener", {"create", "registerScriptHandler", "clone"}},
        {"EventListenerMouse", "EventListener", {"create", "registerScriptHandler", "clone"}},
        {"EventListenerFocus", "EventListener", {"create", "registerScriptHandler", "clone"}},
        {"EventListenerAcceleration", "EventListener", {"create"}},
        {"EventListenerCustom", "EventListener", {"create"}},
        {"EventAcceleration", "Event", {}},
        {"EventMouse",
         "Event",
         {"new", "getMouseButton", "setScrollData", "setMouseButton", "getScrollY", "getScrollX",
          "getCursorX", "getCursorY", "setCursorPosition"}},
        {"EventCustom", "Event", {"new", "getEventName"}},
        {"EventFocus", "Event", {"new"}},
        {"Action",
         "Ref",
         {"startWithTarget", "setOriginalTarget", "clone", "getOriginalTarget", "stop", "update", "getTarget",
          "step", "setTag", "getTag", "setTarget", "isDone", "reverse"}},
        {"FiniteTimeAction", "Action", {"setDuration", "getDuration"}},
        {"ActionInterval", "FiniteTimeAction", {"getAmplitudeRate", "setAmplitudeRate", "getElapsed"}},
        {"ActionInstant", "FiniteTimeAction", {}},
        {"Speed", "Action", {"setInnerAction", "setSpeed", "getInnerAction", "getSpeed", "create"}},
        {"Follow", "Action", {"setBoudarySet", "isBoundarySet", "create"}},
        {"Sequence", "ActionInterval", {/* hand-written */ "create"}},
        {"Spawn", "ActionInterval", {/* hand-written */ "create"}},
        {"Repeat", "ActionInterval", {"setInnerAction", "getInnerAction", "create"}},
        {"RepeatForever", "ActionInterval", {"setInnerAction", "getInnerAction", "create"}},
        {"RotateTo", "ActionInterval", {"create"}},
        {"RotateBy", "ActionInterval", {"create"}},
        {"MoveBy", "ActionInterval", {"create"}},
        {"MoveTo", "MoveBy", {"create"}},
        {"SkewTo", "ActionInterval", {"create"}},
        {"SkewBy", "SkewTo", {"create"}},
        {"JumpBy", "ActionInterval", {"create"}},
        {"JumpTo", "JumpBy", {"create"}},
        {"BezierBy", "ActionInterval", {/* hand-written */ "create"}},
        {"BezierTo", "BezierBy", {/* hand-written */ "create"}},
        {"ScaleTo", "ActionInterval", {"create"}},
        {"ScaleBy", "ScaleTo", {"create"}},
        {"Blink", "ActionInterval", {"create"}},
        {"FadeTo", "ActionInterval", {"create"}},
        {"FadeIn", "FadeTo", {"setReverseAction", "create"}},
        {"FadeOut", "FadeTo", {"setReverseAction", "create"}},
        {"TintTo", "ActionInterval", {"create"}},
        {"TintBy", "ActionInterval", {"create"}},
        {"DelayTime", "ActionInterval", {"create"}},
        {"Animate", "ActionInterval", {"getAnimation", "setAnimation", "create"}},
        {"TargetedAction", "ActionInterval", {"getForcedTarget", "setForcedTarget", "create"}},
        {"Show", "ActionInstant", {"create"}},
        {"Hide", "ActionInstant", {"create"}},
        {"ToggleVisibility", "ActionInstant", {"create"}},
        {"RemoveSelf", "ActionInstant", {"create"}},
        {"FlipX", "ActionInstant", {"create"}},
        {"FlipY", "ActionInstant", {"create"}},
        {"Place", "ActionInstant", {"create"}},
        {"CallFunc",
         "ActionInstant",
         {"execute", "getTargetCallback", "setTargetCallback",
          // hand-written
          "create"}},
        {"ActionEase", "ActionInterval", {"getInnerAction"}},
        {"EaseRateAction", "ActionEase", {"setRate", "getRate"}},
        {"EaseIn", "EaseRateAction", {"create"}},
        {"EaseOut", "EaseRateAction", {"create"}},
        {"EaseInOut", "EaseRateAction", {"create"}},
        {"EaseExponentialIn", "ActionEase", {"create"}},
        {"EaseExponentialOut", "ActionEase", {"create"}},
        {"EaseExponentialInOut", "ActionEase", {"create"}},
        {"EaseSineIn", "ActionEase", {"create"}},
        {"EaseSineOut", "ActionEase", {"create"}},
        {"EaseSineInOut", "ActionEase", {"create"}},
        {"EaseElastic", "ActionEase", {"setPeriod", "getPeriod"}},
        {"EaseElasticIn", "EaseElastic", {"create"}},
        {"EaseElasticOut", "EaseElastic", {"create"}},
        {"EaseElasticInOut", "EaseElastic", {"create"}},
        {"EaseBounce", "ActionEase", {}},
        {"EaseBounceIn", "EaseBounce", {"create"}},
        {"EaseBounceOut", "EaseBounce", {"create"}},
        {"EaseBounceInOut", "EaseBounce", {"create"}},
        {"EaseBackIn", "ActionEase", {"create"}},
        {"EaseBackOut", "ActionEase", {"create"}},
        {"EaseBackInOut", "ActionEase", {"create"}},
        {"EaseBezierAction", "ActionEase", {"setBezierParamer", "create"}},
        {"EaseQuadraticActionIn", "ActionEase", {"create"}},
        {"EaseQuadraticActionOut", "ActionEase", {"create"}},
        {"EaseQuadraticActionInOut", "ActionEase", {"create"}},
        {"EaseQuarticActionIn", "ActionEase", {"create"}},
        {"EaseQuarticActionOut", "ActionEase", {"create"}},
        {"EaseQuarticActionInOut", "ActionEase", {"create"}},
        {"EaseQuinticActionIn", "ActionEase", {"create"}},
        {"EaseQuinticActionOut", "ActionEase", {"create"}},
        {"EaseQuinticActionInOut", "ActionEase", {"create"}},
        {"EaseCircleActionIn", "ActionEase", {"create"}},
        {"EaseCircleActionOut", "ActionEase", {"create"}},
        {"EaseCircleActionInOut", "ActionEase", {"create"}},
        {"EaseCubicActionIn", "ActionEase", {"create"}},
        {"EaseCubicActionOut", "ActionEase", {"create"}},
        {"EaseCubicActionInOut", "ActionEase", {"create"}},
        {"ActionCamera",
         "ActionInterval",
         {"new", "setEye", "getEye", "setUp", "getCenter", "setCenter", "getUp",
          // hand-written
          "reverse"}},
        {"OrbitCamera",
         "ActionCamera",
         {"create",
          // hand-written
          "sphericalRadius"}},
        {"ActionTween", "ActionInterval", {"create"}},
        {"ProgressTo", "ActionInterval", {"create"}},
        {"ProgressFromTo", "ActionInterval", {"create"}},
        {"CardinalSplineTo", "ActionInterval", {"new", "getPoints", "updatePosition", "initWithDuration"}},
        {"CardinalSplineBy",
         "CardinalSplineTo",
         {"new",
          // hand-written
          "create"}},
        {"CatmullRomTo",
         "CardinalSplineTo",
         {"initWithDuration",
          // hand-written
          "create"}},
        {"CatmullRomBy",
         "CardinalSplineBy",
         {"initWithDuration",
          // hand-written
          "create"}},
        {"ActionManager",
         "Ref",
         {"new", "getActionByTag", "removeActionByTag", "removeAllActions", "addAction", "resumeTarget",
          "update", "getNumberOfRunningActionsInTarget", "removeAllActionsFromTarget", "resumeTargets",
          "removeAction", "pauseTarget", "pauseAllRunningActions"}},
        {"Texture2D",
         "Ref",
         {"new", "getMaxT", "getStringForFormat", "initWithImage", "getMaxS", "releaseGLTexture",
          "hasPremultipliedAlpha", "getPixelsHigh", "getBitsPerPixelForFormat", "getName", "initWithString",
          "setMaxT", "drawInRect", "getContentSize", "setAliasTexParameters", "setAntiAliasTexParameters",
          "generateMipmap", "getDescription", "getPixelFormat", "setGLProgram", "getContentSizeInPixels",
          "getPixelsWide", "drawAtPoint", "getGLProgram", "hasMipmaps", "setMaxS",
          "setDefaultAlphaPixelFormat", "getDefaultAlphaPixelFormat", "PVRImagesHavePremultipliedAlpha",
          // hand-written
          "setTexParameters"}},
        {"GLProgramState",
         "Ref",
         {"setUniformTexture", "setUniformMat4", "applyUniforms", "applyGLProgram", "getUniformCount",
          "applyAttributes", "setUniformFloat", "setUniformVec3", "setUniformInt", "getVertexAttribCount",
          "setUniformVec4", "setGLProgram", "setUniformVec2", "getVertexAttribsFlags", "apply",
          "getGLProgram", "create", "getOrCreateWithGLProgramName", "getOrCreateWithGLProgram",
          // hand-written
          "setVertexAttribPointer"}},
        {"GLProgram",
         "Ref",
         {"new", "getFragmentShaderLog", "initWithByteArrays", "initWithFilenames", "use",
          "getVertexShaderLog", "setUniformsForBuiltins", "updateUniforms", "setUniformLocationI32", "reset",
          "bindAttribLocation", "getAttribLocation", "link", "createWithByteArrays", "createWithFilenames",
          // hand-written
          "create", "getProgram", "setUniformLocationF32", "getUniform", "setUniformLocationWithMatrix2fv",
          "setUniformLocationWithMatrix3fv", "setUniformLocationWithMatrix4fv", "setUniformLocationWith2iv",
          "setUniformLocationWith3iv", "setUniformLocationWith4iv", "getVertexAttrib"}},
        {"Image",
         "Ref",
         {"new", "initWithImageFile", "saveToFile", "getWidth", "getHeight", "getBitPerPixel",
          "getNumberOfMipmaps", "getFileType", "getRenderFormat", "hasAlpha", "isCompressed",
          "isPremultipliedAlpha", "hasPremultipliedAlpha"}},
        {"GLProgramCache",
         "Ref",
         {"new", "loadDefaultGLPrograms", "reloadDefaultGLPrograms", "addGLProgram", "getGLProgram",
          "getInstance", "destroyInstance"}},
        {"TextureCache",
         "Ref",
         {"new", "removeAllTextures", "removeUnusedTextures", "waitForQuit", "unbindAllImageAsync",
          "removeTextureForKey", "unbindImageAsync", "removeTexture", "reloadTexture", "getTextureForKey",
          "getCachedTextureInfo", "getDescription", "addImage"}},
        {"GLViewProtocol",
         "",
         {"end",
          "pollInputEvents",
          "swapBuffers",
          "isOpenGLReady",
          "isScissorEnabled",
          "setIMEKeyboardState",
          "getScaleX",
          "getScaleY",
          "getResolutionPolicy",
          "getViewName",
          "setViewName",
          "getFrameSize",
          "getVisibleSize",
          "getDesignResolutionSize",
          "getVisibleOrigin",
          "getViewPortRect",
          "getVisibleRect",
          "getScissorRect",
          "setFrameSize",
          "setViewPortInPoints",
          "setScissorInPoints",
          "setDesignResolutionSize"}},
        {"GLView", "GLViewProtocol", {"createWithRect", "create", "createWithFullScreen"}},
        {"SimpleAudioEngine",
         "",
         {"preloadMusic",     "playMusic",        "stopMusic",        "pauseMusic",     "resumeMusic",
          "rewindMusic",      "willPlayMusic",    "isMusicPlaying",   "getMusicVolume", "setMusicVolume",
          "getEffectsVolume", "setEffectsVolume", "playEffect",       "pauseEffect",    "resumeEffect",
          "stopEffect",       "pauseAllEffects",  "resumeAllEffects", "stopAllEffects", "preloadEffect",
          "unloadEffect",     "getInstance",      "destroyInstance"}},
        {"Component",
         "Ref",
         {"init", "isEnabled", "setEnabled", "update", "getName", "setName", "getOwner", "setOwner",
          "create"}},
        {"ProtectedNode",
         "Node",
         {"addProtectedChild", "removeProtectedChild", "removeProtectedChildByTag", "getProtectedChildByTag",
          "reorderProtectedChild", "removeAllProtectedChildren", "sortAllProtectedChildren",
          "disableCascadeColor", "removeAllProtectedChildrenWithCleanup", "create"}},
        {"ParallaxNode", "Node", {"addChild", "removeAllChildrenWithCleanup", "create"}},
        {"AtlasNode",
         "Node",
         {"updateAtlasValues", "getTexture", "setTextureAtlas", "getTextureAtlas", "getQuadsToDraw",
          "setTexture", "setQuadsToDraw", "create",
          // hand-written
          "setBlendFunc"}},
        {"LabelTTF",
         "Node",
         {"new", "enableShadow", "setDimensions", "getFontSize", "getString", "setFlippedY", "setFlippedX",
          "setTextDefinition", "setFontName", "getHorizontalAlignment", "initWithStringAndTextDefinition",
          "setString", "initWithString", "setFontFillColor", "getBlendFunc", "enableStroke", "getDimensions",
          "setVerticalAlignment", "setFontSize", "getVerticalAlignment", "getTextDefinition", "setBlendFunc",
          "getFontName", "setHorizontalAlignment", "disableShadow", "disableStroke", "create",
          "createWithFontDefinition"}},
        {"LabelBMFont",
         "Node",
         {"new", "setLineBreakWithoutSpace", "getBlendFunc", "isOpacityModifyRGB", "getLetter", "getString",
          "setBlendFunc", "setString", "initWithString", "setOpacityModifyRGB", "getFntFile", "setFntFile",
          "setAlignment", "setWidth", "create"}},
        {"ZipUtils",
         "",
         {"setPvrEncryptionKey", "inflateMemory", "isCCZFile", "setPvrEncryptionKeyPart", "isCCZBuffer",
          "isGZipFile", "inflateMemoryWithHint", "inflateCCZBuffer", "inflateGZipFile", "isGZipBuffer",
          "inflateCCZFile"}},
        {"LabelAtlas",
         "AtlasNode",
         {"setString", "initWithString", "updateAtlasValues", "getString", "_create"}},
        {"Label",
         "SpriteBatchNode",
         {"isClipMarginEnabled", "enableShadow", "setDimensions", "getString", "getHeight", "disableEffect",
          "setTTFConfig", "getTextColor", "setWidth", "getMaxLineWidth", "getHorizontalAlignment",
          "setClipMarginEnabled", "setString", "setSystemFontName", "setBMFontFilePath", "getFontAtlas",
          "setLineHeight", "setSystemFontSize", "updateContent", "getStringLength", "setLineBreakWithoutSpace",
          "getStringNumLines", "enableOutline", "getAdditionalKerning", "setCharMap", "getDimensions",
          "setMaxLineWidth", "getSystemFontName", "setVerticalAlignment", "getLineHeight", "getTTFConfig",
          "getVerticalAlignment", "setTextColor", "setHeight", "getWidth", "enableGlow", "getLetter",
          "setAdditionalKerning", "getSystemFontSize", "getTextAlignment", "getBMFontFilePath",
          "setHorizontalAlignment", "setAlignment", "createWithBMFont", "create", "createWithCharMap",
          "createWithSystemFont",
          // hand-written
          "createWithTTF"}},
        {"SpriteFrame",
         "Ref",
         {"clone", "setRotated", "setTexture", "getOffset", "setRectInPixels", "getTexture", "getRect",
          "setOffsetInPixels", "getRectInPixels", "setOriginalSize", "getOriginalSizeInPixels",
          "setOriginalSizeInPixels", "setOffset", "isRotated", "setRect", "getOffsetInPixels", "getOriginalSize",
          "create", "createWithTexture"}},
        {"AnimationFrame",
         "Ref",
         {"setSpriteFrame", "getUserInfo", "setDelayUnits", "clone", "getSpriteFrame", "getDelayUnits",
          "setUserInfo", "create"}},
        {"Animation",
         "Ref",
         {"getLoops", "addSpriteFrame", "setRestoreOriginalFrame", "clone", "getDuration", "setFrames",
          "getFrames", "setLoops", "setDelayPerUnit", "addSpriteFrameWithFile", "getTotalDelayUnits",
          "getDelayPerUnit", "getRestoreOriginalFrame", "addSpriteFrameWithTexture", "create",
          "createWithSpriteFrames"}},
        {"SpriteBatchNode",
         "Node",
         {"appendChild", "addSpriteWithoutQuad", "reorderBatch", "removeAllChildrenWithCleanup",
          "lowestAtlasIndexInChild", "atlasIndexForChild", "setTextureAtlas", "getTexture",
          "increaseAtlasCapacity", "getTextureAtlas", "insertQuadFromSprite", "setTexture", "rebuildIndexInOrder",
          "highestAtlasIndexInChild", "removeChildAtIndex", "removeSpriteFromAtlas", "create", "createWithTexture",
          // hand-written
          "getDescendants", "setBlendFunc"}},
        {"Sprite",
         "Node",
         {"setSpriteFrame", "setTexture", "setTextureRect", "getTexture", "getSpriteFrame", "isFrameDisplayed",
          "setDisplayFrameWithAnimationName", "isFlippedX", "isFlippedY", "isDirty", "isTextureRectRotated",
          "setFlippedX", "setFlippedY", "setDirty", "removeAllChildrenWithCleanup", "updateTransform",
          "getTextureRect", "setVertexRect", "getOffsetPosition", "getBatchNode", "setBatchNode",
          "getTextureAtlas", "setTextureAtlas", "getAtlasIndex", "setAtlasIndex", "create", "createWithTexture",
          "createWithSpriteFrameName", "createWithSpriteFrame",
          // hand-written
          "setBlendFunc"}},
        {"ParticleSystem",
         "Node",
         {"getAngle", "getAngleVar", "getAtlasIndex", "getDuration", "getEmissionRate", "getEmitterMode",
          "getEndRadius", "getEndRadiusVar", "getEndSize", "getEndSizeVar", "getEndSpin", "getEndSpinVar",
          "getLife", "getLifeVar", "getParticleCount", "getPositionType", "getRadialAccel",
          "getRadialAccelVar", "getRotatePerSecond", "getRotatePerSecondVar", "getSpeed", "getSpeedVar",
          "getStartRadius", "getStartRadiusVar", "getStartSize", "getStartSizeVar", "getStartSpin",
          "getStartSpinVar", "getTangentialAccel", "getTangentialAccelVar", "getTotalParticles", "setAngle",
          "setAngleVar", "setDuration", "setEmissionRate", "setEndRadius", "setEndRadiusVar", "setEndSize",
          "setEndSizeVar", "setEndSpin", "setEndSpinVar", "setLife", "setLifeVar", "setRadialAccel",
          "setRadialAccelVar", "setRotatePerSecond", "setRotatePerSecondVar", "setRotation", "setScale",
          "setScaleX", "setScaleY", "setSpeed", "setSpeedVar", "setStartRadius", "setStartRadiusVar",
          "setStartSize", "setStartSizeVar", "setStartSpin", "setStartSpinVar", "setTangentialAccel",
          "setTangentialAccelVar", "setEmitterMode", "setPositionType", "setTotalParticles", "setAtlasIndex",
          "isActive", "isFull", "isBlendAdditive", "isOpacityModifyRGB", "isAutoRemoveOnFinish",
          "getRotationIsDir", "addParticle", "setBlendAdditive", "setOpacityModifyRGB",
          "setAutoRemoveOnFinish", "setRotationIsDir", "getGravity", "getPosVar", "getSourcePosition",
          "setGravity", "setPosVar", "setSourcePosition", "getStartColor", "getStartColorVar", "getEndColor",
          "getEndColorVar", "setStartColor", "setStartColorVar", "setEndColor", "setEndColorVar", "getTexture",
          "setTexture", "getBatchNode", "setBatchNode", "resetSystem", "stopSystem", "updateWithNoTime",
          "postStep", "create", "createWithTotalParticles",
          // hand-written
          "setBlendFunc"}},
        {"ParticleSystemQuad",
         "ParticleSystem",
         {"setDisplayFrame", "setTextureWithRect", "create", "createWithTotalParticles"}},
        {"ParticleBatchNode",
         "Node",
         {"getTexture", "setTexture", "getTextureAtlas", "setTextureAtlas", "removeAllChildrenWithCleanup",
          "disableParticle", "insertChild", "removeChildAtIndex", "create", "createWithTexture",
          // hand-written
          "setBlendFunc"}},
        {"ParticleFire", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleFireworks", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleSun", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleGalaxy", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleFlower", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleMeteor", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleSpiral", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleExplosion", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleSmoke", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleSnow", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"ParticleRain", "ParticleSystemQuad", {"create", "createWithTotalParticles"}},
        {"SpriteFrameCache",
         "Ref",
         {"addSpriteFrames", "getSpriteFrame", "addSpriteFrame", "removeSpriteFrameByName",
          "removeSpriteFramesFromFile", "removeSpriteFramesFromTexture", "removeSpriteFrames",
          "removeUnusedSpriteFrames", "init", "getInstance", "destroyInstance"}},
        {"AnimationCache",
         "Ref",
         {"new", "init", "getAnimation", "addAnimation", "removeAnimation", "addAnimations",
          "addAnimationsWithDictionary", "getInstance", "destroyInstance"}},
        {"TMXObjectGroup",
         "Ref",
         {"new", "getGroupName", "setGroupName", "getPositionOffset", "setPositionOffset", "getProperties",
          "setProperties", "getProperty", "getObjects", "setObjects", "getObject"}},
        {"TMXLayerInfo", "Ref", {"new", "getProperties", "setProperties"}},
        {"TMXTilesetInfo", "Ref", {"new", "getRectForGID"}},
        {"TMXMapInfo",
         "",
         {"new", "initWithTMXFile", "parseXMLFile", "parseXMLString", "initWithXML", "getOrientation",
          "getParentElement", "getParentGID", "getLayerAttribs", "setOrientation", "setParentElement",
          "setParentGID", "setLayerAttribs", "isStoringCharacters", "setStoringCharacters", "getMapSize",
          "getTileSize", "setMapSize", "setTileSize", "getTMXFileName", "getCurrentString", "setTMXFileName",
          "setCurrentString", "getProperties", "setProperties", "getTileProperties", "setTileProperties",
          "getLayers", "setLayers", "getTilesets", "setTilesets", "getObjectGroups", "setObjectGroups", "create",
          "createWithXML"}},
        {"TMXLayer",
         "SpriteBatchNode",
         {"new", "initWithTilesetInfo", "create", "releaseMap", "setupTiles", "getLayerName", "setLayerName",
          "getLayerOrientation", "setLayerOrientation", "getLayerSize", "getMapTileSize", "setLayerSize",
          "setMapTileSize", "getProperties", "setProperties", "getProperty", "getTileSet", "setTileSet",
          "getPositionAt", "getTileAt", "removeTileAt", "setTileGID",
          // hand-written
          "getTileGIDAt", "setTiles"}},
        {"TMXTiledMap",
         "Node",
         {"getMapSize", "getTileSize", "setMapSize", "setTileSize", "getMapOrientation", "setMapOrientation",
          "getProperties", "setProperties", "getProperty", "getLayer", "getObjectGroup", "getObjectGroups",
          "setObjectGroups", "create", "createWithXML",
          // hand-written
          "getPropertiesForGID"}},
        {"TileMapAtlas",
         "AtlasNode",
         {"new", "initWithTileFile", "create", "releaseMap", "getTileAt", "setTile"}},
        {"Application",
         "",
         {"getTargetPlatform", "getCurrentLanguage", "getCurrentLanguageCode", "setAnimationInterval",
          "getInstance",
          // hand-written
          "isIOS64bit"}},
        {"GridBase",
         "Ref",
         {"beforeDraw", "set2DProjection", "blit", "reuse", "calculateVertexPoints", "afterDraw", "isActive",
          "isTextureFlipped", "setActive", "setTextureFlipped", "getReuseGrid", "setReuseGrid", "getGridSize",
          "setGridSize", "getStep", "setStep", "initWithSize", "create"}},
        {"Grid3D", "GridBase", {"new", "create"}},
        {"TiledGrid3D", "GridBase", {"new", "create"}},
        {"NodeGrid", "Node", {"getGrid", "setGrid", "setTarget", "create"}},
        {"GridAction", "ActionInterval", {"getGrid", /* hand-written */ "reverse"}},
        {"Grid3DAction", "GridAction", {"getGrid"}},
        {"TiledGrid3DAction", "GridAction", {"getGrid"}},
        {"StopGrid", "ActionInstant", {"create"}},
        {"ReuseGrid", "ActionInstant", {"create"}},
        {"Waves3D", "Grid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "create"}},
        {"FlipX3D", "Grid3DAction", {"create"}},
        {"FlipY3D", "FlipX3D", {"create"}},
        {"Lens3D", "Grid3DAction", {"setPosition", "setConcave", "setLensEffect", "getPosition", "getLensEffect", "create"}},
        {"Ripple3D", "Grid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "setPosition", "getPosition", "create"}},
        {"Shaky3D", "Grid3DAction", {"create"}},
        {"Liquid", "Grid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "create"}},
        {"Waves", "Grid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "create"}},
        {"Twirl", "Grid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "setPosition", "getPosition", "create"}},
        {"PageTurn3D", "Grid3DAction", {"create"}},
        {"ShakyTiles3D", "TiledGrid3DAction", {"create"}},
        {"ShatteredTiles3D", "TiledGrid3DAction", {"create"}},
        {"ShuffleTiles", "TiledGrid3DAction", {"getDelta", "create"}},
        {"FadeOutTRTiles", "TiledGrid3DAction", {"turnOnTile", "turnOffTile", "transformTile", "testFunc", "create"}},
        {"FadeOutBLTiles", "FadeOutTRTiles", {"create"}},
        {"FadeOutUpTiles", "FadeOutTRTiles", {"transformTile", "create"}},
        {"FadeOutDownTiles", "FadeOutUpTiles", {"create"}},
        {"TurnOffTiles", "TiledGrid3DAction", {"turnOnTile", "turnOffTile", "create"}},
        {"WavesTiles3D", "TiledGrid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "create"}},
        {"JumpTiles3D", "TiledGrid3DAction", {"getAmplitudeRate", "setAmplitude", "setAmplitudeRate", "getAmplitude", "create"}},
        {"SplitRows", "TiledGrid3DAction", {"create"}},
        {"SplitCols", "TiledGrid3DAction", {"create"}},
        {"DrawNode",
         "Node",
         {"drawQuadraticBezier", "onDraw", "clear", "drawTriangle", "drawDot", "drawCubicBezier", "drawSegment",
          "create",
          // hand-written
          "drawPolygon", "setBlendFunc"}},
        {"ClippingNode",
         "Node",
         {"isInverted", "setInverted", "getAlphaThreshold", "setAlphaThreshold", "getStencil", "setStencil",
          "create"}},
        {"MotionStreak",
         "Node",
         {"reset", "getTexture", "setTexture", "tintWithColor", "isFastMode", "isStartingPositionInitialized",
          "setFastMode", "setStartingPositionInitialized", "create",
          // hand-written
          "setBlendFunc"}},
        {"ProgressTimer",
         "Node",
         {"getPercentage", "getType", "setPercentage", "setType", "getMidpoint", "getBarChangeRate",
          "setMidpoint", "setBarChangeRate", "isReverseDirection", "setReverseDirection", "getSprite",
          "setSprite", "create"}},
        {"RenderTexture",
         "Node",
         {"new", "initWithWidthAndHeight", "create", "begin", "end", "endToLua", "beginWithClear", "clear",
          "clearDepth", "clearStencil", "getClearColor", "setClearColor", "getClearDepth", "getClearStencil",
          "getClearFlags", "setClearDepth", "setClearStencil", "setClearFlags", "isAutoDraw", "setAutoDraw",
          "setKeepMatrix", "getSprite", "setSprite", "setVirtualViewport", "saveToFile", "newImage"}},
        {"Scale9Sprite",
         "Node",
         {"new", "init", "getInsetLeft", "getInsetTop", "getInsetRight", "getInsetBottom", "setInsetLeft",
          "setInsetTop", "setInsetRight", "setInsetBottom", "getOriginalSize", "getPreferredSize",
          "setPreferredSize", "getCapInsets", "setCapInsets", "setSpriteFrame", "resizableSpriteWithCapInsets",
          "initWithFile", "initWithSpriteFrame", "initWithSpriteFrameName", "initWithBatchNode",
          "updateWithBatchNode", "create", "createWithSpriteFrame", "createWithSpriteFrameName"}},
        {"TableViewCell", "Node", {"new", "reset", "getIdx", "setIdx", "create"}},
        {"ScrollView",
         "Layer",
         {"new", "init", "isClippingToBounds", "isBounceable", "isDragging", "isTouchMoved", "isTouchEnabled",
          "setClippingToBounds", "setBounceable", "setTouchEnabled", "getZoomScale", "getDirection",
          "setDirection", "updateInset", "getContentOffset", "minContainerOffset", "maxContainerOffset",
          "getViewSize", "setViewSize", "getContainer", "setContainer", "isNodeVisible", "pause", "resume",
          "onTouchBegan", "onTouchMoved", "onTouchEnded", "onTouchCancelled", "updateTweenAction",
          "setContentOffsetInDuration", "setZoomScaleInDuration", "setZoomScale", "setContentOffset",
          "initWithViewSize", "create",
          // hand-written
          "setDelegate", "registerScriptHandler", "unregisterScriptHandler"}},
        {"TableView",
         "ScrollView",
         {"new", "reloadData", "_updateContentSize", "getVerticalFillOrder", "setVerticalFillOrder",
          "updateCellAtIndex", "insertCellAtIndex", "removeCellAtIndex", "cellAtIndex", "dequeueCell",
          "scrollViewDidScroll", "scrollViewDidZoom", "initWithViewSize",
          // hand-written
          "setDelegate", "setDataSource", "create", "registerScriptHandler", "unregisterScriptHandler"}},
        {"Control",
         "Layer",
         {"isEnabled", "isSelected", "isHighlighted", "hasVisibleParents", "setEnabled", "setSelected",
          "setHighlighted", "needsLayout", "getState", "sendActionsForControlEvents", "isTouchInside",
          "getTouchLocation", "onTouchBegan", "onTouchMoved", "onTouchEnded", "onTouchCancelled", "create",
          // hand-written
          "registerControlEventHandler", "unregisterControlEventHandler"}},
        {"ControlHuePicker",
         "Control",
         {"new", "setEnabled", "getHue", "getHuePercentage", "setHue", "setHuePercentage", "getStartPos",
          "getBackground", "getSlider", "setBackground", "setSlider", "initWithTargetAndPos", "create"}},
        {"ControlColourPicker",
         "Control",
         {"new", "init", "setEnabled", "setColor", "getBackground", "setBackground", "getHuePicker", "setHuePicker",
          "getcolourPicker", "setcolourPicker", "hueSliderValueChanged", "colourSliderValueChanged", "create"}},
        {"ControlButton",
         "Control",
         {"isPushed", "doesAdjustBackgroundImage", "getZoomOnTouchDown", "setEnabled", "setSelected",
          "setHighlighted", "setAdjustBackgroundImage", "setZoomOnTouchDown", "needsLayout", "getScaleRatio",
          "getHorizontalOrigin", "getVerticalMargin", "setScaleRatio", "setMargins", "getLabelAnchorPoint",
          "setLabelAnchorPoint", "getPreferredSize", "setPreferredSize", "getCurrentTitle", "getCurrentTitleColor",
          "getTitleLabel", "setTitleLabel", "getBackgroundSprite", "setBackgroundSprite", "getTitleForState",
          "getTitleTTFForState", "getTitleBMFontForState", "getTitleTTFSizeForState", "getTitleColorForState",
          "getTitleLabelForState", "getBackgroundSpriteForState", "setTitleForState", "setTitleTTFForState",
          "setTitleBMFontForState", "setTitleTTFSizeForState", "setTitleColorForState", "setTitleLabelForState",
          "setBackgroundSpriteForState", "setBackgroundSpriteFrameForState", "create"}},
        {"ControlSlider",
         "Control",
         {"new", "setEnabled", "needsLayout", "getValue", "getMinimumValue", "getMaximumValue",
          "getMinimumAllowedValue", "getMaximumAllowedValue", "setValue", "setMinimumValue", "setMaximumValue",
          "setMinimumAllowedValue", "setMaximumAllowedValue", "getBackgroundSprite", "getProgressSprite",
          "getThumbSprite", "getSelectedThumbSprite", "setBackgroundSprite", "setProgressSprite", "setThumbSprite",
          "setSelectedThumbSprite", "isTouchInside", "locationFromTouch", "initWithSprites", "create"}},
        {"ControlSaturationBrightnessPicker",
         "Control",
         {"new", "setEnabled", "getSaturation", "getBrightness", "getStartPos", "getBackground", "getOverlay",
          "getShadow", "getSlider", "initWithTargetAndPos", "create"}},
        {"ControlPotentiometer",
         "Control",
         {"new", "getValue", "getMinimumValue", "getMaximumValue", "setValue", "setMinimumValue", "setMaximumValue",
          "getPreviousLocation", "setPreviousLocation", "potentiometerBegan", "potentiometerMoved",
          "potentiometerEnded", "getThumbSprite", "setThumbSprite", "getProgressTimer", "setProgressTimer",
          "distanceBetweenPointAndPoint", "angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint",
          "initWithTrackSprite_ProgressTimer_ThumbSprite", "create"}},
        {"ControlStepper",
         "Control",
         {"new", "isContinuous", "setWraps", "getValue", "setValue", "setMinimumValue", "setMaximumValue",
          "setStepValue", "setValueWithSendingEvent", "update", "startAutorepeat", "stopAutorepeat",
          "updateLayoutUsingTouchLocation", "getMinusSprite", "getPlusSprite", "setMinusSprite", "setPlusSprite",
          "getMinusLabel", "getPlusLabel", "setMinusLabel", "setPlusLabel", "initWithMinusSpriteAndPlusSprite",
          "create"}},
        {"ControlSwitch",
         "Control",
         {"new", "setEnabled", "isOn", "hasMoved", "locationFromTouch", "setOn", "initWithMaskSprite", "create"}},
        {"AssetsManager",
         "Node",
         {"new", "create", "getPackageUrl", "getVersionFileUrl", "getStoragePath", "getVersion", "keyOfVersion",
          "keyOfDownloadedVersion", "getAssetsManagerLog", "setPackageUrl", "setVersionFileUrl", "setStoragePath",
          "getConnectionTimeout", "setConnectionTimeout", "checkUpdate", "update", "deleteVersion",
          // hand-written
          "setDelegate"}},
        {"EditBox",
         "ControlButton",
         {"new", "create", "initWithSizeAndBackgroundSprite", "getText", "getPlaceHolder", "setText", "setPlaceHolder",
          "setFontName", "setPlaceholderFontName", "setFont", "setPlaceholderFont", "setFontSize",
          "setPlaceholderFontSize", "setMaxLength", "setInputMode", "setInputFlag", "setReturnType", "getMaxLength",
          "setFontColor", "setPlaceholderFontColor",
          // hand-written
          "registerScriptEditBoxHandler", "unregisterScriptEditBoxHandler"}},
        {"TransitionScene", "Scene", {"finish", "hideOutShowIn", "create"}},
        {"TransitionEaseScene", "", {"easeActionWithAction"}},
        {"TransitionSceneOriented", "TransitionScene", {"create"}},
        {"TransitionRotoZoom", "TransitionScene", {"create"}},
        {"TransitionJumpZoom", "TransitionScene", {"create"}},
        {"TransitionMoveInL", "TransitionScene", {"action", "easeActionWithAction", "create"}},
        {"TransitionMoveInR", "TransitionMoveInL", {"create"}},
        {"TransitionMoveInT", "TransitionMoveInL", {"create"}},
        {"TransitionMoveInB", "TransitionMoveInL", {"create"}},
        {"TransitionSlideInL", "TransitionScene", {"action", "easeActionWithAction", "create"}},
        {"TransitionSlideInR", "TransitionSlideInL", {"action", "create"}},
        {"TransitionSlideInB", "TransitionSlideInL", {"action", "create"}},
        {"TransitionSlideInT", "TransitionSlideInL", {"action", "create"}},
        {"TransitionShrinkGrow", "TransitionScene", {"easeActionWithAction", "create"}},
        {"TransitionFlipX", "TransitionSceneOriented", {"create"}},
        {"TransitionFlipY", "TransitionSceneOriented", {"create"}},
        {"TransitionFlipAngular", "TransitionSceneOriented", {"create"}},
        {"TransitionZoomFlipX", "TransitionSceneOriented", {"create"}},
        {"TransitionZoomFlipY", "TransitionSceneOriented", {"create"}},
        {"TransitionZoomFlipAngular", "TransitionSceneOriented", {"create"}},
        {"TransitionFade", "TransitionScene", {"create"}},
        {"TransitionCrossFade", "TransitionScene", {"create"}},
        {"TransitionTurnOffTiles", "TransitionScene", {"easeActionWithAction", "create"}},
        {"TransitionSplitCols", "TransitionScene", {"action", "easeActionWithAction", "create"}},
        {"TransitionSplitRows", "TransitionSplitCols", {"create"}},
        {"TransitionFadeTR", "TransitionScene", {"easeActionWithAction", "actionWithSize", "create"}},
        {"TransitionFadeBL", "TransitionFadeTR", {"create"}},
        {"TransitionFadeUp", "TransitionFadeTR", {"create"}},
        {"TransitionFadeDown", "TransitionFadeTR", {"create"}},
        {"TransitionPageTurn", "TransitionScene", {"new", "actionWithSize", "initWithDuration", "create"}},
        {"TransitionProgress", "TransitionScene", {"new", "create"}},
        {"TransitionProgressRadialCCW", "TransitionProgress", {"create"}},
        {"TransitionProgressRadialCW", "TransitionProgress", {"create"}},
        {"TransitionProgressHorizontal", "TransitionProgress", {"create"}},
        {"TransitionProgressVertical", "TransitionProgress", {"create"}},
        {"TransitionProgressInOut", "TransitionProgress", {"create"}},
        {"TransitionProgressOutIn", "TransitionProgress", {"create"}},
    };
    // Returned by reference, so the three tests that walk this table share one copy of several
    // thousand strings. The reference is const, which is why a test that needs sorted names has to
    // sort a copy of its own.
    return classes;
}

// Adds to the common binding fixture the one helper that the inventory tests share. Google Test
// makes a new fixture object for each TEST_F, so nothing should be kept in members from one test
// to the next. The expected rows therefore live in the functions outside the class.
class BindingInventoryTest : public BindingTest
{
protected:
    // The functions stored in the class table itself, not inherited and not tolua++'s events.
    std::vector<std::string> ownFunctions(const char* className, const std::string& module = "cc")
    {
        // The chunk collects matching keys into an array, sorts it and joins it with spaces, so a
        // whole table crosses from Lua to C++ as one string. For "Scene" that gives "create
        // createWithSize". pairs visits what is stored in the table itself, which keeps inherited
        // functions out. Names that begin with two underscores are dropped, while one underscore
        // is not enough: "_setLocalZOrder" starts with "_s" and stays. The type test comes first,
        // so k:sub is not reached for a value that is not a function.
        const std::string list =
            eval("local t = {} for k, v in pairs(" + module + "." + className +
                 ") do if type(v) == 'function' and k:sub(1, 2) ~= '__' then t[#t + 1] = k end end "
                 "table.sort(t) return table.concat(t, ' ')");
        // Names are appended in the order of the joined string, so the vector keeps the order that
        // table.sort gave. The callers rely on that: they compare it element by element with a
        // list ordered by std::sort and do not sort this side again.
        std::vector<std::string> names;
        // Marks where the next name begins. With "create new", which is 10 characters long, it
        // takes the values 0, 7 and 11, and the last of these ends the loop.
        size_t start = 0;
        // An empty string fails this test at once, so a class without functions of its own gives
        // an empty vector and not a vector with one empty name. Rows with an empty list, such as
        // EaseBounce, depend on that difference.
        while (start < list.size())
        {
            // The last name has no space after it, so find returns npos there and std::min cuts
            // that down to the length of the string. In "create new" the first search from 0 finds
            // 6; the second, from 7, finds nothing and becomes 10. Without the cut, adding one to
            // npos below would wrap to 0 and the loop would start over without end.
            const size_t end = std::min(list.find(' ', start), list.size());
            // The second argument of substr is a length, not an end position. For "create new" the
            // calls are substr(0, 6) and substr(7, 3), which give "create" and "new". Splitting on
            // a space works because a Lua function name of this kind contains none.
            names.push_back(list.substr(start, end - start));
            // Steps over the separator. After the last name there is no separator to skip, so
            // start ends up one past the length, 11 for a string of 10, which is still a plain
            // "not less than" for the loop test and is never used as an index.
            start = end + 1;
        }
        // The result holds no duplicates, because the names were keys of one Lua table. That is
        // why a name repeated in a row can't match and has to be caught as a mistake in the row.
        return names;
    }
};

// Compares each "cc" class table with its row in both directions: a function missing from Lua and
// a function missing from the row both make the vectors differ. The chain of bases plays no part
// here, since ownFunctions sees one table at a time; the tests further down cover it.
TEST_F(BindingInventoryTest, EachClassHoldsExactlyItsFunctions)
{
    // The checks inside are EXPECT and not ASSERT, so a mismatch in one class is recorded and the
    // loop goes on to the next. One run thus reports all differing classes together, which helps
    // when a change to the bindings touches many of them.
    for (const ClassInventory& inventory : inventories())
    {
        // All classes go through the same few lines, so a failure message alone would not tell
        // which one it belongs to. The trace adds the class name to each failure until the end of
        // this pass of the loop, when it goes out of scope and the next class sets its own.
        SCOPED_TRACE(inventory.name);
        // A copy, because the row is shared constant data and sorting it in place is not allowed.
        // It also leaves the row in its readable order, with the generated names ahead of the
        // hand-written ones.
        std::vector<std::string> expected = inventory.functions;
        // Must give the same order as table.sort does in ownFunctions, or equal sets of names
        // would compare as different. By character code, capitals come first, then the underscore,
        // then small letters: "PVRImagesHavePremultipliedAlpha" leads the list of Texture2D, and
        // "_setLocalZOrder" stands before "addChild" in Node.
        std::sort(expected.begin(), expected.end());
        // A set drops repeated names, so its size falls below that of the vector when a row lists
        // a name twice: "create", "create", "new" gives 2 against 3. Such a row would fail the
        // next comparison as well, but there it would look like a function missing from Lua. This
        // line points at the row itself.
        EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
        // Both vectors are sorted, so equality means the same names with none missing and none
        // extra. An override counts as a function of the class that stores it: "setEnabled" is
        // expected in MenuItem and again in MenuItemSprite. The default module argument, "cc",
        // applies here.
        EXPECT_EQ(expected, ownFunctions(inventory.name));
    }
}

// Checks the identity of the tables and not their contents: that the name in the module leads to
// the table registered for the type, that the short name maps to the full one, and that the
// metatable is the table of the expected base. With these links right for every row, a whole chain
// is right as well, because each step of it is some row's direct base.
TEST_F(BindingInventoryTest, ClassTablesAreTheRegisteredTypesWithTheirBases)
{
    // Each pass checks a class against its direct base alone. For LayerGradient that is
    // LayerColor; the further steps to Layer, Node and Ref are covered when the loop comes to the
    // rows of LayerColor, Layer and Node.
    for (const ClassInventory& inventory : inventories())
    {
        // The three checks below run for every row and mostly compare "true" with "true" or
        // "false", which says nothing about the class. The trace supplies the name that the
        // message lacks.
        SCOPED_TRACE(inventory.name);
        // The full name, such as "cc.Node". It serves twice below: as the key of the registry
        // entry and as the value expected from the short-name map, so both are held to the same
        // spelling.
        const std::string type = std::string("cc.") + inventory.name;
        // tolua++ keeps the metatable of each bound type in the Lua registry under its full name,
        // and objects of that type get it as their metatable. For "Node" the chunk is "return
        // cc.Node == debug.getregistry()['cc.Node']". It has to be the same table and not an
        // equal-looking one: a function that a script adds to cc.Node would otherwise not show up
        // on Node objects. eval hands back text, so the boolean is compared as "true".
        EXPECT_EQ("true", eval("return cc." + std::string(inventory.name) + " == debug.getregistry()['" +
                               type + "']"));
        // "ccui" registers later and takes the short names it shares with "cc".
        if (std::string(inventory.name) != "ScrollView")
        {
            // The map has one entry per short name, so when two modules bind the same name the
            // later one replaces the earlier. ScrollView is the name that stands in both the "cc"
            // and the "ccui" rows, and it is left out here; the test for "ccui" expects it to map
            // to "ccui.ScrollView". For any other row, such as "Node", the entry must be
            // "cc.Node". A further name shared by the two modules would need the same exception.
            EXPECT_EQ(type, g_typeCast[inventory.name]);
        }
        // The base's table is the class table's metatable; a root's is tolua++'s common one.
        const std::string baseCheck =
            *inventory.base == '\0'
                ? "return getmetatable(cc." + std::string(inventory.name) + ") ~= nil"
                : "return getmetatable(cc." + std::string(inventory.name) + ") == cc." + inventory.base;
        // For "Scene" the chunk reads "return getmetatable(cc.Scene) == cc.Node"; for "Director",
        // whose base is empty, it reads "return getmetatable(cc.Director) ~= nil". A root has no
        // row to compare with, so its check asks no more than that a metatable exists. The two
        // cases need separate text because an empty base would leave "cc." with nothing after it,
        // which Lua can't parse.
        EXPECT_EQ("true", eval(baseCheck));
    }
}

// Follows calls through the bases, first by walking the tables with a helper written in Lua and
// then through live objects. lookUp uses rawget at each step, so a hit comes from that very table,
// and getmetatable then moves to the base. The loop stops when a table has no metatable, and the
// function returns no value. It is a global in Lua, so the chunks evaluated later in this test can
// call it.
TEST_F(BindingInventoryTest, FunctionsComeThroughTheBaseChain)
{
    // What a handle of the class finds: its own table, then each base's.
    run("function lookUp(class, name) while class do local f = rawget(class, name) if f then return f end "
        "class = getmetatable(class) end end");
    // Pairs of a class and a function that the class does not store itself, so each must be found
    // higher up. They cover different depths. From LayerGradient, "changeWidth" is one step up in
    // LayerColor, "addChild" three steps up in Node and "retain" four steps up in Ref.
    // "getFrameSize" comes from GLViewProtocol, a chain that does not lead to Ref. A new pair
    // belongs here only if the name is absent from the class's own row.
    const char* reached[][2] = {
        {"LayerGradient", "changeWidth"},      {"LayerGradient", "addChild"},
        {"LayerGradient", "retain"},           {"EventListenerKeyboard", "setEnabled"},
        {"EventListenerKeyboard", "release"},  {"ActionInterval", "setDuration"},
        {"ActionInterval", "startWithTarget"}, {"GLView", "getFrameSize"},
    };
    // Each element is an array of two pointers, which the structured binding splits into a class
    // and a function; taking it by reference keeps it an array. For the last pair the chunk
    // becomes "return type(lookUp(cc.GLView, 'getFrameSize'))". There is no trace in this loop, so
    // the names streamed after the check tell which pair failed.
    for (const auto& [className, function] : reached)
        EXPECT_EQ("function",
                  eval(std::string("return type(lookUp(cc.") + className + ", '" + function + "'))"))
            << className << "." << function;
    // The walk above reads the tables directly, while this goes through an actual object, so the
    // indexing that scripts use must follow the chain too. One name comes from the direct base and
    // one from the far end of the chain. Both types are joined with a space into a single result,
    // hence the two words expected.
    EXPECT_EQ("function function", eval("local layer = cc.LayerGradient:create() "
                                        "return type(layer.changeWidth) .. ' ' .. type(layer.retain)"));
    // Roots inherit nothing: the Director and the file utilities are no Ref to scripts.
    for (const char* root : {"Director", "FileUtils", "UserDefault", "SimpleAudioEngine", "GLViewProtocol"})
        EXPECT_EQ("nil", eval(std::string("return lookUp(cc.") + root + ", 'retain')")) << root;
    // The loop above looks at class tables; this asks a live Director object the same question,
    // since an object is indexed through its metatable and could answer differently. An absent
    // member reads as nil and does not raise an error, so the expected text is "nil".
    EXPECT_EQ("nil", eval("return cc.Director:getInstance().retain"));
    // "end" is a keyword in Lua, so cc.Director.end would not parse and the name has to be passed
    // as a string. rawget confines the question to the Director's own table. Its row lists
    // "endToLua" instead, whereas GLViewProtocol and RenderTexture do have a function called
    // "end", so the name as such can be bound.
    EXPECT_EQ("nil", eval("return rawget(cc.Director, 'end')"));
}

// Covers the map used in the other direction, from a C++ type to the name of its Lua type. Two
// entries are checked with both key and value; for the rest of the classes the rows hold no C++
// type, so just the presence of the Lua name among the values can be checked.
TEST_F(BindingInventoryTest, EveryClassMapsItsNativeTypeToItsLuaType)
{
    // The key is the name that typeid gives for the C++ class. Its spelling differs between
    // compilers, so it is asked for here and not written out as text; the entry must have been
    // stored under the same typeid name to be found.
    EXPECT_EQ("cc.Node", g_luaType[typeid(Node).name()]);
    // Director has no base, while Node derives from Ref, so the two exact checks cover a root
    // class and a derived one.
    EXPECT_EQ("cc.Director", g_luaType[typeid(Director).name()]);
    // Goes through every "cc" row, including classes that scripts can't create directly, such as
    // ActionInstant. A class needs its entry whether or not it has functions of its own, so rows
    // with an empty list are checked like the others.
    for (const ClassInventory& inventory : inventories())
    {
        // Here the full name is the value to look for and not the key. It is declared outside the
        // check so that it can be used both by the search and by the failure message.
        const std::string type = std::string("cc.") + inventory.name;
        // The map is keyed by C++ type name, so finding a Lua name means scanning the values until
        // one matches. The lambda holds the name by reference, which is sound because any_of
        // finishes before the name goes out of scope. With no trace in this loop, the streamed
        // name is what identifies the class. The check shows that some C++ type maps to
        // "cc.Scene", say, but not which one.
        EXPECT_TRUE(std::any_of(g_luaType.begin(), g_luaType.end(),
                                [&type](const auto& entry) { return entry.second == type; }))
            << type;
    }
}

// Module "ccui": the generated functions, then the hand-written additions.
const std::vector<ClassInventory>& uiInventories()
{
    // Same layout as the "cc" table, with one difference: a base may belong to another module.
    // Widget derives from ProtectedNode, and LayoutParameter and RichElement from Ref, all of
    // which live in "cc"; uiBaseModule sorts that out. Where a hand-written function replaces a
    // generated one, as with "addEventListener" in CheckBox, the name is listed once, because a
    // Lua table has one slot per key and the second registration takes over the first.
    static const std::vector<ClassInventory> classes = {
        {"Widget",
         "ProtectedNode",
         {"new", "create", "enableDpadNavigation", "isEnabled", "isTouchEnabled", "isBright", "isHighlighted",
          "isFocused", "isFocusEnabled", "isFlippedX", "isFlippedY", "isIgnoreContentAdaptWithSize", "setEnabled",
          "setTouchEnabled", "setBright", "setHighlighted", "setFocused", "setFocusEnabled", "setFlippedX",
          "setFlippedY", "ignoreContentAdaptWithSize", "getPositionType", "getSizeType", "getActionTag",
          "getLeftBoundary", "getRightBoundary", "getTopBoundary", "getBottomBoundary", "setPositionType",
          "setSizeType", "setBrightStyle", "setActionTag", "getSizePercent", "getPositionPercent",
          "getTouchBeganPosition", "getTouchMovePosition", "getTouchEndPosition", "getWorldPosition",
          "setSizePercent", "setPositionPercent", "getCustomSize", "getLayoutSize", "getVirtualRendererSize",
          "getVirtualRenderer", "getLayoutParameter", "setLayoutParameter", "clone", "getCurrentFocusedWidget",
          "hitTest", "isClippingParentContainsPoint", "findNextFocusedWidget", "requestFocus",
          "updateSizeAndPosition", "addTouchEventListener"}},
        {"Layout",
         "Widget",
         {"new", "create", "createInstance", "isClippingEnabled", "isLoopFocus", "isPassFocusToChild",
          "isBackGroundImageScale9Enabled", "setClippingEnabled", "setLoopFocus", "setPassFocusToChild",
          "setBackGroundImageScale9Enabled", "getLayoutType", "getClippingType", "getBackGroundColorType",
          "getBackGroundColorOpacity", "getBackGroundImageOpacity", "setLayoutType", "setClippingType",
          "setBackGroundColorType", "setBackGroundColorOpacity", "setBackGroundImageOpacity",
          "getBackGroundColor", "getBackGroundStartColor", "getBackGroundEndColor", "getBackGroundImageColor",
          "setBackGroundImageColor", "setBackGroundColor", "getBackGroundColorVector", "setBackGroundColorVector",
          "getBackGroundImageCapInsets", "setBackGroundImageCapInsets", "getBackGroundImageTextureSize",
          "setBackGroundImage", "removeBackGroundImage", "requestDoLayout"}},
        {"RelativeBox", "Layout", {"new", "create"}},
        {"VBox", "Layout", {"new", "create"}},
        {"HBox", "Layout", {"new", "create"}},
        {"LayoutParameter",
         "Ref",
         {"new", "create", "getLayoutType", "clone", "createCloneInstance", "copyProperties",
          // hand-written
          "setMargin", "getMargin"}},
        {"LinearLayoutParameter", "LayoutParameter", {"new", "create", "setGravity", "getGravity"}},
        {"Helper", "", {"seekWidgetByTag", "seekActionWidgetByActionTag", "seekWidgetByName"}},
        {"RelativeLayoutParameter",
         "LayoutParameter",
         {"new", "create", "setAlign", "getAlign", "setRelativeName", "setRelativeToWidgetName",
          "getRelativeName", "getRelativeToWidgetName"}},
        {"PageView",
         "Layout",
         {"new", "create", "createInstance", "getCurPageIndex", "getPages", "getPage", "addPage", "removePage",
          "insertPage", "scrollToPage", "removePageAtIndex", "removeAllPages", "addWidgetToPage",
          // replaced by the hand-written listener
          "addEventListener"}},
        {"ScrollView",
         "Layout",
         {"new", "create", "createInstance", "getDirection", "getInnerContainer", "getInnerContainerSize",
          "isBounceEnabled", "isInertiaScrollEnabled", "setDirection", "setInnerContainerSize", "setBounceEnabled",
          "setInertiaScrollEnabled", "removeAllItemsWithCleanup", "jumpToTop", "jumpToBottom", "jumpToLeft",
          "jumpToRight", "jumpToTopLeft", "jumpToTopRight", "jumpToBottomLeft", "jumpToBottomRight",
          "jumpToPercentVertical", "jumpToPercentHorizontal", "jumpToPercentBothDirection", "scrollToTop",
          "scrollToBottom", "scrollToLeft", "scrollToRight", "scrollToTopLeft", "scrollToTopRight",
          "scrollToBottomLeft", "scrollToBottomRight", "scrollToPercentVertical", "scrollToPercentHorizontal",
          "scrollToPercentBothDirection", "addEventListener"}},
        {"ListView",
         "ScrollView",
         {"new", "create", "createInstance", "getCurSelectedIndex", "getItemsMargin", "getItems", "getItem",
          "getIndex", "pushBackDefaultItem", "removeLastItem", "removeAllItems", "refreshView",
          "requestRefreshView", "doLayout", "pushBackCustomItem", "setItemModel", "insertCustomItem",
          "insertDefaultItem", "removeItem", "removeAllItemsWithCleanup", "setGravity", "setItemsMargin",
          "addEventListener",
          // hand-written
          "addScrollViewEventListener"}},
        {"RichElement", "Ref", {"new", "init"}},
        {"RichElementText", "RichElement", {"new", "init", "create"}},
        {"RichElementImage", "RichElement", {"new", "init", "create"}},
        {"RichElementCustomNode", "RichElement", {"new", "init", "create"}},
        {"RichText",
         "Widget",
         {"new", "create", "getRealSize", "formatText", "pushBackElement", "insertElement", "removeElement",
          "setVerticalSpace", "setAnchorPoint", "ignoreContentAdaptWithSize"}},
        {"Button",
         "Widget",
         {"new", "create", "createInstance", "getTitleText", "getTitleFontName", "getTitleFontSize",
          "getTitleColor", "isScale9Enabled", "getCapInsetsNormalRenderer", "getCapInsetsPressedRenderer",
          "getCapInsetsDisabledRenderer", "setTitleText", "setTitleFontName", "setTitleFontSize", "setTitleColor",
          "setScale9Enabled", "setPressedActionEnabled", "setCapInsets", "setCapInsetsNormalRenderer",
          "setCapInsetsPressedRenderer", "setCapInsetsDisabledRenderer", "loadTextureNormal",
          "loadTexturePressed", "loadTextureDisabled", "loadTextures"}},
        {"CheckBox",
         "Widget",
         {"new", "create", "createInstance", "getSelectedState", "setSelectedState", "loadTextureBackGround",
          "loadTextureBackGroundSelected", "loadTextureFrontCross", "loadTextureBackGroundDisabled",
          "loadTextureFrontCrossDisabled", "loadTextures",
          // generated, then replaced by the hand-written form
          "addEventListener"}},
        {"ImageView",
         "Widget",
         {"new", "create", "createInstance", "loadTexture", "isScale9Enabled", "getCapInsets", "setScale9Enabled",
          "setTextureRect", "setCapInsets"}},
        {"Slider",
         "Widget",
         {"new", "create", "createInstance", "getPercent", "isScale9Enabled", "getCapInsetsBarRenderer",
          "getCapInsetsProgressBarRebderer", "setPercent", "setScale9Enabled", "setCapInsets",
          "setCapInsetsBarRenderer", "setCapInsetProgressBarRebderer", "loadBarTexture", "loadProgressBarTexture",
          "loadSlidBallTextureNormal", "loadSlidBallTexturePressed", "loadSlidBallTextureDisabled",
          "loadSlidBallTextures",
          // generated, then replaced by the hand-written form
          "addEventListener"}},
        {"LoadingBar",
         "Widget",
         {"new", "create", "createInstance", "getPercent", "getDirection", "getCapInsets", "isScale9Enabled",
          "setPercent", "setDirection", "setScale9Enabled", "setCapInsets", "loadTexture"}},
        {"Text",
         "Widget",
         {"new", "create", "createInstance", "getStringLength", "getFontSize", "getType",
          "getTextHorizontalAlignment", "getTextVerticalAlignment", "getString", "getFontName", "getTextAreaSize",
          "isTouchScaleChangeEnabled", "disableEffect", "setString", "setFontName", "setFontSize",
          "setTextHorizontalAlignment", "setTextVerticalAlignment", "setTextAreaSize", "setTouchScaleChangeEnabled",
          "enableGlow", "enableOutline", "enableShadow"}},
        {"TextAtlas",
         "Widget",
         {"new", "create", "createInstance", "getStringLength", "getString", "setString", "adaptRenderers",
          "setProperty"}},
        {"TextBMFont", "Widget", {"new", "create", "createInstance", "getStringLength", "getString", "setFntFile",
                                  "setString"}},
        {"TextField",
         "Widget",
         {"new", "create", "createInstance", "getFontSize", "getStringLength", "getMaxLength", "getStringValue",
          "getPlaceHolder", "getFontName", "getPasswordStyleText", "isPasswordEnabled", "isMaxLengthEnabled",
          "getAttachWithIME", "getDetachWithIME", "getInsertText", "getDeleteBackward", "getTouchSize",
          "attachWithIME", "didNotSelectSelf", "setPasswordEnabled", "setMaxLengthEnabled", "setTouchAreaEnabled",
          "setAttachWithIME", "setDetachWithIME", "setInsertText", "setDeleteBackward", "setText",
          "setPlaceHolder", "setFontName", "setPasswordStyleText", "setFontSize", "setMaxLength",
          "setTextHorizontalAlignment", "setTextVerticalAlignment", "setTextAreaSize", "setTouchSize", "hitTest",
          // generated, then replaced by the hand-written form
          "addEventListener"}},
    };
    // A reference to the one table built above, which lives as long as the program. The loop in
    // the test can therefore hold references to single rows without copying them.
    return classes;
}

// Tells in which module the table of a "ccui" class's base is found, so that the test can write
// its full name. "ProtectedNode" gives "cc" and "Widget" gives "ccui". Anything it does not know
// counts as "ccui", so a new class that derives directly from some other "cc" class needs that
// base added here. The caller handles an empty base before it gets this far.
std::string uiBaseModule(const char* base)
{
    // Turned into a string so that the comparisons below look at the characters. Comparing the
    // pointer itself with a literal would test addresses, which may differ for equal text.
    const std::string name = base;
    // The two comparisons group together before the conditional picks a module, so either match
    // leads to "cc". The choice rests on the base's name alone: for ListView the base "ScrollView"
    // means the one in "ccui", although "cc" has a class of that name too.
    return name == "ProtectedNode" || name == "Ref" ? "cc" : "ccui";
}

// Does for "ccui" in one pass what two tests do for "cc": contents, registered table, short name
// and base. The short-name check has no exception here, because "ccui" registers after "cc" and so
// holds the names that both modules use.
TEST_F(BindingInventoryTest, EachUiClassHoldsExactlyItsFunctionsWithItsBase)
{
    // All checks for a class are made before the next one starts, and none of them stops the loop.
    // A class with both a wrong function list and a wrong base therefore reports both.
    for (const ClassInventory& inventory : uiInventories())
    {
        // Set before the first check of the pass, so it covers the list comparison as well as the
        // checks of type and base that follow it.
        SCOPED_TRACE(inventory.name);
        // The rows here keep related functions together, such as the getters and setters of
        // Layout. Sorting a copy leaves that grouping alone, and the row stays unchanged for later
        // use.
        std::vector<std::string> expected = inventory.functions;
        // ownFunctions returns its names sorted, and the vectors are compared position by
        // position, so this side has to be put in order first. For HBox, the row "new", "create"
        // becomes "create", "new".
        std::sort(expected.begin(), expected.end());
        // Guards above all the rows with a replaced listener. Someone who lists "addEventListener"
        // among the generated names and again among the hand-written ones would make the vector
        // one longer than the set, and the failure shows up here before the lists are compared.
        EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
        // The module has to be named, since the default is "cc". For ScrollView that default would
        // not even fail to find a table: it would read the "cc" class of the same name and compare
        // the wrong functions.
        EXPECT_EQ(expected, ownFunctions(inventory.name, "ccui"));
        // The full type name, for example "ccui.Button". As in the "cc" test, it is both the
        // registry key and the value that the short name must map to.
        const std::string type = std::string("ccui.") + inventory.name;
        // The module entry and the registry entry must be one table, since objects use the
        // registered one as their metatable. For "ScrollView" this also shows that the classes of
        // the two modules stay apart: their registry keys are "cc.ScrollView" and
        // "ccui.ScrollView", so neither replaces the other there, unlike in the short-name map.
        EXPECT_EQ("true", eval("return ccui." + std::string(inventory.name) + " == debug.getregistry()['" +
                               type + "']"));
        // For "ScrollView" this expects "ccui.ScrollView", the counterpart of the exception in the
        // "cc" test. It depends on the order of registration: if "cc" were registered last, the
        // entry would read "cc.ScrollView" and this check would fail.
        EXPECT_EQ(type, g_typeCast[inventory.name]);
        // Builds the Lua question for the base. Widget gives "return getmetatable(ccui.Widget) ==
        // cc.ProtectedNode" and ListView gives "return getmetatable(ccui.ListView) ==
        // ccui.ScrollView". Helper has an empty base, so its text asks just whether there is a
        // metatable. The conditional evaluates one branch, so uiBaseModule is not called for a
        // root.
        const std::string baseCheck =
            *inventory.base == '\0'
                ? "return getmetatable(ccui." + std::string(inventory.name) + ") ~= nil"
                : "return getmetatable(ccui." + std::string(inventory.name) + ") == " +
                      uiBaseModule(inventory.base) + "." + inventory.base;
        // eval returns the outcome as text, so a wrong base shows up as "false" against "true".
        // The message does not say which table was found instead; the trace gives the class, and
        // its row gives the base that was expected.
        EXPECT_EQ("true", eval(baseCheck));
    }
}


// Module "ccs": the armature data classes and their registry.
const std::vector<ClassInventory>& studioDataInventories()
{
    // Every row here names a base, and each base is either "Ref", which lives in "cc", or another
    // class of this module. The test relies on both facts and has no case for an empty base.
    // Functions that are bound again are listed again: "copy" stands in DisplayData and in
    // SpriteDisplayData, while ParticleDisplayData does not list it and so must not store one of
    // its own.
    static const std::vector<ClassInventory> classes = {
        {"BaseData", "Ref", {"new", "getColor", "setColor", "create"}},
        {"DisplayData", "Ref", {"new", "copy", "changeDisplayToTexture", "create"}},
        {"SpriteDisplayData", "DisplayData", {"new", "copy", "create"}},
        {"ArmatureDisplayData", "DisplayData", {"new", "create"}},
        {"ParticleDisplayData", "DisplayData", {"new", "create"}},
        {"BoneData", "BaseData", {"new", "init", "getDisplayData", "addDisplayData", "create"}},
        {"ArmatureData", "Ref", {"new", "init", "getBoneData", "addBoneData", "create"}},
        {"FrameData", "BaseData", {"new", "copy", "create"}},
        {"MovementBoneData", "Ref", {"new", "init", "getFrameData", "addFrameData", "create"}},
        {"MovementData", "Ref", {"new", "getMovementBoneData", "addMovementBoneData", "create"}},
        {"AnimationData", "Ref", {"new", "getMovement", "getMovementCount", "addMovement", "create"}},
        {"ContourData", "Ref", {"new", "init", "addVertex", "create"}},
        {"TextureData", "Ref", {"new", "init", "getContourData", "addContourData", "create"}},
        {"ArmatureDataManager",
         "Ref",
         {"getInstance", "destroyInstance", "init", "isAutoLoadSpriteFile", "removeArmatureData",
          "removeAnimationData", "removeTextureData", "removeArmatureFileInfo", "getArmatureData",
          "getAnimationData", "getTextureData", "getArmatureDatas", "getAnimationDatas", "getTextureDatas",
          "addArmatureData", "addAnimationData", "addTextureData", "addArmatureFileInfo", "addSpriteFrameFromFile",
          // hand-written
          "addArmatureFileInfoAsync"}},
    };
    // Handed out by const reference like the other two tables. The static object is filled on the
    // first call, so a run that filters out this test does not build it.
    return classes;
}

// Checks contents, registered table and base for "ccs" in the same way as for "ccui". The base
// lookup is simpler here: one name, "Ref", comes from "cc", so a single comparison does the work
// of a helper function.
TEST_F(BindingInventoryTest, EachStudioDataClassHoldsExactlyItsFunctionsWithItsBase)
{
    // BoneData and FrameData are checked against BaseData, and BaseData against Ref, each in its
    // own pass. The links together show that the functions of Ref lie on the chain of every class
    // in the list.
    for (const ClassInventory& inventory : studioDataInventories())
    {
        // The classes in this module have short and very similar lists, many of them little more
        // than "new" and "create", so a difference between two vectors would hardly reveal its
        // class without the name.
        SCOPED_TRACE(inventory.name);
        // The row itself must stay as it is, because the static table is const and shared. The
        // copy is made anew on each pass and can be reordered freely.
        std::vector<std::string> expected = inventory.functions;
        // Brings the expected names into the order that ownFunctions delivers. For DisplayData,
        // the row "new", "copy", "changeDisplayToTexture", "create" becomes
        // "changeDisplayToTexture", "copy", "create", "new".
        std::sort(expected.begin(), expected.end());
        // A name listed twice is reported as a mistake in the row. In ArmatureDataManager the
        // names come close to one another, such as "getArmatureData" and "getArmatureDatas"; these
        // differ and count as two, so just an exact repetition makes the set smaller.
        EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
        // Reads the table from "ccs". An exact match also means that a function inherited from
        // BaseData must not have been stored a second time in a class that does not list it:
        // BoneData must hold no "getColor" of its own.
        EXPECT_EQ(expected, ownFunctions(inventory.name, "ccs"));
        // The name under which the type is registered, such as "ccs.BoneData". It goes into the
        // registry lookup as a quoted key, since a name with a dot in it can't be written as a
        // plain field.
        const std::string type = std::string("ccs.") + inventory.name;
        // Asks whether the table that scripts reach through the module is the one that objects of
        // the type use as their metatable. If a copy were exposed instead, the comparison of
        // function names above could still pass, so this is checked separately.
        EXPECT_EQ("true", eval("return ccs." + std::string(inventory.name) + " == debug.getregistry()['" +
                               type + "']"));
        // Gives the base its full name: "Ref" becomes "cc.Ref" and "BaseData" becomes
        // "ccs.BaseData". An empty base would give "ccs." and a chunk that Lua can't parse, so a
        // class without a base needs a case of its own here. So does a base from "cc" other than
        // Ref.
        const std::string base = std::string(inventory.base) == "Ref" ? "cc.Ref" : "ccs." + std::string(inventory.base);
        // For FrameData the chunk reads "return getmetatable(ccs.FrameData) == ccs.BaseData".
        // Naming the exact table is stricter than asking whether an inherited function can be
        // found: a class linked straight to Ref by mistake would still find "retain", but it would
        // fail here.
        EXPECT_EQ("true", eval("return getmetatable(ccs." + std::string(inventory.name) + ") == " + base));
    }
}

} // namespace
} // namespace tesmo::test
