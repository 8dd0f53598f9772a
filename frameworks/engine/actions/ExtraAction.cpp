/*
 * Makes autoreleased actions whose update and step have empty bodies; with no state to copy, clone
 * and reverse both return a fresh one.
 */
#include "actions/ExtraAction.h"

namespace tesmo
{

ExtraAction* ExtraAction::create()
{
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

void ExtraAction::update(float /*time*/) {}

void ExtraAction::step(float /*dt*/) {}

} // namespace tesmo
