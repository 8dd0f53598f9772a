#pragma once

#include "core/Ref.h"
#include "core/math/Rect.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// One character of a bitmap font.
struct _BMFontDef
{
    unsigned int charID = 0;
    Rect rect; // pixels on the page image
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

struct _BMFontPadding
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed AngelCode BMFont control file, text or binary ("BMF"). Only the first page is
// read; characters and kerning pairs with ids above 0xFFFF are left out, since labels address
// glyphs by UTF-16 code unit.
class BMFontConfiguration : public Ref
{
public:
    // Autoreleased; null for a missing or empty file or one without characters.
    static BMFontConfiguration* create(const std::string& fntFile);

    // The kerning key of a pair: (first << 16) | (second & 0xFFFF), unsigned.
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xFFFFu); }

    // In the order first defined; a later definition of an id replaces the earlier one in place.
    const std::vector<_BMFontDef>& getFontDefinitions() const { return _fontDefinitions; }
    const _BMFontDef* findFontDefinition(unsigned int charID) const;
    const std::unordered_map<uint32_t, int>& getKerningDictionary() const { return _kerningDictionary; }
    const std::set<unsigned int>& getCharacterSet() const { return _characterSet; }
    int getCommonHeight() const { return _commonHeight; }
    const _BMFontPadding& getPadding() const { return _padding; }
    // The page image's full path; empty when the file names none that may be opened.
    const std::string& getAtlasName() const { return _atlasName; }
    // Whether the file names a page image, one that may be opened or not.
    bool namesPage() const { return _pageRead; }

    // Parsing steps, public for the fuzz targets and tests.
    bool parseConfigFile(const std::string& controlFile);
    bool parseText(std::string_view text, const std::string& controlFile);
    bool parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& controlFile);

private:
    void parseInfoArguments(std::string_view line);
    void parseCommonArguments(std::string_view line);
    void parseImageFileName(std::string_view line, const std::string& controlFile);
    void parseCharacterDefinition(std::string_view line, _BMFontDef& characterDefinition);
    void parseKerningEntry(std::string_view line);
    void setImageFileName(const std::string& name, const std::string& controlFile);
    void addCharacter(const _BMFontDef& definition);
    void addKerning(uint32_t first, uint32_t second, int amount);
    void parseBinaryBlock(unsigned char type, const unsigned char* block, size_t size,
                          const std::string& controlFile);

    std::vector<_BMFontDef> _fontDefinitions;
    std::unordered_map<unsigned int, size_t> _fontDefinitionIndex;
    int _commonHeight = 0;
    _BMFontPadding _padding;
    std::string _atlasName;
    bool _pageRead = false;
    // Of the text form: what its "chars count" line declares, and how many "char" lines follow.
    unsigned int _lettersDeclared = 0;
    unsigned int _lettersDefined = 0;
    std::unordered_map<uint32_t, int> _kerningDictionary;
    std::set<unsigned int> _characterSet;
};

} // namespace tesmo
