/*
 * Feeds scene components and triggers from small JSON and binary descriptions and checks what they
 * load, play, run or hand to scripts. A component reads itself from a SerializeRecord and reports
 * by its return value whether it could. Triggers are parsed by the TriggerMng singleton, create
 * their conditions and actions through the object factory by class name, and then react to custom
 * events sent by the director's dispatcher. The recording classes keep their results in static
 * state, so tests clear it before dispatching. The trigger manager, audio engine and script engine
 * are shared too, and the tests that use them shut them down at the end.
 */
#include "editor-support/studio/ComAttribute.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/ObjectFactory.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/SceneFixtures.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/TriggerObj.h"
#include "platform/ios/CCAccelerometerDispatcher.h"
#include "platform/linux/Accelerometer.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using N = CsbTreeNode;

// Asks the device's motion manager rather than a controller, so it shows the combined effect of
// all controllers' requests.
bool deviceAccelerometerOn()
{
    return CCAccelerometerDispatcher::sharedAccelerometerDispather()->getMotionManager().isEnabled();
}

class SceneComponentTest : public SceneTest
{
};

TEST_F(SceneComponentTest, AttributesPreferTheirOwnValuesOverTheFile)
{
    const std::string attributes = R"({"hp": 12, "name": "ogre", "fast": true, "ratio": 0.5, "list": [1]})";
    writeText("attributes.json", attributes);
    // The same file outside the resource folders, by its absolute name and climbing to it.
    const std::string outside = writeOutside("attributes.json", attributes);
    auto document = parsedJson(jsonComponent("CCComAttribute", "attributes.json"));
    // A record carries either a JSON value, as here, or a binary node with its loader; the members
    // of the other form are null. It only points at the document, which therefore has to outlive
    // it.
    studio::SerializeRecord record{document.get(), nullptr, nullptr};
    studio::ComAttribute* attribute = studio::ComAttribute::create();
    ASSERT_TRUE(attribute->serialize(&record));
    EXPECT_EQ(attribute->getName(), "CCComAttribute-name");
    // The file says 12 for this key. The value set here must win in each of the getters below,
    // even as the text "5".
    attribute->setInt("hp", 5);
    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The numeric defaults apply only to a key that is absent. A key the file does hold gives 0
    // when it is no number, as "name" and "list" do, and 0.5 is cut to 0 as an int. getString is
    // stricter with the file: whatever is not a string there gives the default, so "ratio" yields
    // "dflt".
    for (const Case& c : {Case{"hp", 5, 5.0f, "5"}, Case{"ratio", 0, 0.5f, "dflt"}, Case{"name", 0, 0.0f, "ogre"},
                          Case{"list", 0, 0.0f, "dflt"}, Case{"missing", -1, -1.0f, "dflt"}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(attribute->getInt(c.key, -1), c.asInt);
        EXPECT_FLOAT_EQ(attribute->getFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(attribute->getString(c.key, "dflt"), c.asString);
    }
    EXPECT_TRUE(attribute->getBool("fast"));

    // In turn: resource type 1, a file named by its absolute path, the same file reached by
    // climbing, a file that does not exist, and a "fileData" without a path. The two outside paths
    // lead to valid content, so their place alone must get them refused.
    for (const std::string& bad : {jsonComponent("CCComAttribute", "attributes.json", 1),
                                   jsonComponent("CCComAttribute", outside),
                                   jsonComponent("CCComAttribute", "../" + outsideName() + "/attributes.json"),
                                   jsonComponent("CCComAttribute", "missing.json"), std::string("{\"fileData\": {}}")})
    {
        SCOPED_TRACE(bad);
        auto other = parsedJson(bad);
        studio::SerializeRecord otherRecord{other.get(), nullptr, nullptr};
        EXPECT_FALSE(studio::ComAttribute::create()->serialize(&otherRecord));
    }
    EXPECT_FALSE(studio::ComAttribute::create()->serialize(nullptr));
}

TEST_F(SceneComponentTest, ControllersCountTheirOwnAccelerometerRequests)
{
    auto* first = new studio::ComController();
    auto* second = new studio::ComController();
    first->setAccelerometerEnabled(true);
    // Asking twice must count once. If it counted twice, releasing the controller could leave a
    // request behind and the last check would find the device still on.
    first->setAccelerometerEnabled(true);
    second->setAccelerometerEnabled(true);
    EXPECT_TRUE(deviceAccelerometerOn());
    // No controller switches the accelerometer off itself, so its destruction has to withdraw its
    // request.
    first->release();
    EXPECT_TRUE(deviceAccelerometerOn()) << "the other controller still asks for it";
    second->release();
    EXPECT_FALSE(deviceAccelerometerOn());

    auto* touches = new studio::ComController();
    touches->setTouchEnabled(true);
    touches->setTouchPriority(-5);
    // The priority was set while touches were on. Going off and on again must bring it back as -5
    // rather than reset it.
    touches->setTouchEnabled(false);
    touches->setTouchEnabled(true);
    EXPECT_EQ(touches->getTouchPriority(), -5);
    touches->setTouchMode(1);
    EXPECT_EQ(touches->getTouchMode(), 1);
    touches->setKeypadEnabled(true);
    touches->setKeypadEnabled(false);
    touches->release();
}

TEST_F(SceneComponentTest, AudioComponentsPlayWhileReadAndStopOnExit)
{
    // A silent wave file.
    std::string wave = "RIFF";
    const std::vector<unsigned char> header = {36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                               1,      0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                                               'd',    'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Appended as a range, because the bytes contain zeros and a C string would end at the first
    // of them.
    wave.append(header.begin(), header.end());
    writeText("music.wav", wave);
    writeText("click.wav", wave);
    // The last argument is spliced into the component's JSON. "loop" is the number 1 there, and
    // isLoop must report it as true.
    auto music = parsedJson(jsonComponent("CCBackgroundAudio", "music.wav", 0, ", \"loop\": 1"));
    studio::SerializeRecord musicRecord{music.get(), nullptr, nullptr};
    studio::ComAudio* background = studio::ComAudio::create();
    ASSERT_TRUE(background->serialize(&musicRecord));
    EXPECT_TRUE(background->isLoop());
    // Nothing has called a play method: reading a background audio component starts the music by
    // itself.
    EXPECT_TRUE(audio::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());

    auto click = parsedJson(jsonComponent("CCComAudio", "click.wav"));
    studio::SerializeRecord clickRecord{click.get(), nullptr, nullptr};
    studio::ComAudio* effect = studio::ComAudio::create();
    ASSERT_TRUE(effect->serialize(&clickRecord));
    // Called directly, as this component was never added to a node. It played no music, so the
    // music stopped next is the one the other component started.
    effect->onExit();
    EXPECT_FALSE(audio::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying())
        << "an effect-only component's exit stops the music too";

    // Kept in binary, dropped in JSON: an empty path or another class.
    auto empty = parsedJson(jsonComponent("CCComAudio", ""));
    studio::SerializeRecord emptyRecord{empty.get(), nullptr, nullptr};
    EXPECT_FALSE(studio::ComAudio::create()->serialize(&emptyRecord));
    LoadedCsb binary(csbComponent("CCComAudio", "", 4));
    // The counterpart of the record above: no JSON, but a binary root with its loader. The same
    // class and empty path that JSON refuses are accepted here.
    studio::SerializeRecord binaryRecord{nullptr, binary.root(), binary.loader()};
    EXPECT_TRUE(studio::ComAudio::create()->serialize(&binaryRecord));
    // The engine is a singleton, so it is shut down here to keep its state out of later tests.
    audio::SimpleAudioEngine::end();
}

// Conditions and actions the tests register by class name.
class RecordingCondition : public studio::BaseTriggerCondition
{
public:
    // One list for all instances, since the factory creates the conditions and the test never
    // holds a pointer to them. It outlives each test, so it must be cleared before use.
    static std::vector<std::string>& asked()
    {
        static std::vector<std::string> names;
        return names;
    }
    void serialize(const rapidjson::Value& value) override
    {
        _holds = DictionaryHelperHolds(value);
    }
    bool detect() override
    {
        asked().push_back(_holds ? "yes" : "no");
        return _holds;
    }

private:
    // The order matters: HasMember needs an object and GetBool needs a bool, and RapidJSON asserts
    // on both. A missing or odd "holds" counts as false.
    static bool DictionaryHelperHolds(const rapidjson::Value& value)
    {
        return value.IsObject() && value.HasMember("holds") && value["holds"].IsBool() && value["holds"].GetBool();
    }
    bool _holds = false;
};

class CountingAction : public studio::BaseTriggerAction
{
public:
    static int& runs()
    {
        static int count = 0;
        return count;
    }
    void done() override { ++runs(); }
};

// The lambda returns an autoreleased object, so the trigger that receives a condition must retain
// it or lose it when the pool is cleared.
const ObjectFactory::TInfo kRecordingConditionType("TestRecordingCondition", []() -> Ref* {
    auto* condition = new RecordingCondition();
    condition->autorelease();
    return condition;
});
const ObjectFactory::TInfo kCountingActionType("TestCountingAction", []() -> Ref* {
    auto* action = new CountingAction();
    action->autorelease();
    return action;
});

TEST_F(SceneComponentTest, NativeTriggersListenDetectAndRun)
{
    // The first trigger listens to three events and names one action class that the factory does
    // not know. The second repeats id 1, and the third has a condition without "holds", which
    // therefore answers no.
    auto document = parsedJson(R"({"Triggers": [
        {"id": 1, "events": [{"id": 1}, {"id": 2}, {"id": -3}],
         "conditions": [{"classname": "TestRecordingCondition", "holds": true},
                        {"classname": "TestRecordingCondition", "holds": false}],
         "actions": [{"classname": "TestCountingAction"}, {"classname": "Unknown"}]},
        {"id": 1, "events": [{"id": 1}], "actions": [{"classname": "TestCountingAction"}]},
        {"id": 2, "events": [{"id": 4}], "conditions": [{"classname": "TestRecordingCondition"}],
         "actions": [{"classname": "TestCountingAction"}]}]})");
    studio::TriggerMng::getInstance()->parse(*document);
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    CountingAction::runs() = 0;
    RecordingCondition::asked().clear();
    struct Case
    {
        const char* event;
        int runs;
        std::vector<std::string> asked;
    };
    // Event 1 runs one action: the unknown class adds none and the repeated id is not filed. "yes"
    // appears alone because one condition that holds is enough and the second is not asked. The
    // negative event id -3 is never listened to, so not even a condition is asked. For event 4 the
    // only condition says no and the action stays idle.
    for (const Case& c : {Case{"1", 1, {"yes"}}, Case{"2", 1, {"yes"}}, Case{"-3", 0, {}}, Case{"4", 0, {"no"}}})
    {
        SCOPED_TRACE(c.event);
        CountingAction::runs() = 0;
        RecordingCondition::asked().clear();
        // A trigger listens under its event id written as decimal text, so id 1 is the custom
        // event named "1".
        events->dispatchCustomEvent(c.event);
        EXPECT_EQ(CountingAction::runs(), c.runs) << "the second trigger of id 1 is not filed and hears nothing";
        EXPECT_EQ(RecordingCondition::asked(), c.asked) << "the first condition that holds ends the asking";
    }
    studio::TriggerMng::destroyInstance();
    CountingAction::runs() = 0;
    events->dispatchCustomEvent("1");
    EXPECT_EQ(CountingAction::runs(), 0) << "the triggers' listeners left with them";
}

// A condition that takes every trigger away, its own among them, while it is asked.
class FreeingCondition : public studio::BaseTriggerCondition
{
public:
    void serialize(const rapidjson::Value& value) override
    {
        _holds = value.HasMember("holds") && value["holds"].IsBool() && value["holds"].GetBool();
    }
    bool detect() override
    {
        RecordingCondition::asked().push_back("freeing");
        // The return below still reads a member of this object, although the manager has just let
        // go of the trigger that owns it. Whoever calls detect must hold the conditions until it
        // has returned.
        studio::TriggerMng::getInstance()->removeAll();
        return _holds;
    }

private:
    bool _holds = false;
};

const ObjectFactory::TInfo kFreeingConditionType("TestFreeingCondition", []() -> Ref* {
    auto* condition = new FreeingCondition();
    condition->autorelease();
    return condition;
});

// The trigger and its conditions outlive the asking and the run that a condition freeing them
// started: what it took away is neither asked nor run.
TEST_F(SceneComponentTest, AConditionMayFreeItsOwnTrigger)
{
    // Both answers matter: true would lead on to the actions, false to the next condition. After
    // the removal neither may happen, so both rounds expect the same result.
    for (bool holds : {true, false})
    {
        SCOPED_TRACE(holds);
        auto document = parsedJson(std::string(R"({"Triggers": [{"id": 1, "events": [{"id": 7}],
             "conditions": [{"classname": "TestFreeingCondition", "holds": )") +
                                   (holds ? "true" : "false") + R"(},
                            {"classname": "TestRecordingCondition", "holds": true}],
             "actions": [{"classname": "TestCountingAction"}]}]})");
        studio::TriggerMng::getInstance()->parse(*document);
        // The manager alone holds the trigger, the trigger alone its conditions.
        PoolManager::getInstance()->getCurrentPool()->clear();
        CountingAction::runs() = 0;
        RecordingCondition::asked().clear();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("7");
        // The second condition would have added "yes" to the list, so a lone "freeing" proves that
        // it was not asked.
        EXPECT_EQ(RecordingCondition::asked(), std::vector<std::string>{"freeing"});
        EXPECT_EQ(CountingAction::runs(), 0);
        // The next round parses the same ids again and needs a manager that starts empty.
        studio::TriggerMng::destroyInstance();
    }
}

