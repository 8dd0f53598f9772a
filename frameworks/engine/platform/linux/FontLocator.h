#pragma once

#include <string>

namespace tesmo::platform
{

// Finds installed font files through fontconfig. Safe from any thread: fontconfig is asked by one at a
// time.
class FontLocator
{
public:
    static constexpr const char* kDefaultFamily = "DejaVu Sans";

    // The file a font name stands for: the name itself when it is a readable file;
    // else the regular face of the installed family (or PostScript name) equal,
    // in any case, to the name's last path component without its extension, so
    // "fonts/DejaVu Sans.ttf" finds the family "DejaVu Sans". Empty when none.
    static std::string findFontFile(const std::string& name);

    // The regular face of a family; empty when no installed family has that name.
    static std::string findFamily(const std::string& family);

    // The default family's regular face, else any font fontconfig offers for
    // sans-serif; empty when the machine has no font at all.
    static std::string findDefaultFontFile();

    // A font that has a glyph for the character, the default family preferred;
    // empty when none has.
    static std::string findFontFileForCharacter(char32_t character);

    // The last path component of a name without its extension.
    static std::string familyOfName(const std::string& name);

    // Starts fontconfig (its configuration and caches) and finds the default font, so that the first
    // label finds both ready: a program runs it on another thread early, and a call that comes while
    // it runs waits for it.
    static void warmUp();
};

} // namespace tesmo::platform
