#pragma once

#include <rapidjson/document.h>

namespace tesmo::ui
{
class Button;
class Text;
class Widget;
} // namespace tesmo::ui

namespace studio::layoutjson
{

// What the current and the oldest layout readers read alike of a widget's JSON options.

// A widget's tag, action tag, touch switch, name (default "default") and position.
void setTagsNameAndPosition(tesmo::ui::Widget* widget, const rapidjson::Value& options);

// A button's cap insets and size when it is nine-sliced, then its title's text and colour.
void setButtonSlicingAndTitle(tesmo::ui::Button* button, const rapidjson::Value& options, bool scale9);

// A text's area ("areaWidth" with "areaHeight") and alignments, each only when present.
void setTextAreaAndAlignment(tesmo::ui::Text* text, const rapidjson::Value& options);

} // namespace studio::layoutjson
