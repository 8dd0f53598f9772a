#pragma once

#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "ui/Widget.h"

#include <optional>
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
    // Loads a file (LOCAL) or a sprite frame (PLIST); another kind loads nothing and gives false.
    static bool load(Node* image, bool nineSliced, const std::string& name, Widget::TextureResType kind);
    static void setPreferredSize(Node* image, bool nineSliced, const Size& preferredSize);
    static void setCapInsets(Node* image, bool nineSliced, const Rect& capInsets);
    // A plain sprite shows the left part of its image, `width` wide.
    static void cropToWidth(Node* image, bool nineSliced, float width);
    static void setFlippedX(Node* image, bool nineSliced, bool flipped);
    // Mirrors the image: a plain sprite flips its texture, a nine-sliced one turns its scale over.
    static void mirrorX(Node* image, bool nineSliced, bool mirrored);
    static void mirrorY(Node* image, bool nineSliced, bool mirrored);
    // Stretches the image over `size` (a plain one by its scale against `textureSize`, a nine-sliced
    // one by its preferred size) or, with `keepImageSize`, shows a plain one unscaled; then centres
    // it. Gives the scale the image now shows at, or nothing where it left the scale as it was
    // (a plain image without a texture size is not moved either).
    static std::optional<Vec2> fitToSize(Node* image, bool nineSliced, bool keepImageSize, const Size& size,
                                         const Size& textureSize);
    // Nine-slicing stretches the image to the widget, so while it is on the widget keeps its own
    // size; `ignoreSizeBefore` keeps the widget's choice for when nine-slicing goes off again.
    static void followNineSlicing(Widget& widget, bool nineSliced, bool& ignoreSizeBefore);
    // The widget's own ignoreContentAdaptWithSize: nine-sliced, it refuses to take the image's size.
    static void ignoreContentAdaptWithSize(Widget& widget, bool nineSliced, bool ignore, bool& ignoreSizeBefore);
};

} // namespace tesmo::ui
