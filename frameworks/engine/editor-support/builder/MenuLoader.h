#pragma once

#include "editor-support/builder/LayerLoader.h"

namespace builder
{

// Loads "CCMenu" records: a menu that starts without size.
class MenuLoader : public LayerLoader
{
public:
    static MenuLoader* loader();

    ~MenuLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
};

} // namespace builder
