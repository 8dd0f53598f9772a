#pragma once

#include "core/math/Rect.h"
#include "core/math/Size.h"

#include <string>

namespace tesmo
{
class Node;
} // namespace tesmo

namespace tesmo::ui
{

// The nine-sliced background image of a layout, kept apart from the plain one.
class LayoutBackGroundImage
{
public:
    static Node* createNineSliced(const Size& preferredSize);
    static void loadNineSliced(Node* image, const std::string& name, bool isSpriteFrame, const Size& preferredSize);
    static void setPreferredSize(Node* image, const Size& preferredSize);
    static void setCapInsets(Node* image, const Rect& capInsets);
};

} // namespace tesmo::ui
