// Feeds arbitrary bytes to the binary bitmap-font reader ("BMF" and its blocks). It must stay
// inside the bytes, keep only UTF-16 code units, and read a font exactly when it has characters.
#include "FuzzRequire.h"
#include "sprites-text-menus/BMFontConfiguration.h"

#include <cstdint>
#include <vector>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy lets the address sanitizer catch a read one byte past the end.
    const std::vector<unsigned char> bytes(data, data + size);
    auto* configuration = new tesmo::BMFontConfiguration();
    const bool parsed = configuration->parseBinaryConfigFile(bytes.data(), bytes.size(), "fonts/fuzz.fnt");
    require(parsed == !configuration->getCharacterSet().empty());
    require(configuration->getFontDefinitions().size() == configuration->getCharacterSet().size());
    for (const tesmo::_BMFontDef& definition : configuration->getFontDefinitions())
        require(definition.charID <= 0xFFFF && configuration->getCharacterSet().count(definition.charID) == 1);
    for (const auto& [key, amount] : configuration->getKerningDictionary())
        require((key >> 16) <= 0xFFFF);
    configuration->release();
    return 0;
}
