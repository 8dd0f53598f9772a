#pragma once

#include "core/Layer.h"

namespace builder
{
class CCBReader;
}

// What scripts load Builder documents through: readers over the shared loader library, reads
// with the proxy as owner, the Lua class name of a loaded node, and script handlers for loaded
// menu items and controls.
class CCBProxy : public tesmo::Layer
{
public:
    static CCBProxy* create();

    ~CCBProxy() override = default;

    builder::CCBReader* createCCBReader();
    tesmo::Node* readCCBFromFile(const char* fileName, builder::CCBReader* reader, bool setOwner = false);
    // The Lua class under which the node is best used, or null for no node.
    const char* getNodeTypeName(tesmo::Node* node);
    // Menu items call the handler on a click; controls on each event of the mask, all through
    // the one handler reference (scripts come through a binding that gives each type its own).
    void setCallback(tesmo::Node* node, int handler, int controlEvents = 0);

protected:
    CCBProxy() = default;
};

// Declares "cc.CCBProxy" in module "cc".
int register_tesmo_extension_CCBProxy(struct lua_State* L);
