/*
 * Lets scripts load Builder documents and work with the nodes in them. A script gets a reader from
 * createCCBReader and passes it to readCCBFromFile, then uses getNodeTypeName to learn how to
 * treat a node and setCallback to attach a handler to it. The handlers are kept by
 * ScriptHandlerMgr, not by the proxy.
 */
#include "scripting/lua-bindings/manual/CCBProxy.h"

#include "core/LayerColor.h"
#include "core/LayerGradient.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "effects/ParticleSystemQuad.h"
#include "extensions/ControlButton.h"
#include "extensions/Scale9Sprite.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItemAtlasFont.h"
#include "sprites-text-menus/MenuItemFont.h"
#include "sprites-text-menus/MenuItemImage.h"
#include "sprites-text-menus/MenuItemLabel.h"
#include "sprites-text-menus/MenuItemSprite.h"
#include "sprites-text-menus/MenuItemToggle.h"
#include "sprites-text-menus/Sprite.h"

using namespace tesmo;

namespace
{

// True for subclasses of T as well as for T itself, and false for a null node.
template<class T>
bool is(Node* node)
{
    return dynamic_cast<T*>(node) != nullptr;
}

} // namespace

CCBProxy* CCBProxy::create()
{
    auto* proxy = new CCBProxy();
    if (!proxy->init())
    {
        // Drops the reference from new. On success autorelease gives that reference to the pool
        // instead, so a caller that keeps the proxy must retain it.
        proxy->release();
        return nullptr;
    }
    proxy->autorelease();
    return proxy;
}

builder::CCBReader* CCBProxy::createCCBReader()
{
    auto* reader =
        new builder::CCBReader(builder::NodeLoaderLibrary::getInstance(), nullptr, nullptr, nullptr);
    reader->autorelease();
    return reader;
}

Node* CCBProxy::readCCBFromFile(const char* fileName, builder::CCBReader* reader, bool setOwner)
{
    if (reader == nullptr || fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    return setOwner ? reader->readNodeGraphFromFile(fileName, this) : reader->readNodeGraphFromFile(fileName);
}

const char* CCBProxy::getNodeTypeName(Node* node)
{
    if (node == nullptr)
        return nullptr;
    // The first match wins, so a class must be tested before any class it derives from. With
    // MenuItem moved to the front, every node derived from it would be reported as cc.MenuItem.
    if (is<Label>(node))
        return "cc.Label";
    if (is<Sprite>(node))
        return "cc.Sprite";
    if (is<extension::ControlButton>(node))
        return "cc.ControlButton";
    if (is<LayerGradient>(node))
        return "cc.LayerGradient";
    if (is<LayerColor>(node))
        return "cc.LayerColor";
    if (is<extension::Scale9Sprite>(node))
        return "cc.Scale9Sprite";
    if (is<Menu>(node))
        return "cc.Menu";
    if (is<MenuItemAtlasFont>(node))
        return "cc.MenuItemAtlasFont";
    if (is<MenuItemFont>(node))
        return "cc.MenuItemFont";
    if (is<MenuItemLabel>(node))
        return "cc.MenuItemLabel";
    if (is<MenuItemImage>(node))
        return "cc.MenuItemImage";
    if (is<MenuItemToggle>(node))
        return "cc.MenuItemToggle";
    if (is<MenuItemSprite>(node))
        return "cc.MenuItemSprite";
    if (is<MenuItem>(node))
        return "cc.MenuItem";
    if (is<Layer>(node))
        return "cc.Layer";
    if (is<ParticleSystemQuad>(node))
        return "cc.ParticleSystemQuad";
    // A text and not null, so that a script can tell an unlisted node type from a missing node.
    return "No Support";
}

void CCBProxy::setCallback(Node* node, int handler, int controlEvents)
{
    if (node == nullptr)
        return;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    if (auto* item = dynamic_cast<MenuItem*>(node))
    {
        // A menu item has just its click, so controlEvents is ignored for it.
        handlers->addObjectHandler(item, handler, ScriptHandlerMgr::HandlerType::MenuClicked);
        return;
    }
    auto* control = dynamic_cast<extension::Control*>(node);
    if (control == nullptr)
        return;
    // Bit n of the mask selects the handler type n places after ControlTouchDown, so those
    // enumerators must keep the order of the event bits. A mask of 3 registers the handler for
    // ControlTouchDown and for the type right after it; the default mask of 0 registers nothing
    // for a control.
    for (int bit = 0; bit < extension::kControlEventBitCount; ++bit)
    {
        if ((controlEvents & (1 << bit)) != 0)
            handlers->addObjectHandler(
                control, handler,
                static_cast<ScriptHandlerMgr::HandlerType>(
                    static_cast<int>(ScriptHandlerMgr::HandlerType::ControlTouchDown) + bit));
    }
}
