/*
 * Sets common widget, button and text properties from JSON options, some with a default and some
 * only when their keys are there.
 */
#include "editor-support/studio/LayoutWidgetJson.h"

#include "editor-support/studio/LayoutJson.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace studio::layoutjson
{

using namespace tesmo;

// Each property is set even when its key is missing: numbers become 0, touch goes off and the name
// becomes "default".
void setTagsNameAndPosition(ui::Widget* widget, const rapidjson::Value& options)
{
    widget->setTag(intOf(options, "tag"));
    widget->setActionTag(intOf(options, "actiontag"));
    widget->setTouchEnabled(boolOf(options, "touchAble"));
    widget->setName(stringOf(options, "name", "default"));
    widget->setPosition(Vec2(floatOf(options, "x"), floatOf(options, "y")));
}

void setButtonSlicingAndTitle(ui::Button* button, const rapidjson::Value& options, bool scale9)
{
    if (scale9)
    {
        button->setCapInsets(capInsetsOf(options));
        // A size needs both keys; with only one, this step leaves the button's size alone.
        if (has(options, "scale9Width") && has(options, "scale9Height"))
            button->setSize(Size(floatOf(options, "scale9Width"), floatOf(options, "scale9Height")));
    }
    if (has(options, "text"))
        button->setTitleText(stringOf(options, "text"));
    // Unlike the title text, the colour is set either way, white when its keys are missing.
    button->setTitleColor(colourOf(options, "textColor", Color3B::WHITE));
}

void setTextAreaAndAlignment(ui::Text* text, const rapidjson::Value& options)
{
    // The area needs both sides, and each alignment needs its own key; otherwise the text keeps
    // its earlier setting.
    if (has(options, "areaWidth") && has(options, "areaHeight"))
        text->setTextAreaSize(Size(floatOf(options, "areaWidth"), floatOf(options, "areaHeight")));
    if (has(options, "hAlignment"))
        text->setTextHorizontalAlignment(static_cast<TextHAlignment>(intOf(options, "hAlignment")));
    if (has(options, "vAlignment"))
        text->setTextVerticalAlignment(static_cast<TextVAlignment>(intOf(options, "vAlignment")));
}

} // namespace studio::layoutjson
