#include "renderer/GroupCommand.h"

#include "core/Director.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

namespace tesmo
{

namespace
{

GroupCommandManager* directorsManager()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer != nullptr ? renderer->getGroupCommandManager() : nullptr;
}

} // namespace

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    _manager = directorsManager();
    if (_manager != nullptr)
    {
        _manager->retain();
        _renderQueueID = _manager->getGroupID();
    }
}

GroupCommand::~GroupCommand()
{
    // The manager is held, not looked up: a director shut down before this command
    // must not be created again here.
    if (_manager != nullptr)
    {
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    GroupCommandManager* current = directorsManager();
    if (_manager != nullptr)
        _manager->releaseGroupID(_renderQueueID);
    if (current != _manager)
    {
        // A new director came with a new renderer: take a queue there.
        if (current != nullptr)
            current->retain();
        if (_manager != nullptr)
            _manager->release();
        _manager = current;
    }
    _renderQueueID = _manager != nullptr ? _manager->getGroupID() : -1;
}

} // namespace tesmo