TEST_F(SceneComponentTest, BinaryTriggerSectionsBecomeJsonTheScriptsCanRead)
{
    auto item = [](std::vector<N> attributes) { return N::object("Item", std::move(attributes)); };
    // Each item tries one kind of value: a whole number, a fraction, a text, a fraction with no
    // exact float, a whole number beyond float precision, two that are not finite, and an
    // attribute of type P.
    const N section = N::array(
        "Triggers",
        {N::object("Trigger",
                   {csbNumber("id", "7"),
                    N::array("events", {N::object("Event", {csbNumber("id", "3")})}),
                    N::array("actions",
                             {N::object("Action",
                                        {csbText("classname", "Act"),
                                         N::array("dataitems",
                                                  {item({csbText("key", "a"), csbNumber("value", "3")}),
                                                   item({csbText("key", "b"), csbNumber("value", "2.5")}),
                                                   item({csbText("key", "c"), csbText("value", "text")}),
                                                   item({csbText("key", "d"), csbNumber("value", "0.1")}),
                                                   item({csbText("key", "e"), csbNumber("value", "16777217")}),
                                                   item({csbText("key", "f"), csbNumber("value", "nan")}),
                                                   item({csbText("key", "g"), csbNumber("value", "inf")}),
                                                   item({csbText("key", "h"), CsbTreeNode::attribute("value", 'P', "1")})})})})})});
    LoadedCsb binary(N::object("Scene", {section}));
    rapidjson::Document document;
    // The result is the bare array of triggers. The node names "Triggers", "Trigger" and "Item" do
    // not appear in it, only the attributes and the named arrays, in file order.
    studio::TriggerMng::buildJson(document, binary.loader(), binary.root()->GetChildArray(binary.loader()));
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    ASSERT_TRUE(document.Accept(writer));
    // Whole numbers are written without a fraction. 0.1 passes through a float, and that float
    // widened to a double prints as 0.10000000149011612. 16777217 is 2^24 + 1, which a float would
    // round to 16777216, so whole numbers must not take that way. JSON has no spelling for NaN or
    // infinity, so "f" and "g" keep their key and lose their value, as does "h".
    EXPECT_STREQ(buffer.GetString(),
                 R"([{"id":7,"events":[{"id":3}],"actions":[{"classname":"Act","dataitems":[)"
                 R"({"key":"a","value":3},{"key":"b","value":2.5},{"key":"c","value":"text"},)"
                 R"({"key":"d","value":0.10000000149011612},{"key":"e","value":16777217},{"key":"f"},{"key":"g"},)"
                 R"({"key":"h"}]}]}])");
}

