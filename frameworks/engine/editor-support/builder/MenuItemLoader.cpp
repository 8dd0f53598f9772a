/*
 * Applies what menu items have in common: the callback and the enabled switch. A callback arrives
 * as a target with a member function, already resolved by NodeLoader, and is wrapped in a closure
 * that the item calls later.
 */
#include "editor-support/builder/MenuItemLoader.h"

#include "core/KeepAlive.h"
#include "core/WeakRef.h"
#include "sprites-text-menus/MenuItem.h"

#include <cstring>

namespace builder
{

void MenuItemLoader::bindMenuCallback(tesmo::MenuItem* item, const BlockData& block)
{
    // The closure holds the target weakly, so the item does not extend the target's life; once the
    // target is gone, a call does nothing.
    tesmo::WeakRef<tesmo::Ref> target(block.target);
    const SEL_MenuHandler handler = block.selMenuHandler;
    item->setCallback(
        [target, handler](tesmo::Ref* sender)
        {
            if (tesmo::Ref* object = target.get())
            {
                // Holds the target during the call, since the handler may drop other references to
                // it.
                tesmo::KeepAlive keep(object);
                (object->*handler)(sender);
            }
        });
}

void MenuItemLoader::onHandlePropTypeBlock(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           BlockData* blockData, CCBReader* reader)
{
    if (std::strcmp(propertyName, "block") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::MenuItem*>(node))
        {
            // Null means that no callback was resolved; the item's callback is then left as it is.
            if (blockData != nullptr)
                bindMenuCallback(target, *blockData);
        }
    }
    else
        NodeLoader::onHandlePropTypeBlock(node, parent, propertyName, blockData, reader);
}

void MenuItemLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           bool check, CCBReader* reader)
{
    if (std::strcmp(propertyName, "isEnabled") == 0)
    {
        // The cast guards against a node that is no menu item.
        if (auto* target = dynamic_cast<tesmo::MenuItem*>(node))
            target->setEnabled(check);
    }
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

} // namespace builder
