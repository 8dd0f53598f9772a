#include "ui/LinearVerticalLayoutManager.h"

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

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
    for (Node* child : layout->getLayoutElements())
    {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr)
            continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        if (parameter == nullptr)
            continue;
        const Vec2 anchor = widget->getAnchorPoint();
        const Size size = widget->getContentSize();
        float x = anchor.x * size.width;
        switch (parameter->getGravity())
        {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - size.width * (0.5f - anchor.x);
            break;
        default:
            break;
        }
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        widget->setPosition(Vec2(x, y));
        top = widget->getPositionY() - anchor.y * size.height - margin.bottom;
    }
}

} // namespace tesmo::ui
