#pragma once

#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo
{
class Node;
} // namespace tesmo

namespace tesmo::ui
{

// The image renderer of widgets that can stretch their images: a plain sprite, or a nine-sliced
// sprite when nine-slicing is on. Callers keep which of the two they made.
class StretchableImage
{
public:
    static Node* create(bool nineSliced);
    // Loads a file (LOCAL) or a sprite frame (PLIST); another kind loads nothing.
    static void load(Node* image, bool nineSliced, const std::string& name, Widget::TextureResType kind);
    static void setPreferredSize(Node* image, bool nineSliced, const Size& preferredSize);
    static void setCapInsets(Node* image, bool nineSliced, const Rect& capInsets);
    // A plain sprite shows the left part of its image, `width` wide.
    static void cropToWidth(Node* image, bool nineSliced, float width);
    static void setFlippedX(Node* image, bool nineSliced, bool flipped);
};

} // namespace tesmo::ui
