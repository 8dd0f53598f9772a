/*
 * Builds autoreleased texture records and keeps their contours in a retaining list, read back by
 * checked index.
 */
#include "editor-support/studio/armature/TextureData.h"

namespace studio
{

TextureData* TextureData::create()
{
    auto* data = new TextureData();
    if (data->init())
    {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void TextureData::addContourData(ContourData* contourData)
{
    if (contourData != nullptr)
        contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const
{
    // With two contours, 0 and 1 pass, while -1 and 2 give null.
    if (index < 0 || static_cast<size_t>(index) >= contourDataList.size())
        return nullptr;
    return contourDataList.at(static_cast<size_t>(index));
}

} // namespace studio
