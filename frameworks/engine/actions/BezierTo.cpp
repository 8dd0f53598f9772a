/*
 * Keeps an absolute curve in _toConfig and turns it into offsets in _config at each start; the
 * inherited update then does the moving.
 */
#include "actions/BezierTo.h"

namespace tesmo
{

BezierTo* BezierTo::create(float duration, const ccBezierConfig& config)
{
    auto* action = new BezierTo();
    action->initWithDuration(duration, config);
    action->_toConfig = config;
    action->autorelease();
    return action;
}

BezierTo* BezierTo::clone() const
{
    return create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const
{
    return nullptr;
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    if (target == nullptr)
        return;
    const Vec2 position = target->getPosition();
    // Taken from _toConfig rather than from the last _config, so a restart elsewhere keeps its
    // destination: end 100 from 30 gives 70.
    _config.endPosition = _toConfig.endPosition - position;
    _config.controlPoint_1 = _toConfig.controlPoint_1 - position;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - position;
}

} // namespace tesmo
