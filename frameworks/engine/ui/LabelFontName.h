#pragma once

#include <string>

namespace tesmo
{
class Label;
}

namespace tesmo::ui
{

// Gives a widget's label the named font: the TrueType font of the file at the size when the name is
// an existing file that loads, else the system font of that name (at the size when the label leaves
// a TrueType font). A file that is no usable font leaves the label's colour and effects as they were.
// True when the label now uses a TrueType font.
bool setLabelFontName(Label* label, const std::string& name, int size);

} // namespace tesmo::ui
