/*
 * Makes a CCBFile for a record and puts the nested root into it when the "ccbFile" property
 * arrives; another property name goes to NodeLoader.
 */
#include "editor-support/builder/CCBFileLoader.h"

#include "editor-support/builder/CCBFile.h"

#include <cstring>

namespace builder
{

CCBFileLoader* CCBFileLoader::loader()
{
    auto* loader = new CCBFileLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* CCBFileLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return CCBFile::create();
}

void CCBFileLoader::onHandlePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            tesmo::Node* ccbFileNode, CCBReader* reader)
{
    if (std::strcmp(propertyName, "ccbFile") == 0)
    {
        // A node of another type is left alone, and the property is not passed on to the base
        // class.
        if (auto* target = dynamic_cast<CCBFile*>(node))
            target->setCCBFileNode(ccbFileNode);
    }
    else
        NodeLoader::onHandlePropTypeCCBFile(node, parent, propertyName, ccbFileNode, reader);
}

} // namespace builder
