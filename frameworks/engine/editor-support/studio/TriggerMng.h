#pragma once

#include "core/Ref.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

namespace tesmo
{
class EventDispatcher;
class EventListener;
} // namespace tesmo

namespace studio
{

class CsbLoader;
class stExpCsbNode;
class TriggerObj;

// The triggers of the scenes read. With a script engine the whole trigger section goes to the
// scripts as one compact JSON text ("__onParseConfig" with type 1); without one, native triggers
// are built and filed by id.
class TriggerMng
{
public:
    static TriggerMng* getInstance();
    // Deletes the manager; asked for while the manager hands a section to the scripts, it takes
    // effect once that returns.
    static void destroyInstance();
    static const char* triggerMngVersion();

    virtual ~TriggerMng();

    TriggerMng(const TriggerMng&) = delete;
    TriggerMng& operator=(const TriggerMng&) = delete;

    // The "Triggers" array of a JSON scene.
    void parse(const rapidjson::Value& root);
    // The trigger section of a binary scene: child 13 of its root's children.
    void parse(CsbLoader* loader, const stExpCsbNode* rootChildren, int rootChildCount);
    // The JSON array of the binary trigger section, as scripts receive it.
    static void buildJson(rapidjson::Document& document, CsbLoader* loader, const stExpCsbNode* section);

    TriggerObj* getTriggerObj(unsigned int id) const;
    // Takes down and lets go of every native trigger.
    void removeAll();

    void addEventListenerWithFixedPriority(tesmo::EventListener* listener, int fixedPriority);
    void removeEventListener(tesmo::EventListener* listener);
    // Through the manager while it lives, else straight off the Director's dispatcher.
    static void removeTriggerListener(tesmo::EventListener* listener);

private:
    TriggerMng();

    // Files the trigger under its id; one whose id is taken is taken down and dropped.
    void file(TriggerObj* trigger);
    void handToScripts(const std::string& text);

    std::unordered_map<unsigned int, TriggerObj*> _triggerObjs;
    tesmo::EventDispatcher* _eventDispatcher = nullptr;
    int _handing = 0;
    bool _destroyWhenReturned = false;
};

} // namespace studio
