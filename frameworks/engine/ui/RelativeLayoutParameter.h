/*
 * Holds the settings for one child: its align, its own name and the name of the sibling it refers
 * to. The relative layout manager reads them and turns them into a position.
 */
#pragma once

#include "ui/LayoutParameter.h"

#include <string>

namespace tesmo::ui
{

// Places a child of a relative layout against the layout's edges or against a
// sibling known by its relative name.
class RelativeLayoutParameter : public LayoutParameter
{
public:
    // The manager casts these to int and switches on the numbers, so order and count are fixed: 0
    // to 9 refer to the parent, 10 to 21 to a sibling.
    enum class RelativeAlign
    {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        // First value, 10, that needs a sibling name.
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN,
    };

    static RelativeLayoutParameter* create();

    // Assigned in the body because an inherited member cannot be set in the initialiser list.
    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    // Scratch state of the relative manager during one pass.
    void setPlaced(bool placed) { _put = placed; }
    bool isPlaced() const { return _put; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    // The sibling to align to, not this child.
    std::string _relativeWidgetName;
    // The name by which siblings can refer to this child.
    std::string _relativeLayoutName;
    bool _put = false;
};

} // namespace tesmo::ui
