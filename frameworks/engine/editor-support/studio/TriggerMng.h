#pragma once

#include "core/Ref.h"
#include "editor-support/studio/ArmatureMovementDispatcher.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace tesmo
{
class EventDispatcher;
class EventListener;
} // namespace tesmo

namespace studio
{

class Armature;
class CsbLoader;
class stExpCsbNode;
class TriggerObj;

// The triggers of the scenes read. With a script engine the whole trigger section goes to the
// scripts as one compact JSON text ("__onParseConfig" with type 1), its strings made well-formed
// UTF-8 (ill-formed bytes become U+FFFD); without one, native triggers are built and filed by id.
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

    // Movement events of the armature reach the target's selector until removed; null arguments
    // add nothing. The armature and the target are held weakly: either may die while registered.
    void addArmatureMovementCallBack(Armature* armature, tesmo::Ref* target, MovementEventSelector selector);
    void removeArmatureMovementCallBack(Armature* armature, tesmo::Ref* target, MovementEventSelector selector);
    // Drops the armature's dispatcher with every callback on it.
    void removeArmatureAllMovementCallBack(Armature* armature);
    void removeAllArmatureMovementCallBack();
    // The dispatcher of a living armature, or null.
    ArmatureMovementDispatcher* getArmatureMovementDispatcher(Armature* armature);

    void addEventListenerWithFixedPriority(tesmo::EventListener* listener, int fixedPriority);
    void removeEventListener(tesmo::EventListener* listener);
    // Through the manager while it lives, else straight off the Director's dispatcher.
    static void removeTriggerListener(tesmo::EventListener* listener);

private:
    TriggerMng();

    // Files the trigger under its id; one whose id is taken is taken down and dropped.
    void file(TriggerObj* trigger);
    void handToScripts(const std::string& text);
    // Forgets the dispatchers of armatures that died: a new armature may have a dead one's address.
    void dropDeadArmatures();

    std::unordered_map<unsigned int, TriggerObj*> _triggerObjs;
    std::unordered_map<Armature*, std::unique_ptr<ArmatureMovementDispatcher>> _movementDispatchers;
    tesmo::EventDispatcher* _eventDispatcher = nullptr;
    int _handing = 0;
    bool _destroyWhenReturned = false;
};

} // namespace studio
