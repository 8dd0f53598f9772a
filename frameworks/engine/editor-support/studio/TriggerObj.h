#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/studio/BaseTriggerAction.h"
#include "editor-support/studio/BaseTriggerCondition.h"

#include <rapidjson/document.h>

namespace tesmo
{
class EventListenerCustom;
}

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// A native trigger of a scene: it listens for custom events named by number and, when one comes
// and one of its conditions holds, runs its actions.
class TriggerObj : public tesmo::Ref
{
public:
    static TriggerObj* create();

    TriggerObj() = default;
    ~TriggerObj() override;

    virtual bool init();
    // True when disabled or without conditions, else whether some condition holds (asked in
    // order, stopping at the first that does).
    virtual bool detect();
    // Runs every action in order while enabled.
    virtual void done();
    // Lets go of the conditions and actions and takes its listeners off the dispatcher.
    virtual void removeAll();
    virtual void serialize(const rapidjson::Value& value);
    virtual void serialize(CsbLoader* loader, const stExpCsbNode* node);

    unsigned int getId() const { return _id; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

private:
    void listenTo(int eventId);
    void onEvent();

    tesmo::Vector<BaseTriggerCondition*> _cons;
    tesmo::Vector<BaseTriggerAction*> _acts;
    unsigned int _id = static_cast<unsigned int>(-1);
    bool _enabled = true;
    tesmo::Vector<tesmo::EventListenerCustom*> _listeners;
};

} // namespace studio
