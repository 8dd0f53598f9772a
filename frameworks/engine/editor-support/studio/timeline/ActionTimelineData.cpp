/*
 * Creates the autoreleased tag holder; a node must retain it as user object for ActionTimeline to
 * find its tag.
 */
#include "editor-support/studio/timeline/ActionTimelineData.h"

namespace studio::timeline
{

ActionTimelineData* ActionTimelineData::create(int actionTag)
{
    auto* data = new ActionTimelineData();
    data->init(actionTag);
    data->autorelease();
    return data;
}

bool ActionTimelineData::init(int actionTag)
{
    _actionTag = actionTag;
    return true;
}

} // namespace studio::timeline
