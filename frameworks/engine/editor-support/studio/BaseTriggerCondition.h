#pragma once

#include "core/Ref.h"

#include <rapidjson/document.h>

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// The base of the trigger conditions that scene files name by class: the concrete classes register
// with the ObjectFactory under those names.
class BaseTriggerCondition : public tesmo::Ref
{
public:
    BaseTriggerCondition() = default;
    ~BaseTriggerCondition() override = default;

    virtual bool init();
    // Whether the condition holds; true here.
    virtual bool detect();
    // Reads the entry's settings (its "dataitems").
    virtual void serialize(const rapidjson::Value& value);
    // Reads the entry's attributes from its second on; null when it has none.
    virtual void serialize(CsbLoader* loader, const stExpCsbNode* node);
    // Lets go of whatever it listens to.
    virtual void removeAll();
};

} // namespace studio
