/*
 * Takes a scene's triggers from JSON or from a binary document. With a script engine present they
 * are handed to it as compact JSON text, which for a binary scene is first rebuilt from the nodes;
 * without one they become TriggerObj instances kept by id. The manager also owns the movement
 * dispatchers of armatures and passes event listeners on to the dispatcher it retained when it was
 * made. A request to destroy it while scripts are being called is put off until the outermost call
 * returns.
 */
#include "editor-support/studio/TriggerMng.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/Utf8Decoding.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/TriggerObj.h"
#include "editor-support/studio/ValueTexts.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace studio
{

namespace
{

TriggerMng* s_sharedTriggerMng = nullptr;

// Binary triggers are found by position, not by name: the child at index 13, so a root needs at
// least 14 children.
constexpr int kTriggerSectionPosition = 13;

tesmo::ScriptEngineProtocol* scriptEngine()
{
    return tesmo::ScriptEngineManager::getInstance()->getScriptEngine();
}

using Allocator = rapidjson::Document::AllocatorType;

// Copies the characters into the allocator, so the value does not depend on the loader's strings.
// The text must not be null and must end in a NUL.
rapidjson::Value text(const char* value, Allocator& allocator)
{
    rapidjson::Value member;
    member.SetString(value, static_cast<rapidjson::SizeType>(std::strlen(value)), allocator);
    return member;
}

// The name is copied as well, and rapidjson moves the value in, leaving the caller's one null.
void addMember(rapidjson::Value& object, const char* name, rapidjson::Value&& value, Allocator& allocator)
{
    object.AddMember(text(name, allocator), value, allocator);
}

// A number attribute as the editor meant it: the integer when the text is one, else its float;
// nothing for a value that is not finite (JSON has no form for it).
bool numberValue(const char* numberText, rapidjson::Value& value)
{
    const double wide = doubleFromText(numberText);
    if (!std::isfinite(wide))
        return false;
    const int whole = intFromText(numberText);
    // The text 3 lies within 1e-7 of an integer and is stored as 3. For 2.5 no integer is that
    // close, so it is stored as a double narrowed to float precision first; 0.1 therefore comes
    // out as 0.10000000149011612.
    if (std::fabs(static_cast<double>(whole) - wide) < 1e-7)
        value.SetInt(whole);
    else
        value.SetDouble(static_cast<double>(floatFromDouble(wide)));
    return true;
}

// One data item: its "key" and its "value".
rapidjson::Value dataItem(CsbLoader* loader, const stExpCsbNode& item, Allocator& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    for (const stExpCsbNode& attribute : csbChildren(&item, loader))
    {
        const char* value = csbValue(attribute, loader);
        if (csbNameIs(attribute, loader, "key"))
        {
            addMember(object, "key", text(value, allocator), allocator);
            continue;
        }
        // Any attribute not named key supplies the value, whatever its own name; kinds other than
        // number and string are passed over.
        const int kind = attribute.GetType(loader);
        rapidjson::Value member;
        if (kind == kCsbNumber)
        {
            // A number that is not finite is left out, so the item keeps its key but has no value.
            if (!numberValue(value, member))
                continue;
        }
        else if (kind == kCsbString)
        {
            member = text(value, allocator);
        }
        else
        {
            continue;
        }
        addMember(object, "value", std::move(member), allocator);
    }
    return object;
}

// A condition or an action: its "classname" and "dataitems".
rapidjson::Value partObject(CsbLoader* loader, const stExpCsbNode& entry, Allocator& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    for (const stExpCsbNode& child : csbChildren(&entry, loader))
    {
        if (csbNameIs(child, loader, "classname"))
        {
            addMember(object, "classname", text(csbValue(child, loader), allocator), allocator);
        }
        else if (csbNameIs(child, loader, "dataitems"))
        {
            // A section with no items still gives an empty array; the member is absent only when
            // the section is.
            rapidjson::Value items(rapidjson::kArrayType);
            for (const stExpCsbNode& item : csbChildren(&child, loader))
                items.PushBack(dataItem(loader, item, allocator), allocator);
            addMember(object, "dataitems", std::move(items), allocator);
        }
    }
    return object;
}

rapidjson::Value triggerObject(CsbLoader* loader, const stExpCsbNode& trigger, Allocator& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    for (const stExpCsbNode& child : csbChildren(&trigger, loader))
    {
        const char* name = csbName(child, loader);
        if (std::strcmp(name, "id") == 0)
        {
            rapidjson::Value id;
            id.SetInt(intFromText(csbValue(child, loader)));
            addMember(object, "id", std::move(id), allocator);
        }
        else if (std::strcmp(name, "events") == 0)
        {
            rapidjson::Value events(rapidjson::kArrayType);
            for (const stExpCsbNode& event : csbChildren(&child, loader))
            {
                // The id has to be the event's first child. An event that starts with something
                // else is left out of the array.
                const stExpCsbNode* idChild = csbChildAt(&event, loader, 0);
                if (idChild == nullptr || !csbNameIs(*idChild, loader, "id"))
                    continue;
                rapidjson::Value entry(rapidjson::kObjectType);
                rapidjson::Value id;
                id.SetInt(intFromText(csbValue(*idChild, loader)));
                addMember(entry, "id", std::move(id), allocator);
                events.PushBack(entry, allocator);
            }
            addMember(object, "events", std::move(events), allocator);
        }
        else if (std::strcmp(name, "conditions") == 0 || std::strcmp(name, "actions") == 0)
        {
            // Conditions and actions have the same shape, so one branch builds both and reuses the
            // node's name for the member.
            rapidjson::Value parts(rapidjson::kArrayType);
            for (const stExpCsbNode& entry : csbChildren(&child, loader))
                parts.PushBack(partObject(loader, entry, allocator), allocator);
            addMember(object, name, std::move(parts), allocator);
        }
    }
    return object;
}

// The text with every ill-formed UTF-8 sequence (stray, overlong, surrogate, cut short) replaced
// by U+FFFD.
std::string wellFormedUtf8(const char* text, size_t length)
{
    const std::string_view view(text, length);
    std::string fixed;
    fixed.reserve(length);
    size_t offset = 0;
    while (offset < view.size())
    {
        const size_t start = offset;
        // The decoder moves the offset past what it read. An FF byte between a and b becomes EF BF
        // BD, growing three bytes to five. A genuine U+FFFD also lands here and is written back
        // unchanged.
        if (tesmo::decodeUtf8At(view, offset) == tesmo::kReplacementCharacter)
            fixed += "\xEF\xBF\xBD";
        else
            fixed.append(view.substr(start, offset - start));
    }
    return fixed;
}

// Writes compact JSON whose strings are well-formed UTF-8, as the scripts' JSON readers require,
// whatever bytes the scene file held.
class WellFormedWriter : public rapidjson::Writer<rapidjson::StringBuffer>
{
public:
    using Writer::Writer;

    // Hides the base method rather than overriding it, since rapidjson's handlers are not virtual.
    // It takes effect only where the writer is used by its own type.
    bool String(const Ch* text, rapidjson::SizeType length, bool /*copy*/ = false)
    {
        const std::string fixed = wellFormedUtf8(text, length);
        return Writer::String(fixed.data(), static_cast<rapidjson::SizeType>(fixed.size()), true);
    }
    // Needed beside String because the base Key would call the base String and skip the repair.
    bool Key(const Ch* text, rapidjson::SizeType length, bool /*copy*/ = false)
    {
        const std::string fixed = wellFormedUtf8(text, length);
        return Writer::Key(fixed.data(), static_cast<rapidjson::SizeType>(fixed.size()), true);
    }
};

std::string compactText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    WellFormedWriter writer(buffer);
    // Accept is a template on the handler's type, so it calls the two repairing methods above.
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

TriggerMng* TriggerMng::getInstance()
{
    if (s_sharedTriggerMng == nullptr)
        s_sharedTriggerMng = new TriggerMng();
    return s_sharedTriggerMng;
}

void TriggerMng::destroyInstance()
{
    TriggerMng* manager = s_sharedTriggerMng;
    if (manager == nullptr)
        return;
    // Deleting now would free the manager beneath handToScripts, which still has to lower the
    // count. The flag makes that function finish the job.
    if (manager->_handing > 0)
    {
        manager->_destroyWhenReturned = true;
        return;
    }
    // Cleared before the delete, so code reached from the destructor does not find a manager that
    // is going away.
    s_sharedTriggerMng = nullptr;
    delete manager;
}

const char* TriggerMng::triggerMngVersion()
{
    return "1.0.0.0";
}

TriggerMng::TriggerMng()
{
    // Does not bring a Director into being. If there is none yet, the dispatcher stays null for
    // this manager's whole life and its listener calls do nothing.
    if (tesmo::Director* director = tesmo::Director::getInstanceIfCreated())
        _eventDispatcher = director->getEventDispatcher();
    if (_eventDispatcher != nullptr)
        _eventDispatcher->retain();
}

TriggerMng::~TriggerMng()
{
    // Triggers go first, while the dispatcher is still held and their listeners can be taken off
    // it.
    removeAll();
    removeAllArmatureMovementCallBack();
    if (s_sharedTriggerMng == this)
        s_sharedTriggerMng = nullptr;
    if (_eventDispatcher != nullptr)
        _eventDispatcher->release();
}

void TriggerMng::handToScripts(const std::string& jsonText)
{
    tesmo::ScriptEngineProtocol* engine = scriptEngine();
    if (engine == nullptr)
        return;
    // A count and not a flag, because a script may start another parse from inside this call. The
    // inner return brings 2 down to 1, and only the outer one reaches 0.
    ++_handing;
    engine->parseConfig(tesmo::ScriptEngineProtocol::ConfigType::Studio, jsonText);
    --_handing;
    // The manager may be deleted here, so neither this function nor its callers may touch a member
    // afterwards. Both parse methods return at once.
    if (_handing == 0 && _destroyWhenReturned)
    {
        _destroyWhenReturned = false;
        destroyInstance();
    }
}

void TriggerMng::parse(const rapidjson::Value& root)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    // A missing or empty list ends the parse before the script engine is called.
    const int count = json.getArrayCount_json(root, "Triggers");
    if (count <= 0)
        return;
    const rapidjson::Value& triggers = json.getSubDictionary_json(root, "Triggers");
    if (scriptEngine() != nullptr)
    {
        handToScripts(compactText(triggers));
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        TriggerObj* trigger = TriggerObj::create();
        // Must come before filing, which reads the id that serializing sets.
        trigger->serialize(json.getSubDictionary_json(triggers, i));
        file(trigger);
    }
}

void TriggerMng::parse(CsbLoader* loader, const stExpCsbNode* rootChildren, int rootChildCount)
{
    if (rootChildren == nullptr || rootChildCount <= kTriggerSectionPosition)
        return;
    // The guard above has already shown that this index is within the root's children.
    const stExpCsbNode* section = &rootChildren[kTriggerSectionPosition];
    if (section->GetChildNum() <= 0)
        return;
    if (scriptEngine() != nullptr)
    {
        rapidjson::Document document;
        buildJson(document, loader, section);
        handToScripts(compactText(document));
        return;
    }
    for (const stExpCsbNode& child : csbChildren(section, loader))
    {
        TriggerObj* trigger = TriggerObj::create();
        trigger->serialize(loader, &child);
        file(trigger);
    }
}

void TriggerMng::buildJson(rapidjson::Document& document, CsbLoader* loader, const stExpCsbNode* section)
{
    document.SetArray();
    // Every value built below lives in this document's allocator, so the tree must be written out
    // before the document goes.
    Allocator& allocator = document.GetAllocator();
    for (const stExpCsbNode& trigger : csbChildren(section, loader))
        document.PushBack(triggerObject(loader, trigger, allocator), allocator);
}

void TriggerMng::file(TriggerObj* trigger)
{
    // The first trigger with an id wins. If two carry id 7, the second loses its listeners and is
    // never retained.
    if (_triggerObjs.count(trigger->getId()) != 0)
    {
        // Its listeners would call a trigger that is gone.
        trigger->removeAll();
        return;
    }
    // This reference belongs to the map and is given back in removeAll.
    trigger->retain();
    _triggerObjs.emplace(trigger->getId(), trigger);
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const
{
    auto found = _triggerObjs.find(id);
    return found != _triggerObjs.end() ? found->second : nullptr;
}

void TriggerMng::removeAll()
{
    // The map is emptied before any trigger is touched, so a lookup or filing made during the
    // removal does not disturb the loop.
    auto triggers = std::move(_triggerObjs);
    _triggerObjs.clear();
    for (auto& [id, trigger] : triggers)
    {
        trigger->removeAll();
        trigger->release();
    }
}

void TriggerMng::dropDeadArmatures()
{
    // An entry is dropped once its dispatcher no longer names the armature it is filed under.
    // Otherwise a new armature at a reused address would inherit the old one's callbacks.
    std::erase_if(_movementDispatchers, [](const auto& entry) { return entry.second->getArmature() != entry.first; });
}

ArmatureMovementDispatcher* TriggerMng::getArmatureMovementDispatcher(Armature* armature)
{
    // Every lookup by this method clears stale entries first, which also covers adding and
    // removing callbacks.
    dropDeadArmatures();
    auto found = _movementDispatchers.find(armature);
    return found != _movementDispatchers.end() ? found->second.get() : nullptr;
}

void TriggerMng::addArmatureMovementCallBack(Armature* armature, tesmo::Ref* target, MovementEventSelector selector)
{
    if (armature == nullptr || target == nullptr || selector == nullptr)
        return;
    ArmatureMovementDispatcher* dispatcher = getArmatureMovementDispatcher(armature);
    if (dispatcher == nullptr)
    {
        auto made = std::make_unique<ArmatureMovementDispatcher>(armature);
        // Taken before ownership moves into the map. The pointer stays good because the map holds
        // the dispatcher by unique_ptr and does not move the object itself.
        dispatcher = made.get();
        _movementDispatchers.emplace(armature, std::move(made));
    }
    dispatcher->addAnimationEventCallBack(target, selector);
}

void TriggerMng::removeArmatureMovementCallBack(Armature* armature, tesmo::Ref* target, MovementEventSelector selector)
{
    // Only the callback goes; the dispatcher stays filed even if this was its last one.
    if (ArmatureMovementDispatcher* dispatcher = getArmatureMovementDispatcher(armature))
        dispatcher->removeAnimationEventCallBack(target, selector);
}

void TriggerMng::removeArmatureAllMovementCallBack(Armature* armature)
{
    if (armature == nullptr)
        return;
    // Taken out of the map before it is deleted: nothing reaches a half-removed entry.
    auto found = _movementDispatchers.find(armature);
    if (found == _movementDispatchers.end())
        return;
    // Ownership sits in this local until the function ends, so the dispatcher is destroyed after
    // the erase.
    std::unique_ptr<ArmatureMovementDispatcher> dispatcher = std::move(found->second);
    _movementDispatchers.erase(found);
}

void TriggerMng::removeAllArmatureMovementCallBack()
{
    // The dispatchers die with this local at the end, when the member map is already empty.
    auto dispatchers = std::move(_movementDispatchers);
    _movementDispatchers.clear();
}

void TriggerMng::addEventListenerWithFixedPriority(tesmo::EventListener* listener, int fixedPriority)
{
    // Without a dispatcher the listener is not registered anywhere, and the caller is not told.
    if (_eventDispatcher != nullptr)
        _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
}

void TriggerMng::removeEventListener(tesmo::EventListener* listener)
{
    if (_eventDispatcher != nullptr)
        _eventDispatcher->removeEventListener(listener);
}

void TriggerMng::removeTriggerListener(tesmo::EventListener* listener)
{
    // Static and free of getInstance, so dropping a listener late does not create a manager. While
    // a shared one exists its retained dispatcher is used; otherwise the Director's, if there is a
    // Director.
    if (s_sharedTriggerMng != nullptr)
    {
        s_sharedTriggerMng->removeEventListener(listener);
        return;
    }
    if (tesmo::Director* director = tesmo::Director::getInstanceIfCreated())
        director->getEventDispatcher()->removeEventListener(listener);
}

} // namespace studio
