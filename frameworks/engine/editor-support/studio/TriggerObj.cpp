/*
 * Builds native triggers from JSON or binary scene data and runs them. Each serialize overload
 * fills in the id, the conditions and the actions, and registers a listener per event id. From
 * then on an event goes through onEvent to detect and, if that answers true, to done. The
 * listeners hold a plain pointer to their trigger, so removeAll must take them off the dispatcher
 * before the trigger dies; the destructor sees to that.
 */
#include "editor-support/studio/TriggerObj.h"

#include "core/EventListenerCustom.h"
#include "core/KeepAlive.h"
#include "core/ObjectFactory.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/ValueTexts.h"

#include <string>

namespace studio
{

namespace
{

constexpr int kTriggerListenerPriority = 1;

template<class Part>
Part* createPart(const char* className)
{
    if (className == nullptr || *className == '\0')
        return nullptr;
    tesmo::Ref* object = tesmo::ObjectFactory::getInstance()->createObject(className);
    // A null object stays null through the cast and an object of another kind becomes null, so the
    // callers need one check for both and skip that entry.
    return dynamic_cast<Part*>(object);
}

// The conditions or actions of a JSON trigger, each created by its "classname".
template<class Part>
void readJsonParts(const rapidjson::Value& value, const char* key, tesmo::Vector<Part*>& parts)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    const int count = json.getArrayCount_json(value, key);
    const rapidjson::Value& list = json.getSubDictionary_json(value, key);
    for (int i = 0; i < count; ++i)
    {
        const rapidjson::Value& entry = json.getSubDictionary_json(list, i);
        Part* part = createPart<Part>(json.getStringValue_json(entry, "classname"));
        if (part == nullptr)
            continue;
        // The settings are read before init, so init can rely on them. The part joins the list
        // only after both.
        part->serialize(entry);
        part->init();
        parts.pushBack(part);
    }
}

// The same from a binary section: an entry's first attribute names the class, the others are its
// settings.
template<class Part>
void readBinaryParts(CsbLoader* loader, const stExpCsbNode* list, tesmo::Vector<Part*>& parts)
{
    for (const stExpCsbNode& entry : csbChildren(list, loader))
    {
        const stExpCsbNode* classChild = csbChildAt(&entry, loader, 0);
        if (classChild == nullptr)
            continue;
        Part* part = createPart<Part>(csbValue(*classChild, loader));
        if (part == nullptr)
            continue;
        // Child 0 was the class name, so the settings handed over start at child 1.
        part->serialize(loader, csbChildAt(&entry, loader, 1));
        part->init();
        parts.pushBack(part);
    }
}

} // namespace

// The trigger returned is autoreleased: a caller that wants to keep it must retain it.
TriggerObj* TriggerObj::create()
{
    auto* trigger = new TriggerObj();
    if (trigger->init())
    {
        trigger->autorelease();
        return trigger;
    }
    delete trigger;
    return nullptr;
}

TriggerObj::~TriggerObj()
{
    // In a destructor a virtual call resolves to this class, so this version runs even when the
    // object was of a derived class.
    removeAll();
}

bool TriggerObj::init()
{
    return true;
}

bool TriggerObj::detect()
{
    if (!_enabled || _cons.empty())
        return true;
    // A condition may take conditions or the whole trigger away: the list is read afresh after
    // each, and the condition asked is held until it answers.
    for (size_t i = 0; i < _cons.size(); ++i)
    {
        BaseTriggerCondition* condition = _cons.at(i);
        tesmo::KeepAlive keep(condition);
        if (condition->detect())
            return true;
    }
    // Also reached when a condition empties the list and answers false: the actions then do not
    // run, although a list empty from the start counts as true.
    return false;
}

void TriggerObj::done()
{
    if (!_enabled)
        return;
    // A copy: an action may change the trigger.
    const tesmo::Vector<BaseTriggerAction*> actions = _acts;
    // The enabled flag was tested once above, so an action that disables the trigger does not stop
    // the actions after it.
    for (BaseTriggerAction* action : actions)
        action->done();
}

// Conditions and actions get their own removeAll while the lists still hold them, and the lists
// are cleared last. A second call finds the lists empty and does nothing, so calling it by hand
// before the destructor is fine. The id and the enabled flag stay as they are.
void TriggerObj::removeAll()
{
    for (BaseTriggerCondition* condition : _cons)
        condition->removeAll();
    for (BaseTriggerAction* action : _acts)
        action->removeAll();
    // The static call also works once the manager is gone, which matters when a trigger outlives
    // it.
    for (tesmo::EventListenerCustom* listener : _listeners)
        TriggerMng::removeTriggerListener(listener);
    _cons.clear();
    _acts.clear();
    _listeners.clear();
}

void TriggerObj::onEvent()
{
    // An action may remove every trigger, this one among them.
    tesmo::KeepAlive keep(this);
    if (detect())
        done();
}

// The event name is the id in decimal, so id 7 listens for "7", and a sender must use the same
// text. A negative id registers nothing; an id listed twice gets two listeners.
void TriggerObj::listenTo(int eventId)
{
    if (eventId < 0)
        return;
    // The lambda captures this without retaining it. The listener is kept in _listeners so that
    // removeAll can find it again.
    auto* listener = tesmo::EventListenerCustom::create(std::to_string(eventId),
                                                        [this](tesmo::EventCustom* /*event*/) { onEvent(); });
    _listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, kTriggerListenerPriority);
}

void TriggerObj::serialize(const rapidjson::Value& value)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    // A negative id wraps around: -1 becomes 4294967295, the value _id has before anything is
    // read.
    _id = static_cast<unsigned int>(json.getIntValue_json(value, "id"));
    readJsonParts(value, "conditions", _cons);
    readJsonParts(value, "actions", _acts);
    const int count = json.getArrayCount_json(value, "events");
    const rapidjson::Value& events = json.getSubDictionary_json(value, "events");
    for (int i = 0; i < count; ++i)
        listenTo(json.getIntValue_json(json.getSubDictionary_json(events, i), "id"));
}

// Children are matched by name, so their order in the section does not matter and unknown names
// are passed over. Parts and listeners are added to those already there, not put in their place.
void TriggerObj::serialize(CsbLoader* loader, const stExpCsbNode* node)
{
    for (const stExpCsbNode& child : csbChildren(node, loader))
    {
        const char* name = csbName(child, loader);
        if (std::string(name) == "id")
        {
            _id = static_cast<unsigned int>(intFromText(csbValue(child, loader)));
        }
        else if (std::string(name) == "conditions")
        {
            readBinaryParts(loader, &child, _cons);
        }
        else if (std::string(name) == "actions")
        {
            readBinaryParts(loader, &child, _acts);
        }
        else if (std::string(name) == "events")
        {
            for (const stExpCsbNode& event : csbChildren(&child, loader))
            {
                // The event id is taken by position, from the first child of the entry, whatever
                // that child is called.
                const stExpCsbNode* idChild = csbChildAt(&event, loader, 0);
                if (idChild != nullptr)
                    listenTo(intFromText(csbValue(*idChild, loader)));
            }
        }
    }
}

} // namespace studio
