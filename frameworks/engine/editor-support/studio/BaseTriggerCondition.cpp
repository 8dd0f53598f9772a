/*
 * Supplies the default bodies of a trigger condition: init succeeds, detect holds, and the rest do
 * nothing until overridden.
 */
#include "editor-support/studio/BaseTriggerCondition.h"

namespace studio
{

bool BaseTriggerCondition::init()
{
    return true;
}

bool BaseTriggerCondition::detect()
{
    return true;
}

void BaseTriggerCondition::serialize(const rapidjson::Value& /*value*/)
{
}

void BaseTriggerCondition::serialize(CsbLoader* /*loader*/, const stExpCsbNode* /*node*/)
{
}

void BaseTriggerCondition::removeAll()
{
}

} // namespace studio
