#pragma once

#include <string>

namespace tesmo::platform
{

// The system clipboard's text (SDL's own store when drawing offscreen). Needs the
// video system running (a surface has been opened); without it every call fails
// with a log line. Main thread only.
class Clipboard
{
public:
    // The clipboard's UTF-8 text; empty when there is none or it cannot be read.
    static std::string getText();
    static bool setText(const std::string& text);
};

} // namespace tesmo::platform
