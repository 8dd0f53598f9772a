#pragma once

#include "core/Ref.h"

namespace studio::timeline
{

// A node's user object naming the timelines that animate it: the action tag.
class ActionTimelineData : public tesmo::Ref
{
public:
    static ActionTimelineData* create(int actionTag);
    ActionTimelineData() = default;

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual bool init(int actionTag);

private:
    int _actionTag = 0;
};

} // namespace studio::timeline
