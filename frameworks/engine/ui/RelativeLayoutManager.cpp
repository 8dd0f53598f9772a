/*
 * Computes positions for the children of a layout that carry a relative parameter. doLayout
 * collects those children, resolves the sibling names to indices, and then places each child once
 * its sibling stands, going through finalPosition for the coordinates. The position helpers work
 * on plain numbers in a Placement, with y growing upwards and the child's anchor point taken into
 * account. _widgetChildren is filled and emptied within one pass, and the indices used in between
 * refer to it.
 */
#include "ui/RelativeLayoutManager.h"

#include "ui/LayoutProtocol.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Widget.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace tesmo::ui
{

namespace
{

using Align = RelativeLayoutParameter::RelativeAlign;

// Input of the two position helpers. The edge fields and the sibling's width and height stay 0 for
// aligns against the parent, which do not read them.
struct Placement
{
    Vec2 anchor;
    Size size;
    Size layout;
    // The sibling's edges and size, for the aligns against a sibling.
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Returns where the anchor point must go so that the child touches or centres on the layout's
// edges. In a layout 200 wide, a child 40 wide with anchor x 0 gets 0, 80 or 160 for left, centre
// and right; with anchor x 0.5 it gets 20, 100 or 180.
Vec2 positionAgainstParent(int align, const Placement& p)
{
    const float leftX = p.anchor.x * p.size.width;
    const float centreX = p.layout.width / 2.0f - (0.5f - p.anchor.x) * p.size.width;
    const float rightX = p.layout.width - (1.0f - p.anchor.x) * p.size.width;
    const float topY = p.layout.height - (1.0f - p.anchor.y) * p.size.height;
    const float centreY = p.layout.height / 2.0f - (0.5f - p.anchor.y) * p.size.height;
    const float bottomY = p.anchor.y * p.size.height;
    switch (align)
    {
    // NONE is treated as top left.
    case 0:
    case 1: return {leftX, topY};
    case 2: return {centreX, topY};
    case 3: return {rightX, topY};
    case 4: return {leftX, centreY};
    case 5: return {centreX, centreY};
    case 6: return {rightX, centreY};
    case 7: return {leftX, bottomY};
    case 8: return {centreX, bottomY};
    case 9: return {rightX, bottomY};
    default: return Vec2::ZERO;
    }
}

Vec2 positionAgainstSibling(int align, const Placement& p)
{
    const Vec2& ap = p.anchor;
    const Size& cs = p.size;
    const float aboveY = p.top + ap.y * cs.height;
    const float belowY = p.bottom - (1.0f - ap.y) * cs.height;
    const float sideTopY = p.top - (1.0f - ap.y) * cs.height;
    // Centres the child on the sibling's height: with a bottom of 50, a height of 100, and a child
    // 20 high with anchor y 0, the result is 90, so the child spans 90 to 110 around the middle at
    // 100.
    const float sideCentreY = p.bottom + p.height / 2.0f + ap.y * cs.height - cs.height / 2.0f;
    const float sideBottomY = p.bottom + ap.y * cs.height;
    const float alignLeftX = p.left + ap.x * cs.width;
    const float alignCentreX = p.left + p.width / 2.0f + ap.x * cs.width - cs.width / 2.0f;
    const float alignRightX = p.right - (1.0f - ap.x) * cs.width;
    const float leftOfX = p.left - (1.0f - ap.x) * cs.width;
    const float rightOfX = p.right + ap.x * cs.width;
    switch (align)
    {
    case 10: return {alignLeftX, aboveY};
    case 11: return {alignCentreX, aboveY};
    case 12: return {alignRightX, aboveY};
    case 13: return {leftOfX, sideTopY};
    case 14: return {leftOfX, sideCentreY};
    case 15: return {leftOfX, sideBottomY};
    case 16: return {rightOfX, sideTopY};
    case 17: return {rightOfX, sideCentreY};
    case 18: return {rightOfX, sideBottomY};
    case 19: return {alignLeftX, belowY};
    case 20: return {alignCentreX, belowY};
    case 21: return {alignRightX, belowY};
    default: return Vec2::ZERO;
    }
}

// The margin's share of each align: +1 adds it, -1 subtracts it, 0 ignores it.
struct MarginUse
{
    int left;
    int right;
    int top;
    int bottom;
};

// Picks the margins on the sides where the child meets the edge or sibling it is aligned to.
// Centred axes use none, so align 5 falls to the default with all zeros.
MarginUse marginUse(int align)
{
    switch (align)
    {
    case 0:
    case 1:
    case 16:
    case 19: return {1, 0, 1, 0};
    case 2:
    case 20: return {0, 0, 1, 0};
    case 3:
    case 13:
    case 21: return {0, 1, 1, 0};
    case 4:
    case 17: return {1, 0, 0, 0};
    case 6:
    case 14: return {0, 1, 0, 0};
    case 7:
    case 18:
    case 10: return {1, 0, 0, 1};
    case 8:
    case 11: return {0, 0, 0, 1};
    case 9:
    case 15:
    case 12: return {0, 1, 0, 1};
    default: return {0, 0, 0, 0};
    }
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new RelativeLayoutManager();
    manager->autorelease();
    return manager;
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    _widgetChildren.clear();
    for (Node* child : layout->getLayoutElements())
    {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr)
            continue;
        // Children without a relative parameter are left out and keep their position. The static
        // casts in findRelativeWidgets and doLayout rely on this filter.
        if (auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter()))
        {
            // Cleared before placing, so that a child caught in a cycle ends the pass unplaced.
            parameter->setPlaced(false);
            _widgetChildren.pushBack(widget);
        }
    }
}

std::vector<int> RelativeLayoutManager::findRelativeWidgets() const
{
    // The first sibling of each name, as a search in child order would find it.
    std::unordered_map<std::string_view, int> firstOfName;
    for (int index = 0; index < static_cast<int>(_widgetChildren.size()); ++index)
    {
        const auto* parameter = static_cast<RelativeLayoutParameter*>(_widgetChildren.at(index)->getLayoutParameter());
        // emplace keeps an existing entry, which is what makes the first sibling win. The keys are
        // views into the parameters' own strings, so those must not change while the map lives.
        firstOfName.emplace(parameter->getRelativeName(), index);
    }
    std::vector<int> relatives(_widgetChildren.size(), -1);
    for (size_t index = 0; index < relatives.size(); ++index)
    {
        const auto* parameter = static_cast<RelativeLayoutParameter*>(_widgetChildren.at(index)->getLayoutParameter());
        const int align = static_cast<int>(parameter->getAlign());
        const std::string& relativeTo = parameter->getRelativeToWidgetName();
        // Only aligns 10 to 21 depend on a sibling. The test for an empty name matters because
        // unnamed children are in the map under the empty name.
        if (align < 10 || align > 21 || relativeTo.empty())
            continue;
        const auto found = firstOfName.find(relativeTo);
        if (found != firstOfName.end())
            relatives[index] = found->second;
    }
    return relatives;
}

Vec2 RelativeLayoutManager::finalPosition(Widget* widget, const RelativeLayoutParameter* parameter,
                                          const Widget* relative, LayoutProtocol* layout) const
{
    Placement placement;
    placement.anchor = widget->getAnchorPoint();
    placement.size = widget->getContentSize();
    placement.layout = layout->getLayoutContentSize();
    const int align = static_cast<int>(parameter->getAlign());

    Vec2 position = Vec2::ZERO;
    if (align >= 0 && align <= 9)
    {
        position = positionAgainstParent(align, placement);
    }
    else if (relative != nullptr)
    {
        placement.left = relative->getLeftBoundary();
        placement.right = relative->getRightBoundary();
        placement.top = relative->getTopBoundary();
        placement.bottom = relative->getBottomBoundary();
        placement.width = relative->getContentSize().width;
        placement.height = relative->getContentSize().height;
        position = positionAgainstSibling(align, placement);
    }

    const Margin& margin = parameter->getMargin();
    const MarginUse use = marginUse(align);
    // Left and bottom margins push towards larger coordinates, right and top ones towards smaller.
    // For align 16 with left 8 and top 4, the child moves by +8 in x and -4 in y.
    position.x += static_cast<float>(use.left) * margin.left - static_cast<float>(use.right) * margin.right;
    position.y += static_cast<float>(use.bottom) * margin.bottom - static_cast<float>(use.top) * margin.top;
    return position;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    collectWidgets(layout);
    // A child is placed once the sibling it is placed against is: each child is placed once, from
    // those that need no sibling outwards, so a chain in any order costs one step per child. A child
    // in a cycle, or against itself, stays where it was.
    const std::vector<int> relatives = findRelativeWidgets();
    // Reverses the relation: for each child, the children waiting for it. If child 0 stands
    // against 1, 1 against 2, and 2 against none, relatives is {1, 2, -1}, ready starts as {2},
    // and the order becomes 2, 1, 0.
    std::vector<std::vector<int>> dependents(relatives.size());
    std::vector<int> ready;
    for (size_t index = 0; index < relatives.size(); ++index)
    {
        if (relatives[index] < 0)
            ready.push_back(static_cast<int>(index));
        else
            dependents[static_cast<size_t>(relatives[index])].push_back(static_cast<int>(index));
    }
    while (!ready.empty())
    {
        // Taking from the back is enough, since a child enters the list only after its sibling has
        // been placed; the order among ready children does not matter.
        const int index = ready.back();
        ready.pop_back();
        Widget* widget = _widgetChildren.at(index);
        auto* parameter = static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        const int relative = relatives[static_cast<size_t>(index)];
        widget->setPosition(finalPosition(widget, parameter, relative < 0 ? nullptr : _widgetChildren.at(relative),
                                          layout));
        parameter->setPlaced(true);
        // Dependents follow only after setPosition, because finalPosition reads the sibling's
        // edges.
        ready.insert(ready.end(), dependents[static_cast<size_t>(index)].begin(),
                     dependents[static_cast<size_t>(index)].end());
    }
    // Lets go of the widgets, so the manager does not keep removed children alive between passes.
    _widgetChildren.clear();
}

} // namespace tesmo::ui
