// Feeds arbitrary text to the bitmap-font text reader. Whatever it reads, every character it keeps
// is a UTF-16 code unit, listed once, and a font is read exactly when it has characters.
#include "FuzzRequire.h"
#include "sprites-text-menus/BMFontConfiguration.h"

#include <cstdint>
#include <string_view>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* configuration = new tesmo::BMFontConfiguration();
    const bool parsed =
        configuration->parseText(std::string_view(reinterpret_cast<const char*>(data), size), "fonts/fuzz.fnt");
    require(parsed == !configuration->getCharacterSet().empty());
    require(configuration->getFontDefinitions().size() == configuration->getCharacterSet().size());
    for (const tesmo::_BMFontDef& definition : configuration->getFontDefinitions())
        require(definition.charID <= 0xFFFF && configuration->getCharacterSet().count(definition.charID) == 1);
    for (const auto& [key, amount] : configuration->getKerningDictionary())
        require((key >> 16) <= 0xFFFF);
    configuration->release();
    return 0;
}
