/*
 * Supplies the default bodies of a trigger action: init reports success and the others do nothing.
 */
#include "editor-support/studio/BaseTriggerAction.h"

namespace studio
{

bool BaseTriggerAction::init()
{
    return true;
}

void BaseTriggerAction::done()
{
}

void BaseTriggerAction::serialize(const rapidjson::Value& /*value*/)
{
}

void BaseTriggerAction::serialize(CsbLoader* /*loader*/, const stExpCsbNode* /*node*/)
{
}

void BaseTriggerAction::removeAll()
{
}

} // namespace studio
