/*
 * Sets a sprite's horizontal flip to a stored flag, whatever the time passed in. The reverse sets
 * the opposite flag; it does not restore what the sprite had before.
 */
#include "actions/FlipX.h"

#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

FlipX* FlipX::create(bool flipX)
{
    auto* action = new FlipX();
    action->_flipX = flipX;
    action->autorelease();
    return action;
}

FlipX* FlipX::clone() const
{
    return create(_flipX);
}

FlipX* FlipX::reverse() const
{
    return create(!_flipX);
}

void FlipX::update(float /*time*/)
{
    if (!isRunningOnStartTarget())
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedX(_flipX);
}

} // namespace tesmo