// Bytes a scene file may hold that are no UTF-8: stray, overlong, a surrogate, cut short.
TEST_F(SceneComponentTest, TriggerTextsHandedToScriptsAreWellFormedUtf8)
{
    const std::string illFormed = "\xFF\xFE|\xC0\x80|\xED\xA0\x80|\xE2\x82";
    // One replacement character stands for each stray byte, two in the first group, and for each
    // byte of the overlong form, two in the second. The surrogate's three bytes and the cut-short
    // sequence's two become one each.
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD";
    // Well-formed sequences of two, three and four bytes, then the replacement character itself,
    // all of which must pass unchanged. Where this follows the ill-formed text, it comes right
    // after the cut-short sequence, so its first byte must not be swallowed as part of that.
    const std::string kept = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD";
    // Installed before the parsing, because with a script engine present the triggers reach it as
    // JSON text, and this engine stores each text it is given.
    RecordingScriptEngine* engine = RecordingScriptEngine::install();
    auto json = parsedJson("{\"Triggers\": [{\"id\": 1, \"actions\": [{\"classname\": \"" + illFormed + kept +
                           "\", \"dataitems\": [{\"key\": \"" + illFormed + "\", \"value\": 1}]}]}]}");
    studio::TriggerMng::getInstance()->parse(*json);
    const N binaryScene = csbScene({}, {}, {},
                                   {N::object("Trigger", {csbNumber("id", "1"),
                                                          N::array("actions", {N::object("Action", {csbText("classname", illFormed + kept)})})})});
    LoadedCsb binary(binaryScene);
    // The binary form passes the scene root's children with their count. The text the script sees
    // is nevertheless the trigger array alone, as with JSON.
    studio::TriggerMng::getInstance()->parse(binary.loader(), binary.root()->GetChildArray(binary.loader()),
                                             binary.root()->GetChildNum());
    const std::vector<std::string> expected = {
        R"([{"id":1,"actions":[{"classname":")" + replaced + kept + R"(","dataitems":[{"key":")" + replaced +
            R"(","value":1}]}]}])",
        R"([{"id":1,"actions":[{"classname":")" + replaced + kept + R"("}]}])"};
    // One text per parse call, in the order of the calls: JSON first, then binary.
    EXPECT_EQ(engine->texts, expected);
    RecordingScriptEngine::uninstall();
    studio::TriggerMng::destroyInstance();
}

} // namespace
} // namespace tesmo::test

