/*
 * Makes autoreleased display data, copies its name and type, and cuts extensions off display
 * names.
 */
#include "editor-support/studio/armature/DisplayData.h"

namespace studio
{

DisplayData* DisplayData::create()
{
    auto* data = new DisplayData();
    data->autorelease();
    return data;
}

std::string DisplayData::changeDisplayToTexture(const std::string& displayName)
{
    // Only the last dot counts: "a.b.png" gives "a.b", and ".png" gives an empty name.
    const size_t dot = displayName.find_last_of('.');
    if (dot == std::string::npos)
        return displayName;
    return displayName.substr(0, dot);
}

void DisplayData::copy(DisplayData* other)
{
    if (other == nullptr)
        return;
    displayName = other->displayName;
    displayType = other->displayType;
}

} // namespace studio
