#include "ui/LinearHorizontalLayoutManager.h"

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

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
        float x = right + anchor.x * size.width;
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        switch (parameter->getGravity())
        {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - size.height * (0.5f - anchor.y);
            break;
        default:
            break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        widget->setPosition(Vec2(x, y));
        right = widget->getRightBoundary() + margin.right;
    }
}

} // namespace tesmo::ui
