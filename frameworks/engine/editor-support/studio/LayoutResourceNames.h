#pragma once

#include <string>

namespace studio
{

// Layouts arrive with hot updates, so a file name they hold (an image, a sheet, an atlas, a font)
// is checked before a folder goes in front of it: an absolute name, or one whose ".." leaves the
// resource folders and the writable folder, names nothing.

// Whether the name, read beside folder, may be loaded. An empty name is allowed (it loads nothing).
bool isLayoutNameAllowed(const std::string& folder, const std::string& name);

// folder + name when the name is allowed, else "" with a log line; "" for an empty name.
std::string layoutResourcePath(const std::string& folder, const std::string& name);

// layoutResourcePath for an image: one missing there is named, saying the folder was put in front.
std::string layoutImagePath(const std::string& folder, const std::string& name);

// Gives the widget the font the layout names beside folder, when the name is allowed (else the
// log line of layoutResourcePath): an empty name (no font chosen in the editor) names no font
// file, so it goes through without the folder.
template <typename Widget, typename Setter>
void setLayoutFontName(Widget* widget, Setter setter, const std::string& folder, const std::string& name)
{
    if (name.empty())
        (widget->*setter)(name);
    else if (const std::string path = layoutResourcePath(folder, name); !path.empty())
        (widget->*setter)(path);
}

} // namespace studio
