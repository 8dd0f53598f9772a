/*
 * Builds ScrollView nodes from builder records and maps the recorded properties onto the view's
 * own setters. In each handler the name alone decides the route: a known name is consumed here,
 * and any other goes to NodeLoader. The node type is checked only after the name has matched, so a
 * known property on a node that is not a ScrollView is dropped and not passed on.
 */
#include "editor-support/builder/ScrollViewLoader.h"

#include "extensions/ScrollView.h"

#include <cstring>

namespace builder
{

ScrollViewLoader* ScrollViewLoader::loader()
{
    // The new loader belongs to the autorelease pool; retain it to keep it.
    auto* loader = new ScrollViewLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* ScrollViewLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::extension::ScrollView::create();
}

void ScrollViewLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            tesmo::Size size, CCBReader* reader)
{
    // For a scroll view, the recorded "contentSize" means the visible window, so it goes to
    // setViewSize. Letting it reach the base class would bypass that mapping.
    if (std::strcmp(propertyName, "contentSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
            target->setViewSize(size);
    }
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ScrollViewLoader::onHandlePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::Node* ccbFileNode,
                                               CCBReader* reader)
{
    // The scrolled content is a node already built from a nested document; here it only has to be
    // attached.
    if (std::strcmp(propertyName, "container") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
        {
            target->setContainer(ccbFileNode);
            // Called after setContainer so that the inset is worked out for the new container and
            // not for the one it replaces.
            target->updateInset();
        }
    }
    else
        NodeLoader::onHandlePropTypeCCBFile(node, parent, propertyName, ccbFileNode, reader);
}

void ScrollViewLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             bool check, CCBReader* reader)
{
    // Two independent switches share this handler: clipping to the bounds and bouncing.
    if (std::strcmp(propertyName, "clipsToBounds") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
            target->setClippingToBounds(check);
    }
    else if (std::strcmp(propertyName, "bounces") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
            target->setBounceable(check);
    }
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ScrollViewLoader::onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             float value, CCBReader* reader)
{
    // The scale is set directly on the view, so a "scale" float does not reach the base handler.
    if (std::strcmp(propertyName, "scale") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
            target->setScale(value);
    }
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                      const char* propertyName, int integerLabeled,
                                                      CCBReader* reader)
{
    if (std::strcmp(propertyName, "direction") == 0)
    {
        // The recorded integer is cast as it is, so the numbering in the records has to match the
        // enumerators of ScrollView::Direction; renumbering that enum would change how existing
        // documents scroll.
        if (auto* target = dynamic_cast<tesmo::extension::ScrollView*>(node))
            target->setDirection(static_cast<tesmo::extension::ScrollView::Direction>(integerLabeled));
    }
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

} // namespace builder
