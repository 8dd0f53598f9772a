/*
 * Sets a sprite's vertical flip to a stored flag, whatever the time passed in. The reverse sets
 * the opposite flag; it does not restore what the sprite had before.
 */
#include "actions/FlipY.h"

#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

FlipY* FlipY::create(bool flipY)
{
    auto* action = new FlipY();
    action->_flipY = flipY;
    action->autorelease();
    return action;
}

FlipY* FlipY::clone() const
{
    return create(_flipY);
}

FlipY* FlipY::reverse() const
{
    return create(!_flipY);
}

void FlipY::update(float /*time*/)
{
    if (!isRunningOnStartTarget())
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedY(_flipY);
}

} // namespace tesmo
