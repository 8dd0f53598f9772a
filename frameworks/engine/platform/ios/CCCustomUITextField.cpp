/*
 * Gives shown and edited text the same rectangle, so it does not shift when editing begins.
 */
#include "platform/ios/CCCustomUITextField.h"

#include "core/Director.h"
#include "platform/ios/GLView.h"

namespace tesmo::extension
{

Rect CCCustomUITextField::textRectForBounds(const Rect& bounds) const
{
    const GLView* glView = Director::getInstance()->getOpenGLView();
    // At scale 3 and content scale factor 2 the inset is 5 * 3 / 2 = 7.5.
    const float inset =
        glView != nullptr ? kTextInset * glView->getScaleX() / glView->getContentScaleFactor() : kTextInset;
    return {bounds.origin.x + inset, bounds.origin.y + inset, bounds.size.width - 2.0f * inset,
            bounds.size.height - 2.0f * inset};
}

Rect CCCustomUITextField::editingRectForBounds(const Rect& bounds) const
{
    return textRectForBounds(bounds);
}

} // namespace tesmo::extension
