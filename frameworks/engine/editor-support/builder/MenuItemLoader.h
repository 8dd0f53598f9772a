#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace tesmo
{
class MenuItem;
}

namespace builder
{

// The menu item properties of the item loaders.
class MenuItemLoader : public NodeLoader
{
public:
    ~MenuItemLoader() override = default;

protected:
    void onHandlePropTypeBlock(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                               BlockData* blockData, CCBReader* reader) override;
    void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;

private:
    // The item calls the handler on the target while the target lives.
    static void bindMenuCallback(tesmo::MenuItem* item, const BlockData& block);
};

} // namespace builder
