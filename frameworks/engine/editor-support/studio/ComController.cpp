/*
 * Supplies a factory-made controller component whose one effect on the scene is to schedule its
 * owner for updates on entering the stage; its own update and onExit have empty bodies.
 */
#include "editor-support/studio/ComController.h"

#include "core/Node.h"

namespace studio
{

tesmo::ObjectFactory::TInfo ComController::Type("ComController", &ComController::createInstance);

ComController::ComController()
{
    _name = "CCComController";
}

ComController* ComController::create()
{
    auto* component = new ComController();
    if (component->init())
    {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

tesmo::Ref* ComController::createInstance()
{
    return create();
}

bool ComController::init()
{
    return true;
}

void ComController::onEnter()
{
    // A component that has no owner enters without scheduling anything.
    if (_owner != nullptr)
        _owner->scheduleUpdate();
}

void ComController::onExit()
{
}

void ComController::update(float /*delta*/)
{
}

bool ComController::isEnabled() const
{
    return _enabled;
}

void ComController::setEnabled(bool enabled)
{
    _enabled = enabled;
}

} // namespace studio
