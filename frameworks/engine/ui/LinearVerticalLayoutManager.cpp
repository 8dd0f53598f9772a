/*
 * Stacks a container's widgets downwards from its top edge, with y growing upwards: the first
 * lambda positions each widget under the running top, and the second lowers that top after the
 * margins are applied.
 */
#include "ui/LinearVerticalLayoutManager.h"

#include "ui/LinearLayoutPlacement.h"

namespace tesmo::ui
{

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new LinearVerticalLayoutManager();
    manager->autorelease();
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float top = layoutSize.height;
    placeLinearElements(
        layout,
        [&](Widget* widget, LinearLayoutParameter::LinearGravity gravity)
        {
            const Vec2 anchor = widget->getAnchorPoint();
            const Size size = widget->getContentSize();
            const float y = top - (1.0f - anchor.y) * size.height;
            switch (gravity)
            {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                return Vec2(layoutSize.width - (1.0f - anchor.x) * size.width, y);
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                return Vec2(layoutSize.width / 2.0f - size.width * (0.5f - anchor.x), y);
            default:
                return Vec2(anchor.x * size.width, y);
            }
        },
        [&](Widget* widget, const Margin& margin)
        {
            // Reads the position back because it already includes the top margin. With top at 200,
            // a widget 40 high, anchor y 0.5 and margins 5 and 10, y is 175 and the next top is
            // 145.
            top = widget->getPositionY() - widget->getAnchorPoint().y * widget->getContentSize().height -
                  margin.bottom;
        });
}

} // namespace tesmo::ui
