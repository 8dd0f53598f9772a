#pragma once

#include "core/math/Size.h"

namespace tesmo
{
class Label;
}

namespace tesmo::ui
{

// The fitting step of the char-map and bitmap-font widgets: while the widget ignores its size
// the label keeps scale 1; otherwise a label with a laid-out size is stretched to fill the
// content size and centred in it (an empty one keeps scale 1 and its place).
void stretchLabelToContent(Label* label, bool ignoreSize, const Size& contentSize);

} // namespace tesmo::ui