namespace tesmo::test
{
namespace
{

TEST_F(SceneComponentTest, RenderComponentsHoldANodeOnlyForFilesTheyLoad)
{
    writeImage("hero.png", 4, 4);
    writeText("layout.txt", "not a layout");
    // The same image outside the resource folders.
    writeOutside("hero.png", "");
    // A real image takes the place of the empty file written above, so a refusal of the outside
    // paths comes from where they lead and not from what they hold.
    writeImage("../" + outsideName() + "/hero.png", 4, 4);
    const std::string outsideImage = (outsideFolder() / "hero.png").string();
    struct Case
    {
        std::string component;
        bool loads;
    };
    // hero.png is a loadable image, so each failing case that names it fails for its class, its
    // place, its resource type or its need of a sheet.
    const Case cases[] = {
        {jsonComponent("CCSprite", "hero.png"), true},
        {jsonComponent("CCSprite", "hero.jpg"), false},         // neither ".png" nor ".pvr.ccz"
        {jsonComponent("CCSprite", "missing.png"), false},      // nothing loads: no node
        {jsonComponent("CCSprite", outsideImage), false},       // outside the resource folders
        {jsonComponent("CCSprite", "../" + outsideName() + "/hero.png"), false},
        {jsonComponent("CCSprite", "hero.png", 2), false},      // resource type 2
        {jsonComponent("CCSprite", "hero.png", 1), false},      // a sheet frame needs a sheet
        {jsonComponent("CCTMXTiledMap", "hero.png"), false},
        {jsonComponent("CCParticleSystemQuad", "hero.png"), false},
        {jsonComponent("GUIComponent", "layout.txt"), false},
        {jsonComponent("CCArmature", "hero.png"), false},
        {jsonComponent("CCUnknown", "hero.png"), false},
        {R"({"classname": "CCSprite"})", false},                 // no "fileData"
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.component);
        auto document = parsedJson(c.component);
        studio::SerializeRecord record{document.get(), nullptr, nullptr};
        studio::ComRender* render = studio::ComRender::create();
        EXPECT_EQ(render->serialize(&record), c.loads);
        // The return value and the node must agree: a component that reports failure holds no
        // node, not even an empty one.
        EXPECT_EQ(render->getNode() != nullptr, c.loads);
    }
    // Its node follows the owner on and off stage.
    auto document = parsedJson(jsonComponent("CCSprite", "hero.png"));
    studio::SerializeRecord record{document.get(), nullptr, nullptr};
    studio::ComRender* render = studio::ComRender::create();
    ASSERT_TRUE(render->serialize(&record));
    Node* owner = Node::create();
    owner->addComponent(render);
    // Adding the component made its node a child of the owner, without any addChild call here.
    EXPECT_EQ(render->getNode()->getParent(), owner);
    // Removal detaches the node, but the component goes on holding it, which is why getNode can
    // still be asked for its parent on the next line.
    owner->removeComponent(render->getName());
    EXPECT_EQ(render->getNode()->getParent(), nullptr);
}

} // namespace
} // namespace tesmo::test
