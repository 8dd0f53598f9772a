#pragma once

#include "editor-support/studio/CsbLayout.h"

namespace studio
{

// Walks a binary document from its root without recursion and checks everything the node
// accessors will read: the area offsets, every reachable record, child range and descriptor
// wholly inside the data block, every text it names starting in the string pool and ending in
// a NUL inside the block, no record reached twice, no nesting deeper than kCsbMaxDepth. Its
// scratch is freed when it returns.
class CsbDocumentCheck
{
public:
    // Null for a sound document, else what is wrong with it.
    static const char* findFault(const CsbLayout& layout);
};

} // namespace studio
