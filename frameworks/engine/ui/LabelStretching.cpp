/*
 * Scales and centres a label within a widget's content size.
 */
#include "ui/LabelStretching.h"

#include "sprites-text-menus/Label.h"

namespace tesmo::ui
{

void stretchLabelToContent(Label* label, bool ignoreSize, const Size& contentSize)
{
    if (ignoreSize)
    {
        label->setScale(1.0f);
    }
    else
    {
        const Size labelSize = label->getContentSize();
        // The negated comparisons also catch NaN, so neither division below sees it or zero. A 100
        // by 25 label in 200 by 50 gets scale 2 both ways.
        if (!(labelSize.width > 0.0f) || !(labelSize.height > 0.0f))
        {
            label->setScale(1.0f);
            return;
        }
        label->setScaleX(contentSize.width / labelSize.width);
        label->setScaleY(contentSize.height / labelSize.height);
    }
    label->setPosition(Vec2(contentSize.width * 0.5f, contentSize.height * 0.5f));
}

} // namespace tesmo::ui
