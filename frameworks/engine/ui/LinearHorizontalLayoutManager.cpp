/*
 * Lines up a container's widgets from left to right: placeLinearElements asks the first lambda for
 * a position, applies the margins, then lets the second move the running right edge past the
 * widget.
 */
#include "ui/LinearHorizontalLayoutManager.h"

#include "ui/LinearLayoutPlacement.h"

namespace tesmo::ui
{

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new LinearHorizontalLayoutManager();
    manager->autorelease();
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float right = 0.0f;
    placeLinearElements(
        layout,
        [&](Widget* widget, LinearLayoutParameter::LinearGravity gravity)
        {
            const Vec2 anchor = widget->getAnchorPoint();
            const Size size = widget->getContentSize();
            const float x = right + anchor.x * size.width;
            switch (gravity)
            {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                return Vec2(x, anchor.y * size.height);
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                // Centres the widget whatever its anchor: in a height of 100, a widget 20 high
                // with anchor y 0 gets 50 - 10 = 40 and spans 40 to 60.
                return Vec2(x, layoutSize.height / 2.0f - size.height * (0.5f - anchor.y));
            default:
                return Vec2(x, layoutSize.height - (1.0f - anchor.y) * size.height);
            }
        },
        [&](Widget* widget, const Margin& margin) { right = widget->getRightBoundary() + margin.right; });
}

} // namespace tesmo::ui
