#include "actions/Action.h"

#include <cstdio>

namespace tesmo
{

std::string Action::description() const
{
    char text[32];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
    _startTarget = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

} // namespace tesmo
