/*
 * Detaches the target from its parent when updated, whatever the progress; clone and reverse both
 * give a new action with the same cleanup flag, so a reversed removal still removes.
 */
#include "actions/RemoveSelf.h"

#include "core/Node.h"

namespace tesmo
{

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* action = new RemoveSelf();
    action->_isNeedCleanUp = cleanup;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::reverse() const
{
    return create(_isNeedCleanUp);
}

void RemoveSelf::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

} // namespace tesmo
