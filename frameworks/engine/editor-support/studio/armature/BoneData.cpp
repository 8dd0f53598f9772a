/*
 * Creates autoreleased bone data and keeps its list of displays, refusing null on the way in and
 * bad indices on the way out.
 */
#include "editor-support/studio/armature/BoneData.h"

namespace studio
{

BoneData* BoneData::create()
{
    auto* data = new BoneData();
    if (data->init())
    {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    if (displayData != nullptr)
        displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const
{
    // Negatives are refused first, since the cast would turn -1 into a huge size.
    if (index < 0 || static_cast<size_t>(index) >= displayDataList.size())
        return nullptr;
    return displayDataList.at(static_cast<size_t>(index));
}

} // namespace studio
