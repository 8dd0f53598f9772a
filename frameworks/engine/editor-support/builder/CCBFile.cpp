/*
 * Makes the holder node and manages its one counted reference to a nested root.
 */
#include "editor-support/builder/CCBFile.h"

namespace builder
{

CCBFile* CCBFile::create()
{
    auto* holder = new CCBFile();
    if (!holder->init())
    {
        holder->release();
        return nullptr;
    }
    holder->autorelease();
    return holder;
}

CCBFile::~CCBFile()
{
    setCCBFileNode(nullptr);
}

void CCBFile::setCCBFileNode(tesmo::Node* node)
{
    // Retaining first keeps the node alive when it is set again.
    if (node != nullptr)
        node->retain();
    if (_ccbFileNode != nullptr)
        _ccbFileNode->release();
    _ccbFileNode = node;
}

} // namespace builder
